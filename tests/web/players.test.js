// The page for players other than a sighted one at a desktop keyboard: typing
// on a touch screen (text inserted without keys, an Android keyboard's
// composition), a screen reader's view (the accessibility tree), the
// browser's own keys and the focus moving through the page with Tab.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, test} = require('node:test');
const s = require('./session.js');

const kPoll = {polling: 10};
const kPhone = {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2};
const kOnAPhone = {viewport: kPhone};

async function focused(page) {
  return page.evaluate(() => document.activeElement && (document.activeElement.id ||
                                                         document.activeElement.tagName));
}

async function inputBoxText(page) {
  return page.$eval('.edit.single .text-area', (el) => el.textContent);
}

// Two ways a phone's keyboard types a line: the whole text inserted at once
// (dictation, a suggestion, CDP's insertText), or an Android keyboard's
// composition (key 229, the word growing letter by letter, then committed).
const kTypings = {
  async insertText(cdp, line) {
    if (line) await cdp.send('Input.insertText', {text: line});
  },
  async composition(cdp, line) {
    for (const word of line.split(/( )/)) {
      if (!word) continue;
      for (let i = 1; i <= word.length; ++i) {
        await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Unidentified', code: '',
                                                   windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229});
        await cdp.send('Input.imeSetComposition', {text: word.slice(0, i), selectionStart: i, selectionEnd: i});
        await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Unidentified', code: '',
                                                   windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229});
      }
      await cdp.send('Input.insertText', {text: word});
    }
  },
};

async function typeLines(page, how, text) {
  const cdp = await page.createCDPSession();
  const lines = text.replace(/\r/g, '').split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  for (const line of lines) {
    await kTypings[how](cdp, line);
    await s.settle(page);
    await page.keyboard.press('Enter');
    await s.settle(page);
  }
  await cdp.detach();
}

// Six looks on a phone, more lines than the output box shows; then a finger
// that swipes over that box from `from` to `to` pixels below a row near its
// top, in steps of 20 pixels.
async function looksToSwipe(page) {
  const cdp = await page.createCDPSession();
  for (let i = 0; i < 6; ++i) {
    await kTypings.insertText(cdp, 'look');
    await page.keyboard.press('Enter');
  }
  await s.settle(page);
  const r = await (await page.$('.edit.multiline')).boundingBox();
  const x = r.x + r.width / 2, y = r.y + 30;
  return async (from, to) => {
    const step = from < to ? 20 : -20;
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y: y + from}]});
    for (let dy = from + step; step > 0 ? dy <= to : dy >= to; dy += step)
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x, y: y + dy}]});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await s.settle(page);
  };
}

describe('a phone', () => {
  const env = s.useBrowser();

  // The window at the page's width: nothing cut, no sideways scrolling, text
  // of 12 px at least, the output box wrapping at its new width.
  async function layout(page) {
    return page.evaluate(() => {
      const frame = document.querySelector('.frame').getBoundingClientRect();
      const output = document.querySelector('.edit.multiline');
      const rows = [...output.querySelectorAll('.row')].map((r) => r.textContent);
      const area = output.querySelector('.text-area');
      const row = area.querySelector('.row').getBoundingClientRect();
      const zoom = Number(getComputedStyle(document.querySelector('.frame')).zoom) || 1;
      return {
        innerWidth, scrollWidth: document.documentElement.scrollWidth, frameRight: frame.right,
        outputRight: output.getBoundingClientRect().right,
        fontPx: parseFloat(getComputedStyle(area).fontSize) * zoom, rowPx: row.height,
        rows,
        areaWidth: area.offsetWidth, charWidth: parseFloat(getComputedStyle(area).fontSize) * 1229 / 2048,
      };
    });
  }

  // A phone, and a desktop window of 840 px at 200 % zoom. (A change between
  // mobile and desktop emulation would reload the page.)
  const kNarrow = [{name: '390 px (a phone)', viewport: kPhone},
                   {name: '420 px (200 % zoom)', viewport: {width: 420, height: 900, deviceScaleFactor: 2}}];
  for (const {name, viewport} of kNarrow) {
    test(`lays the window out at ${name}`, async () => {
      await env.withGame('vorlindar', viewport.isMobile ? kOnAPhone : {}, async (page) => {
        await page.setViewport(viewport);
        await s.typeBytes(page, Buffer.from('look\nhealth\n'));
        await s.settle(page);
        const l = await layout(page);
        assert.equal(l.scrollWidth, l.innerWidth, JSON.stringify(l));
        assert.ok(l.frameRight <= l.innerWidth && l.outputRight <= l.innerWidth, JSON.stringify(l));
        assert.ok(l.fontPx >= 12 && l.rowPx >= 12, JSON.stringify(l));
        // The output box wraps at its own width, at blanks: no row is wider
        // than the box, none starts with the blank it broke at, and the long
        // description that fits one row of the full window takes several.
        const columns = Math.floor(l.areaWidth / l.charWidth + 0.01);
        for (const row of l.rows) {
          assert.ok(row.trimEnd().length <= columns, JSON.stringify({row, columns}));
          assert.ok(!row.startsWith(' ') || row.startsWith('  [DEBUG]'), JSON.stringify(row));
        }
        assert.ok(l.rows.includes('>health') && l.rows.some((r) => /^bleeding\.$|bleeding\.$/.test(r)), JSON.stringify(l.rows));
        assert.ok(!l.rows.some((r) => r.startsWith('A large mahogany table sits in the center of the room.  Two dwarves')));
        // Back at full width, the game's own layout: the box as it made it.
        await page.setViewport({...viewport, width: 840});
        await s.settle(page);
        assert.equal(await page.$eval('.edit.multiline', (el) => el.offsetWidth), 770);
        assert.ok(await page.$$eval('.edit.multiline .row', (rows) => rows.some((r) => r.textContent.startsWith(
            'A large mahogany table sits in the center of the room.  Two dwarves are arguing about metals in the'))));
      });
    });
  }

  test('has a device-width page whose text field takes the focus from a tap', async () => {
    await env.withGame('vorlindar', kOnAPhone, async (page) => {
      assert.equal(await page.$eval('meta[name=viewport]', (el) => el.content),
                   'width=device-width, initial-scale=1');
      assert.equal(await page.evaluate(() => window.innerWidth), 390);
      await page.evaluate(() => document.activeElement.blur());
      const box = await page.$('.edit.multiline');
      const r = await box.boundingBox();
      await page.touchscreen.tap(r.x + 20, r.y + 20);
      await page.waitForFunction(() => document.activeElement.id === 'command', kPoll);
      assert.equal(await page.$eval('#command', (el) => el.type), 'text');
    });
  });

  for (const how of Object.keys(kTypings)) {
    test(`types a whole session through ${how}, byte for byte`, async () => {
      const session = 'gear';
      const input = fs.readFileSync(path.join(s.dataDir(), `${session}.in`), 'latin1');
      const expected = fs.readFileSync(path.join(s.dataDir(), `${session}.expected`));
      await env.withGame('vorlindar', {...kOnAPhone, stillClock: true}, async (page) => {
        await typeLines(page, how, input);
        await page.waitForFunction(() => window.vorlindarPage.state().state === 'waiting', kPoll);
        await s.pressEnterToQuit(page);
        assert.equal((await s.transcriptBytes(page)).toString('latin1'), expected.toString('latin1'));
        // The field shows what the box holds: nothing, after the last Enter.
        assert.equal(await page.$eval('#command', (el) => el.value), '');
        assert.deepEqual(page.vorlindarErrors, []);
      });
    });
  }

  test('a composition shows in the box once committed, and an Android backspace deletes', async () => {
    await env.withGame('vorlindar', kOnAPhone, async (page) => {
      const cdp = await page.createCDPSession();
      await kTypings.composition(cdp, 'looks');
      await s.settle(page);
      assert.equal((await inputBoxText(page)).trimEnd(), 'looks');
      // Android sends key 229 and a deleteContentBackward for its backspace.
      await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Unidentified', windowsVirtualKeyCode: 229});
      await page.evaluate(() => {
        const field = document.getElementById('command');
        field.dispatchEvent(new InputEvent('beforeinput', {inputType: 'deleteContentBackward', bubbles: true,
                                                           cancelable: true}));
      });
      await s.settle(page);
      assert.equal((await inputBoxText(page)).trimEnd(), 'look');
      // The field shows the box's text and caret, as the keyboard needs for its next word.
      assert.deepEqual(await page.$eval('#command', (el) => [el.value, el.selectionStart, el.selectionEnd]),
                       ['look', 4, 4]);
    });
  });

  test('the input box, wider than the phone, shows its caret and takes a tap where it shows', async () => {
    await env.withGame('vorlindar', kOnAPhone, async (page) => {
      const cdp = await page.createCDPSession();
      const line = 'look at the long line of a command that goes on past the edge';
      await kTypings.insertText(cdp, line);
      await s.settle(page);
      // Where a character of the box shows on the page (the box places each
      // of the system font's characters apart), and the caret's column: the
      // characters before it.
      const at = (k) => page.evaluate((k) => {
        const r = document.querySelectorAll('.edit.single .row .glyph')[k].getBoundingClientRect();
        return {x: r.left, y: r.top + r.height / 2, width: r.width};
      }, k);
      const caret = () => page.evaluate(() => {
        const row = document.querySelector('.edit.single .row');
        const left = row.querySelector('.caret').getBoundingClientRect().left;
        const before = [...row.querySelectorAll('.glyph')].filter((g) => g.getBoundingClientRect().left < left - 0.5);
        return {left, column: before.length};
      });
      const width = await page.evaluate(() => innerWidth);
      const end = await caret();
      assert.equal(end.column, line.length);
      assert.ok(end.left > 0 && end.left < width, JSON.stringify(end));
      // A tap on the "e" of "edge" puts the caret before it.
      const k = line.lastIndexOf('edge');
      const e = await at(k);
      assert.ok(e.x > 0 && e.x < width, JSON.stringify(e));
      await page.touchscreen.tap(e.x + e.width / 4, e.y);
      await s.settle(page);
      assert.equal((await caret()).column, k);
      assert.equal(await page.$eval('#command', (el) => el.selectionStart), k);
    });
  });

  test('a swipe over the output box scrolls its lines as the wheel does', async () => {
    await env.withGame('vorlindar', kOnAPhone, async (page) => {
      const swipe = await looksToSwipe(page);
      const firstRow = () => page.$eval('.edit.multiline .row', (el) => el.textContent);
      const bottom = await firstRow();
      // The finger moves down: the text follows it, the earlier lines come.
      await swipe(0, 200);
      const up = await firstRow();
      assert.notEqual(up, bottom);
      // And back up again: the last lines show as before.
      await swipe(200, -400);
      assert.equal(await firstRow(), bottom);
    });
  });

  test('turned to another narrow width, the output box stays where the player scrolled it, or on its last page', async () => {
    await env.withGame('vorlindar', kOnAPhone, async (page) => {
      const swipe = await looksToSwipe(page);
      const rows = () => page.$$eval('.edit.multiline .row', (els) => els.map((el) => el.textContent));
      // On its last page, the box shows its last page at the new width:
      // swiping further towards the end moves nothing.
      await page.setViewport({...kPhone, width: 360});
      await s.settle(page);
      const last = await rows();
      await swipe(200, -400);
      assert.deepEqual(await rows(), last);
      // Scrolled back, it stays back when the width changes again.
      await swipe(0, 200);
      await page.setViewport(kPhone);
      await s.settle(page);
      const kept = await rows();
      await swipe(200, -400);
      assert.notDeepEqual(kept, await rows());
    });
  });
});

// The accessibility tree's nodes, flattened.
function axNodes(node, out = []) {
  if (!node) return out;
  out.push(node);
  for (const child of node.children || []) axNodes(child, out);
  return out;
}

function axText(node) {
  return axNodes(node).map((n) => (n.role === 'StaticText' || n.role === 'text' ? n.name : '')).join('');
}

describe('a screen reader and the keyboard', () => {
  const env = s.useBrowser();

  test('finds a named command textbox, a read-only output textbox and a log of new text', async () => {
    await env.withGame('vorlindar', async (page) => {
      await s.typeBytes(page, Buffer.from('health\n'));
      await s.settle(page);
      await page.waitForFunction(() => /actual vitality/.test(document.getElementById('transcript').textContent), kPoll);
      const tree = await page.accessibility.snapshot({interestingOnly: false});
      const nodes = axNodes(tree);
      const command = nodes.find((n) => n.role === 'textbox' && n.name === 'Command');
      assert.ok(command, 'a textbox named Command');
      assert.equal(command.focused, true);
      // What is typed is the textbox's value, as the input box shows it.
      await s.typeBytes(page, Buffer.from('lo'));
      await page.keyboard.down('Shift');
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.up('Shift');
      await s.settle(page);
      const typed = axNodes(await page.accessibility.snapshot({interestingOnly: false}))
          .find((n) => n.role === 'textbox' && n.name === 'Command');
      assert.equal(typed.value, 'lo');
      assert.deepEqual(await page.$eval('#command', (el) => [el.selectionStart, el.selectionEnd, el.selectionDirection]),
                       [1, 2, 'backward']);
      const output = nodes.find((n) => n.role === 'textbox' && n.name === 'Game output');
      assert.ok(output && output.multiline && output.readonly, JSON.stringify(output && {...output, children: 0}));
      const log = nodes.find((n) => n.role === 'log');
      assert.ok(log, 'a log');
      assert.equal(await page.$eval('#transcript', (el) => el.getAttribute('aria-live')), 'polite');
      // The answer is in the log, after the banner, once.
      const text = axText(log);
      assert.match(text, /^\[Whistling Wind Tavern, Alcove\]/);
      assert.equal(text.split('actual vitality').length, 2, text);
      assert.ok(text.indexOf('>health') > text.indexOf('Obvious exits'));
      // The box the field stands for is not read twice.
      assert.equal(await page.$eval('.edit.single', (el) => el.getAttribute('aria-hidden')), 'true');
    });
  });

  test('Tab leaves the game for the page\'s buttons and the pane, Shift+Tab comes back', async () => {
    await env.withGame('vorlindar', async (page) => {
      assert.equal(await focused(page), 'command');
      const order = [];
      for (let i = 0; i < 2; ++i) {
        await page.keyboard.press('Tab');
        order.push(await focused(page));
      }
      assert.deepEqual(order, ['save-transcript', 'transcript']);
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.equal(await focused(page), 'command');
      // Back in the game, keys type again.
      await s.typeBytes(page, Buffer.from('look'));
      await s.settle(page);
      assert.equal((await inputBoxText(page)).trimEnd(), 'look');
    });
  });

  test('the browser keeps its keys; the boxes\' keys are the game\'s', async () => {
    await env.withGame('vorlindar', async (page) => {
      // Whether the page took each key; the browser's action itself is held
      // back here (a reload or a print dialog would end the test).
      await page.evaluate(() => {
        window.taken = [];
        window.addEventListener('keydown', (e) => {
          window.taken.push([e.key, e.ctrlKey, e.defaultPrevented]);
          e.preventDefault();
        });
      });
      const cases = [
        {keys: ['Control', 'Equal'], taken: false}, {keys: ['Control', 'Minus'], taken: false},
        {keys: ['Control', 'Digit0'], taken: false}, {keys: ['F5'], taken: false},
        {keys: ['F11'], taken: false}, {keys: ['F12'], taken: false},
        ...['KeyF', 'KeyS', 'KeyP', 'KeyR', 'KeyL', 'KeyT', 'KeyW', 'KeyN'].map((k) => ({keys: ['Control', k], taken: false})),
        {keys: ['KeyL'], taken: true}, {keys: ['Space'], taken: true}, {keys: ['ArrowLeft'], taken: true},
        {keys: ['Control', 'KeyA'], taken: true}, {keys: ['Control', 'KeyZ'], taken: true},
        {keys: ['Control', 'ArrowLeft'], taken: true}, {keys: ['Backspace'], taken: true},
      ];
      for (const c of cases) {
        await page.evaluate(() => { window.taken = []; });
        for (const k of c.keys) await page.keyboard.down(k);
        for (const k of c.keys.slice().reverse()) await page.keyboard.up(k);
        const taken = await page.evaluate(() => window.taken);
        const last = taken[taken.length - 1];
        assert.equal(last[2], c.taken, `${c.keys.join('+')}: ${JSON.stringify(taken)}`);
      }
      // Ctrl with the wheel zooms: the page leaves it alone.
      const wheel = await page.evaluate(() => {
        const box = document.querySelector('.edit.multiline');
        const plain = new WheelEvent('wheel', {deltaY: 100, bubbles: true, cancelable: true});
        const zoom = new WheelEvent('wheel', {deltaY: 100, ctrlKey: true, bubbles: true, cancelable: true});
        box.dispatchEvent(plain);
        box.dispatchEvent(zoom);
        return [plain.defaultPrevented, zoom.defaultPrevented];
      });
      assert.deepEqual(wheel, [true, false]);
    });
  });

  test('with the focus in the transcript pane, its keys and copy are the page\'s', async () => {
    await env.withGame('vorlindar', async (page) => {
      await page.focus('#transcript');
      await page.evaluate(() => {
        window.taken = [];
        window.addEventListener('keydown', (e) => window.taken.push(e.defaultPrevented));
        const pane = document.getElementById('transcript');
        const range = document.createRange();
        range.selectNodeContents(pane);
        getSelection().removeAllRanges();
        getSelection().addRange(range);
      });
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyC', {commands: ['copy']});
      await page.keyboard.up('Control');
      await page.keyboard.press('ArrowDown');
      assert.deepEqual(await page.evaluate(() => window.taken), [false, false, false]);
      assert.match(await page.evaluate(() => navigator.clipboard.readText()), /Whistling Wind Tavern/);
      await s.settle(page);
      assert.equal((await inputBoxText(page)).trim(), '');
    });
  });
});
