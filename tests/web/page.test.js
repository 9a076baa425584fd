// The page around the game: the closing wait for Enter and the start again,
// the clipboard (copy with Ctrl+C, paste with Ctrl+V typed as a command),
// goblins arriving and leaving on the page's own clock, and the picture of
// the page after `look` (saved in the build folder, shown in the README).
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {after, before, describe, test} = require('node:test');
const s = require('./session.js');

async function typeLine(page, text) {
  await s.typeBytes(page, Buffer.from(text + '\n', 'latin1'));
  await s.settle(page);
}

async function chord(page, modifier, key, options) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key, options);
  await page.keyboard.up(modifier);
}

describe('the page', () => {
  let server, browser;
  before(async () => {
    server = await s.serve(s.webBuild());
    browser = await s.launch();
  });
  after(async () => s.close(browser, server));

  test('waits for Enter after the game, takes no other key, then offers to start again', async () => {
    const page = await s.openGame(browser, server, 'vorlindar');
    try {
      await typeLine(page, 'quit');
      await page.waitForFunction(() => window.vorlindarPage.state().state === 'waiting', {polling: 10});
      assert.match(await s.transcriptText(page), />quit\r\n\r\n\r\n\nPress Enter to quit\.\.\.$/);
      assert.equal(await page.$eval('#status', (el) => el.textContent), 'Press Enter to quit...');
      for (const key of ['a', 'Escape', 'Space']) await page.keyboard.press(key);
      await new Promise((resolve) => setTimeout(resolve, 100));
      assert.equal((await s.gameState(page)).state, 'waiting');
      await s.pressEnterToQuit(page);
      assert.equal(await page.$eval('body', (el) => el.dataset.exitCode), '13');
      assert.match(await page.$eval('#status', (el) => el.textContent), /The game has ended\./);
      await Promise.all([page.waitForNavigation(), page.click('#restart')]);
      await page.waitForFunction(() => window.vorlindarPage && window.vorlindarPage.state().state === 'running',
                                 {polling: 10});
      assert.match(await s.transcriptText(page), /^\[Whistling Wind Tavern, Alcove\]/);
    } finally {
      await page.close();
    }
  });

  test('Ctrl+C copies the input box selection; Ctrl+V pastes a command that Enter runs', async () => {
    const page = await s.openGame(browser, server, 'vorlindar');
    try {
      await s.typeBytes(page, Buffer.from('look'));
      await chord(page, 'Shift', 'Home');
      await chord(page, 'Control', 'KeyC');
      await s.settle(page);
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'look');

      // A line end in the pasted text is dropped by the one-line box.
      await page.evaluate(() => navigator.clipboard.writeText('health\n'));
      await page.keyboard.press('Backspace');
      await chord(page, 'Control', 'KeyV', {commands: ['paste']});
      await s.settle(page);
      await page.keyboard.press('Enter');
      await s.settle(page);
      assert.match(await s.transcriptText(page), /\r\n>health\r\n/);
    } finally {
      await page.close();
    }
  });

  test('goblins arrive and lumber away on the page clock', {timeout: 120000}, async () => {
    const page = await s.openGame(browser, server, 'vorlindar');
    try {
      // The first can come after 5 seconds and may leave 8 seconds after it came.
      await page.waitForFunction(() => /wanders into the room\./.test(
          document.getElementById('transcript').textContent), {polling: 50, timeout: 60000});
      await page.waitForFunction(() => /lumbers away\./.test(
          document.getElementById('transcript').textContent), {polling: 50, timeout: 60000});
      assert.match(await s.transcriptText(page), /An ugly goblin wanders into the room\.\r\n\r\n/);
      assert.equal(await s.errorsText(page), '');
    } finally {
      await page.close();
    }
  });

  test('the window after look, as a picture', async () => {
    const page = await s.openGame(browser, server, 'vorlindar');
    try {
      await page.evaluate(() => document.fonts.ready);
      await typeLine(page, 'look');
      const frame = await page.$('.frame');
      const file = path.join(s.webBuild(), 'web.png');
      await frame.screenshot({path: file});
      const png = fs.readFileSync(file);
      assert.equal(png.subarray(1, 4).toString(), 'PNG');
      // 800 wide, the caption above the 400 of the window.
      assert.equal(png.readUInt32BE(16), 800);
      assert.ok(png.readUInt32BE(20) > 400);
      // The output box uses the shipped font where the system has no Courier New.
      assert.ok(await page.evaluate(() => document.fonts.check('12px "Vorlindar Mono"')));
    } finally {
      await page.close();
    }
  });
});
