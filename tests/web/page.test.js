// The page around the game: the closing wait for Enter and the start again,
// the clipboard (copy with Ctrl+C, paste with Ctrl+V typed as a command),
// goblins arriving and leaving on the page's own clock (real, and virtual for
// their times), the page's frames and keys beside the game's busy loop, the
// message box of a failed call and the key that opens it, the output box's
// read-only state as the game sets it, a box in a font handle no CreateFontA
// made, and the picture of the page after `look` (saved in the build folder,
// shown in the README).
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, test} = require('node:test');
const s = require('./session.js');

const kPoll = {polling: 10};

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
  const env = s.useBrowser();

  test('waits for Enter after the game, takes no other key, then offers to start again', async () => {
    await env.withGame('vorlindar', async (page) => {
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
    });
  });

  test('Ctrl+C copies the input box selection; Ctrl+V pastes a command that Enter runs', async () => {
    await env.withGame('vorlindar', async (page) => {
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
    });
  });

  test('goblins arrive and lumber away on the page clock', {timeout: 120000}, async () => {
    await env.withGame('vorlindar', async (page) => {
      // The first can come after 5 seconds and may leave 8 seconds after it came.
      await page.waitForFunction(() => /wanders into the room\./.test(
          document.getElementById('transcript').textContent), {polling: 50, timeout: 60000});
      await page.waitForFunction(() => /lumbers away\./.test(
          document.getElementById('transcript').textContent), {polling: 50, timeout: 60000});
      assert.match(await s.transcriptText(page), /An ugly goblin wanders into the room\.\r\n\r\n/);
      assert.equal(await s.errorsText(page), '');
    });
  });

  test('goblins keep the game clock\'s times on the browser\'s virtual time', async () => {
    await env.withGame('vorlindar', async (page) => {
      // When each announcement reaches the transcript, on the page's clock,
      // which is virtual from here on: the budget runs as fast as the game
      // takes its turns, and the game's counter reads the same clock.
      await page.evaluate(() => {
        window.goblinTimes = [];
        const transcript = document.getElementById('transcript');
        new MutationObserver(() => {
          const text = transcript.textContent;
          const times = window.goblinTimes;
          for (const [kind, pattern] of [['arrived', /wanders into the room\./g], ['left', /lumbers away\./g]]) {
            const seen = (text.match(pattern) || []).length;
            while (times.filter((t) => t.kind === kind).length < seen) times.push({kind, at: performance.now()});
          }
        }).observe(transcript, {childList: true, characterData: true, subtree: true});
      });
      const start = await page.evaluate(() => window.vorlindarPage.stats().banner);
      const cdp = await page.createCDPSession();
      const spent = new Promise((resolve) => cdp.on('Emulation.virtualTimeBudgetExpired', resolve));
      await cdp.send('Emulation.setVirtualTimePolicy',
                     {policy: 'advance', budget: 60000, maxVirtualTimeTaskStarvationCount: 100});
      await spent;
      const times = await page.evaluate(() => window.goblinTimes);
      const arrived = times.filter((t) => t.kind === 'arrived').map((t) => t.at);
      const left = times.filter((t) => t.kind === 'left').map((t) => t.at);
      // In a minute the first goblin has come (the odds against are beyond
      // counting) and gone; at most three ever come.
      assert.ok(arrived.length >= 1 && arrived.length <= 3, JSON.stringify(times));
      assert.ok(left.length >= 1 && left.length <= arrived.length, JSON.stringify(times));
      // None before 5 seconds of play, none leaving before 8 seconds in the
      // room (the slack is the turn in which the page sees the text).
      const kSlack = 50;
      assert.ok(arrived[0] - start >= 5000 - kSlack, JSON.stringify({start, times}));
      assert.ok(left[0] - arrived[0] >= 8000 - kSlack, JSON.stringify(times));
      assert.match(await s.transcriptText(page), /An ugly goblin lumbers away\.\r\n\r\n/);
      assert.equal(await s.errorsText(page), '');
    });
  });

  test('the game\'s busy loop leaves the page its frames and its keys', async () => {
    await env.withGame('vorlindar', async (page) => {
      await page.bringToFront();
      // Animation frames come while the game turns (the page would stand
      // still without them) ...
      const frames = await page.evaluate(() => new Promise((resolve) => {
        let n = 0;
        const frame = () => (++n === 5 ? resolve(n) : requestAnimationFrame(frame));
        requestAnimationFrame(frame);
      }));
      assert.equal(frames, 5);
      // ... and so do keys, between two passes of the loop.
      await typeLine(page, 'health');
      assert.match(await s.transcriptText(page), />health\r\n  \[DEBUG\] actual vitality/);
    });
  });

  test('a failed system call\'s report is a modal dialog of the page that holds the game until OK', async () => {
    await env.withGame('web-report-demo', async (page) => {
      const alerts = [];
      page.on('dialog', async (d) => {
        alerts.push(d.type());
        await d.dismiss();
      });
      const box = '#message-box';
      const expected = '--Description--\nerror 1400: Failed to destroy the window.\n\n' +
          '--Microsoft\u00ae Description--\nInvalid window handle.\r\n\n\nFILE: src/main\nLINE: 31\n';
      for (const answer of ['Enter', 'click']) {
        // Typed without waiting for the game: it stops in the box.
        await s.typeBytes(page, Buffer.from('fail\n'));
        await page.waitForSelector(`${box}[open]`, kPoll);
        assert.equal(await page.$eval(`${box} .caption`, (el) => el.textContent), 'Error');
        assert.equal(await page.$eval(`${box} .text`, (el) => el.textContent), expected);
        assert.ok(await page.$eval(box, (el) => el.matches(':modal')));
        // The game waits in the call: nothing after the report yet, and keys
        // go to the dialog, not to the game.
        await page.keyboard.press('KeyX');
        await new Promise((resolve) => setTimeout(resolve, 100));
        const held = await s.gameState(page);
        assert.equal(held.messageBox, true);
        assert.equal(held.pending, 0);
        assert.doesNotMatch(await s.transcriptText(page), /Reported\r\n\r\n$/);
        if (answer === 'Enter')
          await page.keyboard.press('Enter');
        else
          await page.click(`${box} button`);
        await page.waitForFunction(() => /Reported\r\n\r\n$/.test(
            document.getElementById('transcript').textContent), kPoll);
        assert.equal(await page.$eval(box, (el) => el.open), false);
      }
      // Both reports came, the game went on after each, no key reached it
      // meanwhile, and the page never called alert().
      const text = await s.transcriptText(page);
      assert.equal(text, 'Demo ready.\r\n>fail\r\nReported\r\n\r\n>fail\r\nReported\r\n\r\n');
      assert.deepEqual(alerts, []);
      assert.deepEqual(page.vorlindarErrors, []);
    });
  });

  test('the release of the Enter that opens a message box is the box\'s, however soon it comes', async () => {
    await env.withGame('web-report-demo', async (page) => {
      await s.typeBytes(page, Buffer.from('fail', 'latin1'));
      await s.settle(page);
      // The press goes in now, its release at the browser's first turn after
      // the game took the press: the soonest a player's release can come. No
      // turn may fall between the key and the box it opens.
      const boxOpenAtRelease = await page.evaluate(() => new Promise((resolve) => {
        const field = document.getElementById('command');
        const key = (type) => field.dispatchEvent(new KeyboardEvent(
            type, {key: 'Enter', code: 'Enter', bubbles: true, cancelable: true}));
        key('keydown');
        const turns = new MessageChannel();
        turns.port1.onmessage = () => {
          const game = window.vorlindarPage.state();
          if (game.pending !== 0) {
            turns.port2.postMessage(0);
            return;
          }
          key('keyup');
          resolve(game.messageBox);
        };
        turns.port2.postMessage(0);
      }));
      assert.equal(boxOpenAtRelease, true);
      await page.waitForSelector('#message-box[open]', kPoll);
      assert.equal((await s.gameState(page)).pending, 0);
      await page.click('#message-box button');
      await page.waitForFunction(() => /Reported\r\n\r\n$/.test(
          document.getElementById('transcript').textContent), kPoll);
      await s.settle(page);
      assert.equal(await s.transcriptText(page), 'Demo ready.\r\n>fail\r\nReported\r\n\r\n');
      assert.deepEqual(page.vorlindarErrors, []);
    });
  });

  test('the output box shows the read-only state the game last set, to the eye and to a screen reader', async () => {
    await env.withGame('web-report-demo', async (page) => {
      const shown = () => page.$eval('.edit.multiline', (el) => ({
        readOnly: el.classList.contains('read-only'),
        aria: el.getAttribute('aria-readonly'),
        background: getComputedStyle(el).backgroundColor,
      }));
      const made = await shown();
      assert.deepEqual([made.readOnly, made.aria], [true, 'true']);
      for (const [line, readOnly] of [['writable', false], ['read-only', true]]) {
        await typeLine(page, line);
        const now = await shown();
        assert.deepEqual([now.readOnly, now.aria], [readOnly, String(readOnly)], line);
        assert.equal(now.background === made.background, readOnly, line);
      }
    });
  });

  test('a box whose font handle no CreateFontA made is drawn at the system font\'s advances, as the core lays it out', async () => {
    await env.withGame('web-font-demo', async (page) => {
      await s.typeBytes(page, Buffer.from('iwi', 'latin1'));
      await s.settle(page);
      // The system font's advances of i and w are 4 and 9 pixels (system_font.h).
      assert.deepEqual(await page.$$eval('.edit.single .glyph', (g) => g.map((el) => parseFloat(el.style.left))),
                       [0, 4, 13]);
      assert.equal(await page.$eval('.edit.single .caret', (el) => parseFloat(el.style.left)), 17);
    });
  });

  test('the window after look, with a command typed, as a picture', async () => {
    await env.withGame('vorlindar', async (page) => {
      // The picture once the shipped face is in (the page asks for it at
      // once, but the browser may still be loading it).
      await page.evaluate(() => document.fonts.load('12px "Vorlindar Mono"'));
      await typeLine(page, 'look');
      // A command typed, not sent: the input box's system font, each
      // character at its measured advance.
      await s.typeBytes(page, Buffer.from('take the lamp', 'latin1'));
      await s.settle(page);
      assert.equal(await page.$$eval('.edit.single .glyph', (g) => g.length), 13);
      const frame = await page.$('.frame');
      const file = path.join(s.webBuild(), 'web.png');
      await frame.screenshot({path: file});
      const png = fs.readFileSync(file);
      assert.equal(png.subarray(1, 4).toString(), 'PNG');
      // The window's 800 by 400: its frame and caption round the client area.
      assert.equal(png.readUInt32BE(16), 800);
      assert.equal(png.readUInt32BE(20), 400);
      // The output box uses the shipped font where the system has no Courier New.
      assert.ok(await page.evaluate(() => document.fonts.check('12px "Vorlindar Mono"')));
    });
  });
});
