// Each console transcript of tests/data typed into the page key by key: the
// page's transcript must be the .expected bytes, for both programs (the early
// edition's sessions are those named early*). Sessions that do not quit end
// with the window's close button, as the console's end of input closes the
// window; the two "closed" sessions also end by Escape.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, test} = require('node:test');
const s = require('./session.js');

const sessions = fs.readdirSync(s.dataDir()).filter((f) => f.endsWith('.in')).map((f) => f.slice(0, -3));

function programOf(session) {
  return session.startsWith('early') ? 'vorlindar-early' : 'vorlindar';
}

describe('console transcripts typed into the page', () => {
  const env = s.useBrowser();

  const cases = sessions.map((session) => ({session, end: 'close'}));
  for (const session of sessions)
    if (session.endsWith('closed')) cases.push({session, end: 'escape'});

  for (const {session, end} of cases) {
    test(`${session} (${programOf(session)}, ended by ${end})`, async () => {
      const input = fs.readFileSync(path.join(s.dataDir(), `${session}.in`));
      const expected = fs.readFileSync(path.join(s.dataDir(), `${session}.expected`));
      await env.withGame(programOf(session), {stillClock: true}, async (page) => {
        await s.typeBytes(page, input);
        await s.endSession(page, end);
        await s.pressEnterToQuit(page);
        const bytes = await s.transcriptBytes(page);
        assert.equal(bytes.toString('latin1'), expected.toString('latin1'));
        assert.equal(await s.transcriptText(page), new TextDecoder('windows-1252').decode(expected));
        assert.equal(await s.errorsText(page), '');
        assert.deepEqual(page.vorlindarErrors, []);
      });
    });
  }
});
