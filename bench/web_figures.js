// The page's figures for long sessions, background tabs, slow networks and
// download size (a benchmark, not a test: nothing here fails on a machine's
// speed). Run after `make web` with puppeteer-core installed:
//   NODE_PATH=build/web-node/node_modules node bench/web_figures.js [build-web] [commands...]
// The pages are served by tools/serve-web, as a player serves them.
// Prints:
// - Enter to the next frame after 0, 10,000 and 30,000 commands (or the
//   counts given): from the Enter key to the end of the frame that shows the
//   answer, median of 10;
// - a hidden tab: the renderer's busy time per second of wall time, and the
//   game loop's passes per second;
// - load to the first text drawn on two slow network profiles, no cache;
// - each page file's size, raw and gzipped.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const s = require('../tests/web/session.js');

const kPoll = {polling: 10};
const kProfiles = [
  {name: '150 ms, 1.6 Mbit/s', latency: 150, bits: 1.6e6},
  {name: '400 ms, 400 kbit/s', latency: 400, bits: 400e3},
];

function serveWeb(root) {
  // VORLINDAR_SERVE_WEB: another server script to compare with.
  return s.serveWeb(root, process.env.VORLINDAR_SERVE_WEB || undefined);
}

async function open(browser, origin, program, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport || {width: 840, height: 900});
  await page.goto(`${origin}/${program}.html`);
  await page.waitForFunction(() => window.vorlindarPage &&
                                   window.vorlindarPage.state().state === 'running', kPoll);
  return page;
}

// Keys as the page's own listeners get them, wherever the focus is.
async function typeCommands(page, commands) {
  await page.evaluate(async (commands) => {
    const target = () => document.activeElement || document.body;
    const key = (type, k) => target().dispatchEvent(new KeyboardEvent(type, {key: k, bubbles: true, cancelable: true}));
    for (const line of commands) {
      for (const k of line) {
        key('keydown', k);
        key('keyup', k);
      }
      key('keydown', 'Enter');
      key('keyup', 'Enter');
    }
  }, commands);
  await s.settle(page);
}

// Runs commands until `count` have been typed since the start.
async function fillTo(page, typed, count) {
  const batch = 200;
  while (typed < count) {
    const n = Math.min(batch, count - typed);
    const commands = [];
    for (let i = 0; i < n; ++i) commands.push(i % 2 ? 'health' : 'look');
    await typeCommands(page, commands);
    typed += n;
  }
  return typed;
}

async function enterToFrame(page) {
  return page.evaluate(async () => {
    const times = [];
    const target = () => document.activeElement || document.body;
    const key = (type, k) => target().dispatchEvent(new KeyboardEvent(type, {key: k, bubbles: true, cancelable: true}));
    const area = document.querySelector('.edit.multiline .text-area');
    const afterPaint = () => new Promise((resolve) => {
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = resolve;
        channel.port2.postMessage(0);
      });
    });
    for (let n = 0; n < 10; ++n) {
      const line = `health ${n}`;
      for (const k of line) {
        key('keydown', k);
        key('keyup', k);
      }
      await new Promise((r) => setTimeout(r, 100));
      await afterPaint();
      const answered = () => {
        const text = area.textContent, at = text.lastIndexOf(`>${line}`);
        return at >= 0 && text.indexOf('bleeding.', at) > at;
      };
      const t0 = performance.now();
      await new Promise((resolve) => {
        const watch = new MutationObserver(() => {
          if (!answered()) return;
          watch.disconnect();
          resolve();
        });
        watch.observe(area, {childList: true, subtree: true, characterData: true});
        key('keydown', 'Enter');
        key('keyup', 'Enter');
      });
      await afterPaint();
      times.push(performance.now() - t0);
    }
    return times;
  });
}

const median = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];

async function longSession(browser, origin, counts) {
  const page = await open(browser, origin, 'vorlindar');
  await page.bringToFront();
  // VORLINDAR_BENCH_NO_PANE=1: the same without the transcript pane, to tell
  // its share of the frame.
  if (process.env.VORLINDAR_BENCH_NO_PANE) await page.addStyleTag({content: '#transcript { display: none; }'});
  let typed = 0;
  const out = [];
  for (const count of counts) {
    const t = Date.now();
    typed = await fillTo(page, typed, count);
    const filled = (Date.now() - t) / 1000;
    const times = await enterToFrame(page);
    typed += 10;
    const nodes = await page.evaluate(() => document.getElementById('transcript').childNodes.length);
    out.push(`Enter to next frame after ${count} commands: median ${median(times).toFixed(1)} ms, ` +
             `max ${Math.max(...times).toFixed(1)} ms (filled in ${filled.toFixed(0)} s; pane nodes ${nodes})`);
    console.log(out[out.length - 1]);
  }
  await page.close();
  return out;
}

async function hiddenTab(browser, origin) {
  const page = await open(browser, origin, 'vorlindar');
  // Another tab in front hides this one.
  const front = await browser.newPage();
  await front.bringToFront();
  await new Promise((r) => setTimeout(r, 1000));
  const hidden = await page.evaluate(() => document.visibilityState);
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const metric = async () => {
    const m = (await cdp.send('Performance.getMetrics')).metrics;
    return Object.fromEntries(m.map((x) => [x.name, x.value]));
  };
  const a = await metric();
  const pollsA = (await page.evaluate(() => window.vorlindarPage.state())).polls;
  const wall0 = Date.now();
  await new Promise((r) => setTimeout(r, 5000));
  const b = await metric();
  const pollsB = (await page.evaluate(() => window.vorlindarPage.state())).polls;
  const wall = (Date.now() - wall0) / 1000;
  await front.close();
  await page.close();
  return `hidden tab (${hidden}): busy ${(100 * (b.TaskDuration - a.TaskDuration) / wall).toFixed(2)} % of a core, ` +
         `${((pollsB - pollsA) / wall).toFixed(0)} loop passes a second`;
}

async function slowLoads(browser, origin) {
  const out = [];
  for (const p of kProfiles) {
    const times = [];
    for (let i = 0; i < 3; ++i) {
      const page = await browser.newPage();
      await page.setViewport({width: 840, height: 900});
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
      await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: p.latency, downloadThroughput: p.bits / 8, uploadThroughput: p.bits / 8,
      });
      await page.goto(`${origin}/vorlindar.html`, {waitUntil: 'domcontentloaded', timeout: 120000});
      await page.waitForFunction(() => window.vorlindarPage && window.vorlindarPage.stats().banner !== null,
                                 {polling: 10, timeout: 120000});
      times.push(await page.evaluate(() => window.vorlindarPage.stats().banner));
      await page.close();
    }
    out.push(`load to first text at ${p.name}: median ${median(times).toFixed(0)} ms (${times.map((x) => x.toFixed(0)).join(', ')})`);
    console.log(out[out.length - 1]);
  }
  return out;
}

function sizes(root) {
  const html = fs.readFileSync(path.join(root, 'vorlindar.html'), 'latin1');
  // What the page loads: its own links, and the program it names.
  const files = new Set(['vorlindar.html', 'page.js', 'vorlindar.js', 'vorlindar.wasm']);
  for (const m of html.matchAll(/(?:href|src)="([^"#?:]+)"/g)) files.add(m[1]);
  const css = path.join(root, 'page.css');
  if (fs.existsSync(css))
    for (const m of fs.readFileSync(css, 'latin1').matchAll(/url\("?([^")]+)"?\)/g)) files.add(m[1]);
  let raw = 0, gz = 0;
  const lines = [];
  for (const f of files) {
    const file = path.join(root, f);
    if (!fs.existsSync(file)) continue;
    const body = fs.readFileSync(file);
    // WOFF2 and PNG are compressed already and go as they are.
    const g = /\.(woff2|png)$/.test(f) ? body.length : zlib.gzipSync(body, {level: 9}).length;
    raw += body.length;
    gz += g;
    lines.push(`  ${f}: ${body.length} bytes, ${g} gzipped`);
  }
  lines.push(`page files together: ${raw} bytes, ${gz} gzipped (${(gz / 1024).toFixed(1)} KiB)`);
  return lines;
}

async function main() {
  const root = path.resolve(process.argv[2] || s.webBuild());
  const counts = process.argv.slice(3).map(Number);
  const {child, origin} = await serveWeb(root);
  const browser = await s.launch();
  try {
    for (const line of sizes(root)) console.log(line);
    for (const line of await slowLoads(browser, origin)) void line;
    console.log(await hiddenTab(browser, origin));
    await longSession(browser, origin, counts.length ? counts : [0, 10000, 30000]);
  } finally {
    await s.close(browser, null);
    child.kill();
  }
}
main().catch((e) => {
  console.error(e);
  process.exit(1);
});
