// The game's page in the system's headless Chromium, as a phone would open it: a 540x960 touch
// viewport, a tap on Start, the autopilot through the first level, a reload, and the progress read
// back from IndexedDB by the game itself (Level advanced, Coin kept). The console must stay free of
// errors and a screenshot of the level must show it drawn. Prints the budgets it measures: the
// first frame, the frame rate on the autopilot's Level 6 (at the display's rate and uncapped), the
// gzipped download.
//   node web/test/e2e.mjs --root build-web/site --out DIR
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const kViewport = { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const kStartScene = 'SC Start';
// The autopilot clears Level 1 in about 25 s of game time; a busy machine's software renderer may
// draw fewer than the 10 frames a second below which game time runs slow.
const kLevelSeconds = 300;
const kBenchSeconds = 10;

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const failures = [];
let passed = 0;
function check(condition, what) {
  if (condition) passed += 1;
  else failures.push(what);
  console.log(`${condition ? 'ok' : 'FAILED'}: ${what}`);
}

// Uncapped, frames follow one another as fast as they are drawn instead of at the display's 60 a
// second: how far below its budget a frame is, which the capped rate cannot show.
function launch({ uncapped = false } = {}) {
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
    '--autoplay-policy=user-gesture-required'];
  if (uncapped) args.push('--disable-frame-rate-limit', '--disable-gpu-vsync');
  // Chromium's sandbox cannot start as root; everywhere else it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
}

// Console lines of the given page, errors apart.
function watchConsole(page, errors) {
  page.on('console', (message) => {
    const text = message.text();
    if (message.type() === 'error') errors.push(text);
    if (process.env.GRENADIER_E2E_VERBOSE) console.log(`  console.${message.type()}: ${text}`);
  });
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
}

const state = (page) => page.evaluate(() => (typeof Module === 'undefined' ? null : Module.grenadierState || null));

async function waitFor(page, what, seconds, predicate) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await state(page);
    const stopped = await page.evaluate(() => (typeof Module === 'undefined' ? undefined : Module.grenadierExit));
    if (s && predicate(s)) return s;
    if (stopped !== undefined) throw new Error(`the game stopped (exit ${stopped}) waiting for ${what}`);
    if (Date.now() > end) throw new Error(`no ${what} within ${seconds} s (last state ${JSON.stringify(s)})`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// How much the picture varies: distinct colours among a grid of samples, decoded by the page itself.
async function pictureVariety(page, png) {
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const colours = new Set();
    for (let y = 0; y < image.height; y += 8) {
      for (let x = 0; x < image.width; x += 8) {
        const i = (y * image.width + x) * 4;
        colours.add((pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | (pixels[i + 2] >> 3));
      }
    }
    return colours.size;
  }, png.toString('base64'));
}

// Where Start is on the portrait menu: the green button below "Tap to start".
const kStartTap = { x: 0.5, y: 0.69 };

async function tapStart(page) {
  const box = await (await page.$('#canvas')).boundingBox();
  for (let attempt = 0; attempt < 5; attempt += 1) {
    await page.touchscreen.tap(box.x + box.width * kStartTap.x, box.y + box.height * kStartTap.y);
    try {
      return await waitFor(page, 'a level after tapping Start', 5, (s) => s.scene !== kStartScene);
    } catch (error) {
      if (attempt === 4) throw error;
    }
  }
  return null;
}

async function playOneLevel(browser, base, out, budgets) {
  const page = await browser.newPage();
  const errors = [];
  watchConsole(page, errors);
  await page.setViewport(kViewport);
  await page.goto(`${base}/?autopilot=1&seed=1`, { waitUntil: 'load' });
  const menu = await waitFor(page, 'the first frame', 30, (s) => s.frame >= 1);
  budgets.firstFrameMs = Math.round(await page.evaluate(() => Module.grenadierFirstFrameMs));
  check(menu.scene === kStartScene && menu.level === 0 && menu.coin === 0,
    `a fresh profile opens the menu at level 0 with 0 dog tags (${JSON.stringify(menu)})`);
  await waitFor(page, 'the menu settled', 10, (s) => s.frame >= 60);
  writeFileSync(join(out, 'menu.png'), await page.screenshot());
  // Headless Chromium lets sound start unasked; a phone's browser holds it until a gesture, which
  // this stands for: every context suspended, as such a browser leaves them.
  const silent = await page.evaluate(async () => {
    await Promise.all(Module.grenadierAudioContexts().map((c) => c.suspend()));
    return Module.grenadierAudioContexts().map((c) => c.state);
  });

  const level = await tapStart(page);
  check(level.scene !== kStartScene, `a tap on Start opens a level (${level.scene})`);
  const sounding = await page.evaluate(() => Module.grenadierAudioContexts().map((c) => c.state));
  check(silent.length > 0 && silent.every((s) => s === 'suspended') && sounding.every((s) => s === 'running'),
    `sound waits for the first touch (before: ${silent.join(',')}; after: ${sounding.join(',')})`);
  await waitFor(page, 'a few seconds of the level', 60, (s) => s.frame >= level.frame + 150);
  const shot = await page.screenshot();
  writeFileSync(join(out, 'level.png'), shot);
  const variety = await pictureVariety(page, shot);
  check(variety >= 24, `the screenshot shows the level drawn (${variety} distinct colours among its samples)`);

  // Hidden, as when the phone shows another app: the sound stops until the page is shown again.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await new Promise((r) => setTimeout(r, 500));
  const hiddenAudio = await page.evaluate(() => Module.grenadierAudioContexts().map((c) => c.state));
  await setHidden(false);
  await new Promise((r) => setTimeout(r, 500));
  const shownAudio = await page.evaluate(() => Module.grenadierAudioContexts().map((c) => c.state));
  check(hiddenAudio.every((s) => s === 'suspended') && shownAudio.every((s) => s === 'running'),
    `sound stops while the page is hidden (hidden: ${hiddenAudio.join(',')}; shown: ${shownAudio.join(',')})`);

  const done = await waitFor(page, 'the autopilot finishing the level', kLevelSeconds, (s) => s.level >= 1);
  const coin = done.coin;
  // The commit that saved the level asked for its copy to IndexedDB before the state showed it.
  await page.waitForFunction(() => Module.grenadierSaved(), { timeout: 10000 });
  await page.reload({ waitUntil: 'load' });
  const back = await waitFor(page, 'the first frame after the reload', 30, (s) => s.frame >= 1);
  check(back.level === done.level, `the reload reads the level back from IndexedDB (${back.level}, saved ${done.level})`);
  check(back.coin === coin, `the reload keeps the dog tags (${back.coin}, saved ${coin})`);
  check(errors.length === 0, `the console has no errors${errors.length ? `: ${errors.join(' | ')}` : ''}`);
  await page.close();
}

// IndexedDB's copy of the store overwritten with something that is no database, from a page of the
// same origin that runs no game: the next visit sets it aside, says so once, and starts afresh.
async function damagedStore(browser, base) {
  const page = await browser.newPage();
  const errors = [];
  watchConsole(page, errors);
  await page.setViewport(kViewport);
  await page.goto(`${base}/no-game-here`);
  const damaged = await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('FILE_DATA', 'readwrite');
      const files = tx.objectStore('FILE_DATA');
      // The main file and its journal: the journal alone may hold every page a read needs.
      let found = 0;
      for (const key of ['/data/progress.sqlite', '/data/progress.sqlite-wal']) {
        const get = files.get(key);
        get.onsuccess = () => {
          if (!get.result) return;
          found += 1;
          files.put({ ...get.result, timestamp: new Date(), contents: new TextEncoder().encode('not a database '.repeat(600)) }, key);
        };
      }
      tx.oncomplete = () => resolve(found > 0);
      tx.onerror = () => reject(tx.error);
    };
  }));
  check(damaged, 'IndexedDB holds the store the game saved');
  await page.goto(`${base}/?seed=1`, { waitUntil: 'load' });
  const fresh = await waitFor(page, 'the first frame over a damaged store', 30, (s) => s.frame >= 1);
  check(fresh.level === 0 && fresh.coin === 0, `a damaged store gives fresh progress (${JSON.stringify(fresh)})`);
  // The page without a game and its icon are 404s by design; the game's own lines are what count.
  const game = errors.filter((e) => !e.startsWith('Failed to load resource'));
  const report = game.filter((e) => e.includes('progress store:') && e.includes('moved it aside'));
  check(report.length === 1 && game.length === 1,
    `the damaged store is reported once and nothing else fails (${game.join(' | ')})`);
  // The fresh store reaches IndexedDB before the next page opens.
  await page.waitForFunction(() => Module.grenadierSaved(), { timeout: 10000 });
  await page.close();
}

// Frames per second over a stretch of the autopilot's Level 6, after its load.
async function benchLevelSix(browser, base, budgets, key = 'level6Fps') {
  const page = await browser.newPage();
  const errors = [];
  watchConsole(page, errors);
  await page.setViewport(kViewport);
  await page.goto(`${base}/?autopilot=1&seed=1&scene=${encodeURIComponent('SC Level 6')}`, { waitUntil: 'load' });
  await waitFor(page, 'Level 6 running', 30, (s) => s.frame >= 120);
  const t0 = await page.evaluate(() => [performance.now(), Module.grenadierState.frame]);
  await new Promise((r) => setTimeout(r, kBenchSeconds * 1000));
  const t1 = await page.evaluate(() => [performance.now(), Module.grenadierState.frame]);
  budgets[key] = Math.round(((t1[1] - t0[1]) / (t1[0] - t0[0])) * 1000 * 10) / 10;
  if (key === 'level6Fps') budgets.level6FrameMs = Math.round((await state(page)).frameMs * 10) / 10;
  check(errors.length === 0, `Level 6 runs without console errors${errors.length ? `: ${errors.join(' | ')}` : ''}`);
  await page.close();
}

function downloadSize(root, budgets) {
  let gzipped = 0;
  for (const name of readdirSync(root)) gzipped += gzipSync(readFileSync(join(root, name)), { level: 9 }).length;
  budgets.gzippedBytes = gzipped;
  check(gzipped <= 2 * 1024 * 1024, `the page downloads at most 2 MB gzipped (${(gzipped / 1048576).toFixed(2)} MB)`);
}

const root = option('--root', 'build-web/site');
const out = option('--out', 'build-web/e2e');
mkdirSync(out, { recursive: true });
const server = await serve(root);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await launch();
const budgets = {};
try {
  downloadSize(root, budgets);
  await playOneLevel(browser, base, out, budgets);
  await damagedStore(browser, base);
  if (!process.argv.includes('--no-bench')) {
    await benchLevelSix(browser, base, budgets);
    const uncapped = await launch({ uncapped: true });
    try {
      await benchLevelSix(uncapped, base, budgets, 'level6UncappedFps');
    } finally {
      await uncapped.close();
    }
  }
} catch (error) {
  check(false, error.message);
} finally {
  await browser.close();
  server.close();
}
console.log(`budgets: first frame ${budgets.firstFrameMs} ms, Level 6 at ${budgets.level6Fps} fps ` +
  `(uncapped ${budgets.level6UncappedFps} fps; the game's own ${budgets.level6FrameMs} ms a frame), ` +
  `${budgets.gzippedBytes} bytes gzipped`);
console.log(`${passed} passed, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
