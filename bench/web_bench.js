// Figures of the page (a benchmark, not a test: nothing here fails on a
// machine's speed). Run after `make web` with puppeteer-core installed:
//   NODE_PATH=build/web-node/node_modules node bench/web_bench.js [build-web]
// Prints: load to the banner drawn, Enter to the answer drawn with a full
// 256 KiB history (in the page's elements, and on the screen at the next
// frame), idle passes per second, and the pages' file sizes.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const s = require('../tests/web/session.js');

async function main() {
  const root = path.resolve(process.argv[2] || s.webBuild());
  process.env.VORLINDAR_WEB_BUILD = root;
  const server = await s.serve(root);
  const browser = await s.launch();
  try {
    const loads = [];
    for (let i = 0; i < 5; ++i) {
      const page = await s.openGame(browser, server, 'vorlindar');
      await page.waitForFunction(() => window.vorlindarPage.stats().banner !== null, {polling: 10});
      loads.push(await page.evaluate(() => window.vorlindarPage.stats().banner));
      await page.close();
    }
    const page = await s.openGame(browser, server, 'vorlindar');
    const idle = await page.evaluate(async () => {
      const a = window.vorlindarPage.state().polls;
      await new Promise((r) => setTimeout(r, 2000));
      return (window.vorlindarPage.state().polls - a) / 2;
    });
    // Fill the history: the output box holds at most 256 KiB.
    await page.evaluate(async () => {
      const key = (k) => {
        document.dispatchEvent(new KeyboardEvent('keydown', {key: k, bubbles: true}));
        document.dispatchEvent(new KeyboardEvent('keyup', {key: k, bubbles: true}));
      };
      while (window.vorlindarTranscript().length < 270000) {
        for (let i = 0; i < 20; ++i) for (const k of ['l', 'o', 'o', 'k', 'Enter']) key(k);
        await new Promise((r) => setTimeout(r, 20));
      }
    });
    await s.settle(page);
    // Enter to the answer: in the page's elements (a mutation observer sees
    // the rows once the game hands the turn back) and on the screen (the
    // next frame after that). Each line is told apart by a number after the
    // verb, which the health command leaves alone, since identical answers
    // would leave the rows as they were.
    const answers = await page.evaluate(async () => {
      const times = [];
      const key = (k) => document.dispatchEvent(new KeyboardEvent('keydown', {key: k, bubbles: true}));
      const area = document.querySelector('.edit.multiline .text-area');
      for (let n = 0; n < 10; ++n) {
        const line = `health ${n}`;
        for (const k of line) key(k === ' ' ? ' ' : k);
        await new Promise((r) => setTimeout(r, 50));
        const answered = () => {
          const text = area.textContent, at = text.lastIndexOf(`>${line}`);
          return at >= 0 && text.indexOf('bleeding.', at) > at;
        };
        const t0 = performance.now();
        const inPage = await new Promise((resolve) => {
          const watch = new MutationObserver(() => {
            if (!answered()) return;
            watch.disconnect();
            resolve(performance.now() - t0);
          });
          watch.observe(area, {childList: true, subtree: true, characterData: true});
          key('Enter');
        });
        await new Promise((r) => requestAnimationFrame(r));
        times.push({inPage, onScreen: performance.now() - t0});
      }
      return times;
    });
    const size = (f) => fs.statSync(path.join(root, f)).size;
    const files = ['vorlindar.html', 'vorlindar.js', 'vorlindar.wasm', 'page.js', 'page.css',
                   'LiberationMono-Regular.woff2'];
    const median = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];
    console.log(`load to banner drawn: median ${median(loads).toFixed(1)} ms (${loads.map((x) => x.toFixed(0)).join(', ')})`);
    const inPage = answers.map((a) => a.inPage), onScreen = answers.map((a) => a.onScreen);
    console.log(`Enter to answer (256 KiB history): in the page median ${median(inPage).toFixed(1)} ms, max ${Math.max(...inPage).toFixed(1)} ms; on the screen (next frame) median ${median(onScreen).toFixed(1)} ms, max ${Math.max(...onScreen).toFixed(1)} ms`);
    console.log(`idle passes per second: ${idle.toFixed(0)}`);
    let total = 0;
    for (const f of files) {
      total += size(f);
      console.log(`  ${f}: ${size(f)} bytes`);
    }
    console.log(`page files together: ${total} bytes (without the font: ${total - size('LiberationMono-Regular.woff2')})`);
  } finally {
    await s.close(browser, server);
  }
}
main().catch((e) => {
  console.error(e);
  process.exit(1);
});
