// What the browser tests share: a static server of the build folder on
// 127.0.0.1, headless Chromium (the system's, never a downloaded one) driven
// by puppeteer-core, both started for each suite by useBrowser(), a game's
// page opened until it runs, and the page's fixed points (the transcript,
// the state).
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

// Waits look again every few milliseconds (not at animation frames, which a
// page in the background does not get).
const kPoll = {polling: 10};

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.txt': 'text/plain',
};

// The folder of the pages: VORLINDAR_WEB_BUILD, else build-web of the checkout.
function webBuild() {
  return process.env.VORLINDAR_WEB_BUILD || path.resolve(__dirname, '../../build-web');
}

function dataDir() {
  return process.env.VORLINDAR_TEST_DATA || path.resolve(__dirname, '../data');
}

// Serves `root` on 127.0.0.1 at a free port; only files directly in it.
function serve(root) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname).slice(1);
    const file = path.join(root, path.basename(name));
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'});
      res.end(body);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// The system's Chromium: CHROMIUM (a path), else the first of the usual
// names on PATH.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) {
        // not here
      }
    }
  }
  return null;
}

async function launch() {
  const executablePath = chromiumPath();
  if (!executablePath) throw new Error('no chromium on PATH (or CHROMIUM)');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlindar-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${userDataDir}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath, args, headless: true, userDataDir});
  browser.vorlindarProfile = userDataDir;
  return browser;
}

async function close(browser, server) {
  if (browser) {
    await browser.close();
    fs.rmSync(browser.vorlindarProfile, {recursive: true, force: true});
  }
  if (server) await new Promise((resolve) => server.close(resolve));
}

// A typed session is compared byte for byte with the console's, which no
// goblin interrupts (the first can come 5 seconds into the game): its page's
// clock, which the game's counter reads, is held still from the start, however
// long a busy machine takes to type the session. Call before the page loads.
async function holdClock(page) {
  await page.evaluateOnNewDocument(() => {
    const still = performance.now();
    performance.now = () => still;
  });
}

function origin(server) {
  return `http://127.0.0.1:${server.address().port}`;
}

// The served page of `program` ("vorlindar", "vorlindar-early", ...).
function pageUrl(server, program) {
  return `${origin(server)}/${program}.html`;
}

// A new tab whose uncaught errors are kept in page.vorlindarErrors.
async function newPage(browser) {
  const page = await browser.newPage();
  page.vorlindarErrors = [];
  page.on('pageerror', (err) => page.vorlindarErrors.push(String(err)));
  return page;
}

// One page of `program`, started and running; clipboard access granted to
// its origin. `how.stillClock`: the page's clock held still (holdClock);
// `how.viewport`: other than a desktop window of 840 by 900.
async function openGame(browser, server, program, how = {}) {
  const context = browser.defaultBrowserContext();
  await context.overridePermissions(origin(server),
                                    ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const page = await newPage(browser);
  if (how.stillClock) await holdClock(page);
  await page.setViewport(how.viewport || {width: 840, height: 900});
  await page.goto(pageUrl(server, program));
  await page.waitForFunction(() => window.vorlindarPage &&
                                   window.vorlindarPage.state().state === 'running', kPoll);
  return page;
}

// The browser and the page server of the describe block that calls this:
// started before its first test, closed after its last. Its open(program,
// how) is openGame's; withGame(program, [how,] body) runs body(page) on a
// game's page and closes the page however the body ends.
function useBrowser() {
  const {after, before} = require('node:test');  // the benchmarks load this file outside node --test
  const env = {browser: null, server: null};
  before(async () => {
    env.server = await serve(webBuild());
    env.browser = await launch();
  });
  after(async () => close(env.browser, env.server));
  env.url = (program) => pageUrl(env.server, program);
  env.newPage = () => newPage(env.browser);
  env.open = (program, how) => openGame(env.browser, env.server, program, how);
  env.withGame = async (program, how, body) => {
    if (typeof how === 'function') [how, body] = [{}, how];
    const page = await env.open(program, how);
    try {
      await body(page);
    } finally {
      await page.close();
    }
  };
  return env;
}

async function gameState(page) {
  return page.evaluate(() => window.vorlindarPage.state());
}

// Waits until the page has handed every event to the game and the game has
// gone back to waiting (two more empty-queue polls).
async function settle(page) {
  await page.waitForFunction(() => {
    const s = window.vorlindarPage.state();
    return s.state !== 'running' || s.pending === 0;
  }, kPoll);
  const polls = (await gameState(page)).polls;
  await page.waitForFunction((p) => {
    const s = window.vorlindarPage.state();
    return s.state !== 'running' || (s.pending === 0 && s.polls >= p + 2);
  }, kPoll, polls);
}

// The whole transcript (the pane shows only its tail).
async function transcriptText(page) {
  return page.evaluate(() => window.vorlindarTranscript());
}

async function transcriptBytes(page) {
  return Buffer.from(await page.evaluate(() => Array.from(window.vorlindarPage.transcriptBytes())));
}

async function errorsText(page) {
  return page.$eval('#errors', (el) => el.textContent);
}

// Types bytes as the keyboard would: a line feed is Enter.
async function typeBytes(page, bytes) {
  for (const b of bytes) {
    if (b === 0x0a) {
      await page.keyboard.press('Enter');
    } else if (b !== 0x0d) {
      await page.keyboard.press(String.fromCharCode(b));
    }
  }
}

// Ends a session still running as the player would: Escape, or the close
// button of the window's caption. Returns once the game waits for Enter.
async function endSession(page, how) {
  await settle(page);
  if ((await gameState(page)).state === 'running') {
    if (how === 'escape')
      await page.keyboard.press('Escape');
    else
      await page.click('#close-window');
  }
  await page.waitForFunction(() => window.vorlindarPage.state().state === 'waiting', kPoll);
}

// Answers the closing "Press Enter to quit..." and waits for the end.
async function pressEnterToQuit(page) {
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.vorlindarPage.state().state === 'ended', kPoll);
}

module.exports = {
  holdClock, endSession, pressEnterToQuit, useBrowser, newPage, pageUrl,
  webBuild, dataDir, serve, launch, close, openGame, gameState, settle, transcriptText,
  transcriptBytes, errorsText, typeBytes, chromiumPath,
};
