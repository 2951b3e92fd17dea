// Browser test of the web build: headless Chromium (Debian's, found on PATH or in SPANWISE_CHROMIUM)
// loads the page from our local server, waits for the main menu, solves a level with the mouse at
// the islands' positions, reloads, and checks that the level is still solved and that the console
// stayed free of errors. Every wait is on one of the game's own signals, never on a fixed sleep.
//   node web/browser-test.mjs [--root build-web/dist] [--out build-web/test]
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const root = path.resolve(opt('--root', 'build-web/dist'));
const out = path.resolve(opt('--out', 'build-web/test'));
fs.mkdirSync(out, { recursive: true });

function findChromium() {
  if (process.env.SPANWISE_CHROMIUM) return process.env.SPANWISE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium, or set SPANWISE_CHROMIUM)');
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

const server = await serve(root, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({
  executablePath: findChromium(),
  // No background traffic: this machine's network is closed, and a test must not depend on it.
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
         '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
const PACK = 0, LEVEL = 0;
try {
  const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => {
    const text = m.text();
    // The log's own warning and error lines count as much as the browser's.
    if (m.type() === 'error' || /^[WE]\//.test(text)) problems.push(`${m.type()}: ${text}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`${r.status()} for ${r.url()}`); });

  const started = Date.now();
  await page.goto(base);
  await page.waitForFunction(() => window.spanwise.ready && window.spanwise.mode() === 1, null, { timeout: 60000 });
  const menuMs = Date.now() - started;
  await page.screenshot({ path: path.join(out, 'main-menu.png') });
  check(true, `main menu shown ${menuMs} ms after navigation`);
  check(await page.evaluate(([p, l]) => window.spanwise.levelState(p, l), [PACK, LEVEL]) === 0,
        'the level starts unsolved on a fresh profile');

  // A level opened the way the desktop's --level opens it, then solved with the mouse.
  await page.goto(`${base}?level=${PACK}:${LEVEL}`);
  await page.waitForFunction(() => window.spanwise.ready && window.spanwise.mode() === 2 &&
                             window.spanwise.solution().length > 0, null, { timeout: 60000 });
  const solution = await page.evaluate(() => window.spanwise.solution());
  check(solution.length > 0, `level ${PACK}:${LEVEL} has ${solution.length} bridges to build`);
  await page.screenshot({ path: path.join(out, 'level.png') });
  for (const [x1, y1, x2, y2, count] of solution) {
    for (let k = 0; k < count; ++k) {
      const before = await page.evaluate(() => window.spanwise.board());
      const a = await page.evaluate(([x, y]) => window.spanwise.cellCentre(x, y), [x1, y1]);
      const b = await page.evaluate(([x, y]) => window.spanwise.cellCentre(x, y), [x2, y2]);
      await page.mouse.move(a.x, a.y);
      await page.mouse.down();
      for (let s = 1; s <= 4; ++s) await page.mouse.move(a.x + (b.x - a.x) * s / 4, a.y + (b.y - a.y) * s / 4);
      await page.mouse.up();
      await page.waitForFunction((b) => window.spanwise.board() !== b, before, { timeout: 10000 });
    }
  }
  await page.waitForFunction(([p, l]) => window.spanwise.levelState(p, l) === 2, [PACK, LEVEL], { timeout: 20000 });
  await page.waitForFunction(() => window.spanwise.synced() > 0, null, { timeout: 20000 });
  // A few of the page's own frames, so the end of the level has begun to show.
  await page.evaluate(() => new Promise((done) => {
    let n = 0;
    const step = () => (++n >= 30 ? done() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }));
  await page.screenshot({ path: path.join(out, 'level-solved.png') });
  check(true, 'the level is recorded solved without a hint and written to IndexedDB');

  await page.goto(base);
  await page.waitForFunction(() => window.spanwise.ready && window.spanwise.mode() === 1, null, { timeout: 60000 });
  check(await page.evaluate(([p, l]) => window.spanwise.levelState(p, l), [PACK, LEVEL]) === 2,
        'after a reload the level is still solved');
  check(problems.length === 0, `the console holds no errors${problems.length ? ':\n  ' + problems.join('\n  ') : ''}`);
} catch (e) {
  console.log(`FAIL ${e.stack || e}`);
  failures++;
} finally {
  await browser.close();
  server.close();
}
console.log(failures ? `browser test: ${failures} failed` : 'browser test: all passed');
process.exit(failures ? 1 : 0);
