// The page's life outside the game itself: loading (the files together, the
// program's MIME type, a missing program, file://), the server of
// tools/serve-web, a hidden tab, a long session, the prompt before leaving
// mid-game and the caret in forced colours.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const {after, before, describe, test} = require('node:test');
const s = require('./session.js');

const kPoll = {polling: 10};

// A page of the server whose requests for `pattern` are answered by `answer`.
async function openAnswered(env, pattern, answer) {
  const page = await env.newPage();
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (pattern.test(request.url())) answer(request);
    else request.continue();
  });
  await page.goto(env.url('vorlindar'));
  return page;
}

function noticeText(page) {
  return page.$eval('#notice', (el) => (el.hidden ? '' : el.textContent));
}

function get(port, pathname, headers) {
  return new Promise((resolve, reject) => {
    http.get({host: '127.0.0.1', port, path: pathname, headers}, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks)}));
    }).on('error', reject);
  });
}

// Keys dispatched to the focused element, as the page's listeners take them.
async function dispatchCommands(page, count, command) {
  await page.evaluate((count, command) => {
    const key = (type, k) => document.activeElement.dispatchEvent(
        new KeyboardEvent(type, {key: k, bubbles: true, cancelable: true}));
    for (let i = 0; i < count; ++i) {
      for (const k of command) {
        key('keydown', k);
        key('keyup', k);
      }
      key('keydown', 'Enter');
      key('keyup', 'Enter');
    }
  }, count, command);
  await s.settle(page);
}

// Gives the page quietFrame(): resolves in a frame in which no text has come
// to the pane since the frame before, so after the pane's own frame for the
// last of it. The game goes on by itself (a goblin may come at any moment):
// what is read of the pane is read in that frame.
async function addQuietFrame(page) {
  await page.evaluate(() => {
    window.quietFrame = async () => {
      const el = document.getElementById('transcript');
      for (let last = null; last !== el.lastChild;) {
        last = el.lastChild;
        await new Promise((r) => requestAnimationFrame(r));
      }
    };
  });
}

describe('loading', () => {
  const env = s.useBrowser();

  test('says it is loading from the first paint, and fetches the program beside page.js', async () => {
    const page = await env.newPage();
    try {
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
      await cdp.send('Network.emulateNetworkConditions',
                     {offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 200000});
      await page.goto(env.url('vorlindar'), {waitUntil: 'domcontentloaded'});
      assert.match(await noticeText(page), /Loading/);
      await page.waitForFunction(() => window.vorlindarPage.stats().banner !== null, {polling: 10, timeout: 60000});
      assert.equal(await noticeText(page), '');
      // The program, its code and the font were asked for before page.js
      // had even arrived, not one after another.
      const entries = await page.evaluate(() => performance.getEntriesByType('resource').map(
          (e) => ({file: e.name.split('/').pop(), start: e.startTime, end: e.responseEnd})));
      const timing = Object.fromEntries(entries.map((e) => [e.file, e]));
      // Each once: the preloads are what the page then uses.
      for (const file of ['page.js', 'vorlindar.js', 'vorlindar.wasm', 'LiberationMono-Regular.woff2'])
        assert.equal(entries.filter((e) => e.file === file).length, 1, JSON.stringify(entries));
      for (const file of ['vorlindar.js', 'vorlindar.wasm', 'LiberationMono-Regular.woff2'])
        assert.ok(timing[file] && timing[file].start < timing['page.js'].end, JSON.stringify(timing));
    } finally {
      await page.close();
    }
  });

  test('runs without a word where the program is not served as application/wasm', async () => {
    const wasm = fs.readFileSync(path.join(s.webBuild(), 'vorlindar.wasm'));
    const page = await openAnswered(env, /\.wasm$/,
                                    (r) => r.respond({status: 200, contentType: 'application/octet-stream', body: wasm}));
    try {
      await page.waitForFunction(() => window.vorlindarPage.state().state === 'running', kPoll);
      await s.typeBytes(page, Buffer.from('look\n'));
      await s.settle(page);
      assert.match(await s.transcriptText(page), />look\r\n\[Whistling Wind Tavern/);
      assert.equal(await s.errorsText(page), '');
      assert.deepEqual(page.vorlindarErrors, []);
    } finally {
      await page.close();
    }
  });

  test('says what to do when the program is missing or the page is a file', async () => {
    const cases = [
      {how: 'missing program', open: () => openAnswered(env, /\.wasm$/, (r) => r.respond({status: 404, body: ''})),
       message: /vorlindar\.wasm\) was not found beside this page\..*make web.*tools\/serve-web/},
      {how: 'file://', open: async () => {
        const page = await env.newPage();
        await page.goto(`file://${path.join(s.webBuild(), 'vorlindar.html')}`);
        return page;
      }, message: /cannot start from a file.*tools\/serve-web.*http:\/\/127\.0\.0\.1:8000\//},
    ];
    for (const c of cases) {
      const page = await c.open();
      try {
        await page.waitForFunction(() => document.body.dataset.state === 'failed', kPoll);
        assert.match(await noticeText(page), c.message, c.how);
        assert.equal(await page.$eval('#notice', (el) => el.getAttribute('role')), 'status');
        // No runtime's own text, no red stack.
        assert.equal(await s.errorsText(page), '', c.how);
      } finally {
        await page.close();
      }
    }
  });

  test('asks before a reload ends a game in progress', async () => {
    await env.withGame('vorlindar', async (page) => {
      await s.typeBytes(page, Buffer.from('look\n'));
      await s.settle(page);
      const asked = new Promise((resolve) => page.once('dialog', async (d) => {
        const type = d.type();
        await d.dismiss();
        resolve(type);
      }));
      page.evaluate(() => location.reload()).catch(() => {});
      assert.equal(await asked, 'beforeunload');
      // Stayed: the same game goes on.
      assert.match(await s.transcriptText(page), />look\r\n/);
      assert.equal((await s.gameState(page)).state, 'running');
    });
  });
});

describe('tools/serve-web', () => {
  let child, port;
  before(async () => {
    port = 20000 + Math.floor(Math.random() * 20000);
    child = childProcess.spawn(process.execPath, [path.resolve(__dirname, '../../tools/serve-web'),
                                                  s.webBuild(), String(port)], {stdio: ['ignore', 'pipe', 'inherit']});
    await new Promise((resolve) => child.stdout.once('data', resolve));
  });
  after(() => child.kill());

  test('answers a bad path with 400 and goes on serving the index, the pages and their icon', async () => {
    for (const bad of ['/%', '/%E0%A4%A'])
      assert.equal((await get(port, bad)).status, 400, bad);
    assert.equal((await get(port, '/nothing.html')).status, 404);
    const index = await get(port, '/');
    assert.equal(index.status, 200);
    const html = index.body.toString();
    for (const link of ['vorlindar.html', 'vorlindar-early.html', 'vorlindar-icon.png', 'LiberationMono-LICENSE.txt'])
      assert.match(html, new RegExp(`href="${link}"`));
    const icon = await get(port, '/vorlindar-icon.png');
    assert.equal(icon.headers['content-type'], 'image/png');
    assert.equal(icon.body.subarray(1, 4).toString(), 'PNG');
    const wasm = await get(port, '/vorlindar.wasm', {'Accept-Encoding': 'gzip'});
    assert.equal(wasm.headers['content-type'], 'application/wasm');
    assert.equal(wasm.headers['content-encoding'], 'gzip');
    assert.deepEqual(require('node:zlib').gunzipSync(wasm.body), fs.readFileSync(path.join(s.webBuild(), 'vorlindar.wasm')));
  });
});

describe('long sessions, hidden tabs, forced colours', () => {
  const env = s.useBrowser();

  test('a hidden page turns its loop fewer than 20 times a second, and at full speed when seen again', async () => {
    await env.withGame('vorlindar', async (page) => {
      const front = await env.browser.newPage();
      try {
        const passes = async (ms) => page.evaluate(async (ms) => {
          const a = window.vorlindarPage.state().polls;
          const t = performance.now();
          await new Promise((r) => setTimeout(r, ms));
          return (window.vorlindarPage.state().polls - a) * 1000 / (performance.now() - t);
        }, ms);
        await front.bringToFront();
        await page.waitForFunction(() => document.hidden, kPoll);
        const hidden = await passes(3000);
        assert.ok(hidden < 20, `${hidden} passes a second hidden`);
        await page.bringToFront();
        await page.waitForFunction(() => !document.hidden, kPoll);
        const shown = await passes(500);
        assert.ok(shown > 100, `${shown} passes a second shown`);
        await s.typeBytes(page, Buffer.from('health\n'));
        await s.settle(page);
        assert.match(await s.transcriptText(page), />health\r\n/);
      } finally {
        await front.close();
      }
    });
  });

  test('30,000 commands: the pane stays small and follows, Save transcript keeps every byte', {timeout: 300000}, async () => {
    await env.withGame('vorlindar', async (page) => {
      await page.bringToFront();
      await addQuietFrame(page);
      for (let done = 0; done < 30000; done += 500) await dispatchCommands(page, 500, done % 1000 ? 'health' : 'look');
      // Every figure is taken in the page: the whole transcript is megabytes.
      const seen = await page.evaluate(async () => {
        const el = document.getElementById('transcript');
        // All read at once, in a frame after the pane has followed all that
        // came before it: the game goes on (a goblin may come) while the
        // saved file is read below.
        await window.quietFrame();
        const whole = window.vorlindarTranscript();
        const bytes = window.vorlindarPage.transcriptBytes();
        const pane = {nodes: el.childNodes.length, characters: el.textContent.length,
                      bottom: el.scrollHeight - el.scrollTop - el.clientHeight,
                      tail: whole.endsWith(el.textContent),
                      tails: [JSON.stringify(whole.slice(-80)), JSON.stringify(el.textContent.slice(-80))]};
        let blob = null;
        const make = URL.createObjectURL;
        URL.createObjectURL = (b) => {
          blob = b;
          return make.call(URL, b);
        };
        document.getElementById('save-transcript').click();
        URL.createObjectURL = make;
        const saved = new Uint8Array(await blob.arrayBuffer());
        return {
          ...pane, healths: whole.split('\r\n>health\r\n').length - 1,
          savedAll: saved.length === bytes.length && saved.every((b, i) => b === bytes[i]),
          decoded: new TextDecoder('windows-1252').decode(saved) === whole,
        };
      });
      assert.equal(seen.healths, 15000);
      assert.ok(seen.nodes <= 200 && seen.characters <= 60000, JSON.stringify(seen));
      assert.ok(seen.tail, JSON.stringify(seen.tails));
      assert.ok(seen.bottom <= 1, `${seen.bottom} pixels below the pane's view`);
      // What Save transcript offers is the whole transcript.
      assert.ok(seen.savedAll && seen.decoded, JSON.stringify(seen));
      // Scrolled up, the pane stays up (near where the player put it: the
      // text dropped above may move it a little), and follows again once
      // scrolled back down.
      const below = () => page.evaluate(async () => {
        await window.quietFrame();
        const el = document.getElementById('transcript');
        return {below: el.scrollHeight - el.scrollTop - el.clientHeight, height: el.clientHeight};
      });
      await page.$eval('#transcript', (el) => { el.scrollTop = 0; });
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
      await dispatchCommands(page, 3, 'look');
      const up = await below();
      assert.ok(up.below > 5 * up.height, JSON.stringify(up));
      await page.$eval('#transcript', (el) => { el.scrollTop = el.scrollHeight; });
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
      await dispatchCommands(page, 3, 'look');
      assert.ok((await below()).below <= 1);
    });
  });

  test('commands a few milliseconds apart: the pane follows each, though its scrolls are told a frame late', async () => {
    await env.withGame('vorlindar', async (page) => {
      await page.bringToFront();
      await addQuietFrame(page);
      const behind = await page.evaluate(async () => {
        const el = document.getElementById('transcript');
        const key = (type, k) => document.activeElement.dispatchEvent(
            new KeyboardEvent(type, {key: k, bubbles: true, cancelable: true}));
        const behind = [];
        for (let i = 0; i < 60; ++i) {
          for (const k of 'look') {
            key('keydown', k);
            key('keyup', k);
          }
          key('keydown', 'Enter');
          key('keyup', 'Enter');
          // Text now and then between the page's scroll and its report.
          await new Promise((r) => setTimeout(r, (i * 7) % 23));
          await window.quietFrame();
          const below = el.scrollHeight - el.scrollTop - el.clientHeight;
          if (below > 1) behind.push({command: i, below});
        }
        return behind;
      });
      assert.deepEqual(behind, []);
    });
  });

  test('in forced colours the caret and the selection still show', async () => {
    await env.withGame('vorlindar', async (page) => {
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setEmulatedMedia', {features: [{name: 'forced-colors', value: 'active'}]});
      assert.ok(await page.evaluate(() => matchMedia('(forced-colors: active)').matches));
      await s.typeBytes(page, Buffer.from('look'));
      await s.settle(page);
      const box = await page.$('.edit.single');
      // A picture with the mark and one without it: they differ where it shows.
      const shows = async (selector) => {
        const shown = await box.screenshot();
        await page.$$eval(selector, (els) => els.forEach((el) => { el.style.visibility = 'hidden'; }));
        const gone = await box.screenshot();
        await page.$$eval(selector, (els) => els.forEach((el) => { el.style.visibility = ''; }));
        return !shown.equals(gone);
      };
      assert.equal(await page.$$eval('.edit.single .caret', (els) => els.length), 1);
      assert.ok(await shows('.edit.single .caret'), 'the caret shows');
      await page.keyboard.down('Shift');
      await page.keyboard.press('Home');
      await page.keyboard.up('Shift');
      await s.settle(page);
      assert.equal(await page.$$eval('.edit.single .selected', (els) => els.length), 1);
      // The selection's background: hidden, the text alone would remain.
      assert.ok(await page.$eval('.edit.single .selected', (el) => getComputedStyle(el).backgroundColor !==
                                 getComputedStyle(el.closest('.win')).backgroundColor));
      assert.ok(await shows('.edit.single .selected'), 'the selection shows');
    });
  });
});
