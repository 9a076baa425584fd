// The pointer in the page, as the core answers it: a double-clicked word and
// a dragged selection copied with Ctrl+C and read back from the page's
// clipboard, the wheel scrolling the output box, and the core's context menu
// drawn by the page (Copy and Select All in the output box, Paste in the
// input box, chosen with a click or an access key, dismissed).
'use strict';

const assert = require('node:assert/strict');
const {describe, test} = require('node:test');
const s = require('./session.js');

// The game's boxes in the main window's client area (which starts 2 pixels
// into the screen, inside the client edge): where a character cell is (a
// point in its left half, so that the character is the one after the caret
// the point gives).
const kClient = 2;
// The output box: no border, the 3-pixel margins of the game's font. The
// input box: 2 pixels in for its border, in the system font (7 pixels is its
// average advance; a character's own place is its glyph's, glyphPoint).
const kOutput = {x: 10 + 3, y: 10, cellWidth: 7, lineHeight: 14};
const kInput = {x: 10 + 2, y: 330 + 1, cellWidth: 7, lineHeight: 16};

async function cellPoint(page, box, column, row) {
  const r = await page.$eval('#screen', (el) => {
    const b = el.getBoundingClientRect();
    return {left: b.left, top: b.top};
  });
  return {
    x: r.left + kClient + box.x + column * box.cellWidth + 2,
    y: r.top + kClient + box.y + row * box.lineHeight + Math.floor(box.lineHeight / 2),
  };
}

// The middle of character `column` of the input box, where the page drew it.
async function glyphPoint(page, column) {
  return page.$$eval('.edit.single .glyph', (els, i) => {
    const b = els[i].getBoundingClientRect();
    return {x: b.left + b.width / 2, y: b.top + b.height / 2};
  }, column);
}

async function rows(page, selector) {
  return page.$$eval(`${selector} .row`, (els) => els.map((el) => el.textContent));
}

async function copyWithCtrlC(page) {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  await s.settle(page);
  return page.evaluate(() => navigator.clipboard.readText());
}

async function typeLine(page, text) {
  await s.typeBytes(page, Buffer.from(text + '\n', 'latin1'));
  await s.settle(page);
}

// Right-clicks at `point` and waits for the page's menu: its items' labels
// and which are greyed.
async function openMenu(page, point) {
  await page.mouse.click(point.x, point.y, {button: 'right'});
  await page.waitForSelector('#context-menu', {polling: 10});
  return page.$$eval('#context-menu .menu-item',
                     (els) => els.map((el) => [el.dataset.label, !el.classList.contains('greyed')]));
}

async function menuGone(page) {
  await page.waitForFunction(() => !document.getElementById('context-menu') &&
                                   !window.vorlindarPage.state().menu, {polling: 10});
  await s.settle(page);
}

async function chooseItem(page, label) {
  const item = await page.$(`#context-menu .menu-item[data-label="${label}"]`);
  await item.click();
  await menuGone(page);
}

describe('the pointer', () => {
  const env = s.useBrowser();

  async function withGame(body) {
    await env.withGame('vorlindar', async (page) => {
      await s.settle(page);
      await body(page);
      assert.equal(await s.errorsText(page), '');
      assert.deepEqual(page.vorlindarErrors, []);
    });
  }

  // A word is a run of characters other than blanks, with the blanks after
  // it, as the system's control selects it.
  const kWords = [
    {box: 'output', line: null, column: 3, row: 0, word: '[Whistling '},
    {box: 'output', line: null, column: 28, row: 0, word: 'Alcove]'},
    {box: 'input', line: 'look at goblin', column: 6, row: 0, word: 'at '},
  ];
  for (const c of kWords) {
    test(`a double click selects "${c.word}" in the ${c.box} box, which Ctrl+C copies`, async () => {
      await withGame(async (page) => {
        if (c.line) await s.typeBytes(page, Buffer.from(c.line));
        const point = c.box === 'output' ? await cellPoint(page, kOutput, c.column, c.row)
                                         : await glyphPoint(page, c.column);
        await page.mouse.click(point.x, point.y, {clickCount: 1});
        await page.mouse.click(point.x, point.y, {clickCount: 2});
        await s.settle(page);
        const selector = c.box === 'output' ? '.edit.multiline' : '.edit.single';
        // The input box draws each character apart: its selected ones together.
        assert.equal(await page.$$eval(`${selector} .selected`, (els) => els.map((e) => e.textContent).join('')),
                     c.word);
        assert.equal(await copyWithCtrlC(page), c.word);
        // The selection was offered as the page's last selection as well.
        assert.equal(await page.evaluate(() => window.vorlindarPage.primarySelection()), c.word);
      });
    });
  }

  test('the middle button pastes the last selection into the box under it, not into the output box', async () => {
    await withGame(async (page) => {
      await s.typeBytes(page, Buffer.from('look at '));
      const word = await cellPoint(page, kOutput, 3, 0);
      await page.mouse.click(word.x, word.y, {clickCount: 1});
      await page.mouse.click(word.x, word.y, {clickCount: 2});
      await s.settle(page);
      const output = await rows(page, '.edit.multiline');
      const input = await cellPoint(page, kInput, 20, 0);
      await page.mouse.click(input.x, input.y, {button: 'middle'});
      await s.settle(page);
      assert.equal(await page.$eval('.edit.single .row', (el) => el.textContent),
                   'look at [Whistling ');
      await page.mouse.click(word.x, word.y, {button: 'middle'});
      await s.settle(page);
      assert.deepEqual(await rows(page, '.edit.multiline'), output);
    });
  });

  test('a drag across lines of the output box selects what it passed over, line ends included', async () => {
    await withGame(async (page) => {
      const shown = await rows(page, '.edit.multiline');
      const from = await cellPoint(page, kOutput, 1, 0), to = await cellPoint(page, kOutput, 5, 1);
      await page.mouse.move(from.x - 3, from.y);
      await page.mouse.down();
      for (let step = 1; step <= 4; ++step)
        await page.mouse.move(from.x + (to.x - from.x) * step / 4 - 3, from.y + (to.y - from.y) * step / 4);
      await page.mouse.up();
      await s.settle(page);
      assert.equal(await copyWithCtrlC(page), shown[0].slice(1) + '\n' + shown[1].slice(0, 5));
      // A click elsewhere takes the selection away.
      await page.mouse.click(from.x, from.y + 3 * kOutput.lineHeight);
      await s.settle(page);
      assert.deepEqual(await page.$$('.edit.multiline .selected'), []);
    });
  });

  test('the wheel scrolls the output box three lines a notch, the scroll bar with it', async () => {
    await withGame(async (page) => {
      for (let i = 0; i < 6; ++i) await typeLine(page, 'look');
      const bottom = await rows(page, '.edit.multiline');
      const thumb = () => page.$eval('.scroll-bar .thumb', (el) => el.offsetTop);
      const thumbAtBottom = await thumb();
      const point = await cellPoint(page, kOutput, 10, 5);
      await page.mouse.move(point.x, point.y);
      await page.mouse.wheel({deltaY: -100});
      await s.settle(page);
      const up = await rows(page, '.edit.multiline');
      assert.deepEqual(up.slice(3), bottom.slice(0, bottom.length - 3));
      assert.ok(await thumb() < thumbAtBottom);
      await page.mouse.wheel({deltaY: 100});
      await s.settle(page);
      assert.deepEqual(await rows(page, '.edit.multiline'), bottom);
      assert.equal(await thumb(), thumbAtBottom);
    });
  });

  test('the output box\'s menu: Select All, then Copy, greyed where the box is read-only', async () => {
    await withGame(async (page) => {
      const point = await cellPoint(page, kOutput, 10, 3);
      const items = await openMenu(page, point);
      assert.deepEqual(items, [['Undo', false], ['Cut', false], ['Copy', false], ['Paste', false],
                               ['Delete', false], ['Select All', true]]);
      // The access keys are underlined.
      assert.deepEqual(await page.$$eval('#context-menu u', (els) => els.map((el) => el.textContent)),
                       ['U', 't', 'C', 'P', 'D', 'A']);
      await chooseItem(page, 'Select All');
      const all = await openMenu(page, point);
      assert.deepEqual(all.filter(([, enabled]) => enabled).map(([label]) => label), ['Copy']);
      await chooseItem(page, 'Copy');
      const transcript = await s.transcriptText(page);
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
                   transcript.replace(/\r\n/g, '\n'));
    });
  });

  const kPasteWays = [
    {how: 'a click on Paste', choose: (page) => chooseItem(page, 'Paste')},
    {how: 'its access key', choose: async (page) => {
      await page.keyboard.press('KeyP');
      await menuGone(page);
    }},
  ];
  for (const way of kPasteWays) {
    test(`the input box's menu pastes a command with ${way.how}`, async () => {
      await withGame(async (page) => {
        await page.evaluate(() => navigator.clipboard.writeText('health'));
        const items = await openMenu(page, await cellPoint(page, kInput, 2, 0));
        assert.deepEqual(items.filter(([, enabled]) => enabled).map(([label]) => label), ['Paste']);
        await way.choose(page);
        await page.waitForFunction(
            () => document.querySelector('.edit.single .row').textContent === 'health', {polling: 10});
        await page.keyboard.press('Enter');
        await s.settle(page);
        assert.match(await s.transcriptText(page), /\r\n>health\r\n  \[DEBUG\] actual vitality/);
      });
    });
  }

  test('Escape, Alt, F10 and a click outside dismiss the menu; the game goes on and takes none', async () => {
    await withGame(async (page) => {
      const point = await cellPoint(page, kInput, 2, 0);
      for (const key of ['Escape', 'Alt', 'F10']) {
        await openMenu(page, point);
        await page.keyboard.press(key);
        await menuGone(page);
      }
      await openMenu(page, point);
      await page.mouse.click(5, 600);
      await menuGone(page);
      // An access key of no item leaves the menu up.
      await openMenu(page, point);
      await page.keyboard.press('KeyZ');
      await s.settle(page);
      assert.equal((await s.gameState(page)).menu, true);
      await page.keyboard.press('Escape');
      await menuGone(page);
      assert.equal((await s.gameState(page)).state, 'running');
      await typeLine(page, 'health');
      assert.match(await s.transcriptText(page), /Obvious exits: none\r\n\r\n>health\r\n/);
    });
  });
});
