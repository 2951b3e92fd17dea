// Browser test of the web build: headless Chromium (Debian's, found on PATH or in SPANWISE_CHROMIUM)
// loads the page from our local server, waits for the main menu, solves a level with the mouse at
// the islands' positions, looks at the completion box and goes on with its Next button, reloads,
// and checks that the level is still solved, goes offline and plays from the page's offline copy,
// sees a new build take over only at the next visit, and checks that the console stayed free of errors. Every wait
// is on one of the game's own signals (its frame count among them), never on a fixed sleep.
//   node web/browser-test.mjs [--root build-web/dist] [--out build-web/test]
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import zlib from 'node:zlib';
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

// Distinct colours in a screenshot (8-bit RGB or RGBA PNG, as Chromium writes them): a canvas that
// lost its picture shows the page's one background colour.
function distinctColours(png) {
  let pos = 8, width = 0, height = 0, type = 0;
  const data = [];
  while (pos < png.length) {
    const len = png.readUInt32BE(pos), kind = png.toString('ascii', pos + 4, pos + 8);
    const body = png.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0) throw new Error('unexpected PNG format');
    } else if (kind === 'IDAT') data.push(body);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const prev = Buffer.alloc(stride), row = Buffer.alloc(stride);
  const colours = new Set();
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? row[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = line[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = v & 255;
    }
    for (let x = 0; x < width; x += 2) colours.add((row[x * bpp] << 16) | (row[x * bpp + 1] << 8) | row[x * bpp + 2]);
    row.copy(prev);
  }
  return colours.size;
}

// Builds every bridge of a solution with one drag each (`drag(from, to)` in page pixels); each drag
// must add exactly one bridge (two island counts), so an input seen twice is caught.
async function solve(page, solution, drag) {
  const total = () => page.evaluate(() => window.spanwise.board().split(',').filter(Boolean).map(Number)
                                      .reduce((x, y) => x + y, 0));
  let wrong = 0;
  for (const [x1, y1, x2, y2, count] of solution) {
    for (let k = 0; k < count; ++k) {
      const before = await page.evaluate(() => window.spanwise.board());
      const sum = await total();
      const a = await page.evaluate(([x, y]) => window.spanwise.cellCentre(x, y), [x1, y1]);
      const b = await page.evaluate(([x, y]) => window.spanwise.cellCentre(x, y), [x2, y2]);
      await drag(a, b);
      await page.waitForFunction((b) => window.spanwise.board() !== b, before, { timeout: 10000 });
      const frame = await page.evaluate(() => window.spanwise.frames());
      await page.waitForFunction((n) => window.spanwise.frames() >= n, frame + 5, { timeout: 10000 });
      if ((await total()) !== sum + 2) wrong++;
    }
  }
  check(wrong === 0, `every drag built one bridge (${wrong} did not)`);
}

// A player's drag with the mouse, from `a` to `b` in page pixels.
const mouseDrag = (page) => async (a, b) => {
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  for (let s = 1; s <= 4; ++s) await page.mouse.move(a.x + (b.x - a.x) * s / 4, a.y + (b.y - a.y) * s / 4);
  await page.mouse.up();
};

// True once `fn` holds in the page, false after `ms` (a check then fails with its own message).
async function waitFor(page, fn, ms = 10000) {
  return page.waitForFunction(fn, null, { timeout: ms }).then(() => true, () => false);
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
  console.log(`     main menu shown ${menuMs} ms after navigation`);
  // A screen at rest draws from what is already on the GPU: nothing goes up again frame after frame.
  const framesAfter = (n) => page.waitForFunction((n) => window.spanwise.frames() >= n, n, { timeout: 30000 });
  // The menu's entrance plays out; once it rests the page draws nothing until something changes.
  // Settled: 30 turns of the loop without a frame drawn (a screen that never settles fails here).
  const settled = Date.now() + 20000;
  for (;;) {
    const drawn = await page.evaluate(() => window.spanwise.drawnFrames());
    await framesAfter(await page.evaluate(() => window.spanwise.frames()) + 30);
    if (await page.evaluate(() => window.spanwise.drawnFrames()) === drawn) break;
    if (Date.now() > settled) throw new Error('the main menu never stops drawing');
  }
  const resting = await page.evaluate(() => [window.spanwise.frames(), window.spanwise.textureUploads(),
                                            window.spanwise.drawnFrames()]);
  await framesAfter(resting[0] + 60);
  const later = await page.evaluate(() => [window.spanwise.textureUploads(), window.spanwise.drawnFrames()]);
  check(later[0] === resting[1], `60 turns of the resting menu upload no texture (${later[0] - resting[1]} uploads)`);
  check(later[1] === resting[2], `60 turns of the resting menu draw no frame (${later[1] - resting[2]} drawn)`);
  check(distinctColours(await page.screenshot({ path: path.join(out, 'main-menu.png') })) > 50,
        'the main menu is drawn once its entrance has played');
  check(await page.evaluate(([p, l]) => window.spanwise.levelState(p, l), [PACK, LEVEL]) === 0,
        'the level starts unsolved on a fresh profile');

  // A level opened the way the desktop's --level opens it, then solved with the mouse.
  await page.goto(`${base}?level=${PACK}:${LEVEL}`);
  await page.waitForFunction(() => window.spanwise.ready && window.spanwise.mode() === 2 &&
                             window.spanwise.solution().length > 0, null, { timeout: 60000 });
  const solution = await page.evaluate(() => window.spanwise.solution());
  check(solution.length > 0, `level ${PACK}:${LEVEL} has ${solution.length} bridges to build`);
  check(distinctColours(await page.screenshot({ path: path.join(out, 'level.png') })) > 50, 'the level is drawn');
  // The main thread's busy time per frame while the level rests, as Chromium counts it.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const f0 = await page.evaluate(() => window.spanwise.frames()), t0 = await busy();
  await framesAfter(f0 + 120);
  const f1 = await page.evaluate(() => window.spanwise.frames()), t1 = await busy();
  console.log(`     main thread busy ${((t1 - t0) * 1000 / (f1 - f0)).toFixed(2)} ms per turn of the loop over ${f1 - f0} turns of the level`);
  // Sounds go through our audio worklet. A player's browser holds its context suspended until the
  // first gesture (here the first drag); the automated one lets it start, so the test holds it as
  // the autoplay rule would. The bridge that drag lays plays a sound, the first of the level.
  const audioPath = await page.evaluate(() => window.spanwise.audioPath());
  check(audioPath === 'worklet', `sounds play through the audio worklet (the page says '${audioPath}')`);
  if (audioPath === 'worklet') await page.evaluate(() => Module.spanwiseAudio.context.suspend());
  const audioBefore = await page.evaluate(() => [window.spanwise.audioState(), window.spanwise.audioStats()]);
  check(audioBefore[0] === 'suspended' && audioBefore[1] !== null && audioBefore[1].audible === 0,
        `before the first gesture the audio context waits and plays nothing (context ${audioBefore[0]})`);
  let audioRunning = null;
  const drag = mouseDrag(page);
  await solve(page, solution, async (a, b) => {
    await drag(a, b);
    if (audioRunning) return;
    const running = await waitFor(page, () => window.spanwise.audioState() === 'running' &&
                                  window.spanwise.audioStats().running && window.spanwise.audioStats().played > 0);
    check(running, 'the audio worklet runs after the first click');
    audioRunning = await page.evaluate(() => window.spanwise.audioStats());
    const heard = await waitFor(page, () => window.spanwise.audioStats().audible > 0);
    const stats = await page.evaluate(() => window.spanwise.audioStats());
    check(heard, `the bridge's sound comes out of the worklet as non-silent samples (${stats.audible} of them)`);
    const ended = await waitFor(page, () => window.spanwise.soundsPlaying() === 0);
    check(ended, 'the bridge\'s sound ends by itself and the game is told so');
  });
  const audioAfter = await page.evaluate(() => window.spanwise.audioStats());
  // Hidden, the page's audio thread rests; shown again, it plays on without a gesture.
  const showPage = (state) => page.evaluate((state) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
  await showPage('hidden');
  const rested = await waitFor(page, () => window.spanwise.audioState() === 'suspended');
  await showPage('visible');
  const backOn = await waitFor(page, () => window.spanwise.audioState() === 'running');
  check(rested && backOn, 'the audio context rests while the page is hidden and runs again when it shows');
  console.log(`     audio: ${audioAfter.rate} Hz, ${(audioAfter.queued * 1000 / audioAfter.rate).toFixed(1)} ms queued in ` +
              `the ring and ${(audioAfter.outputLatency * 1000).toFixed(1)} ms in the browser after it, ${audioAfter.underruns - audioRunning.underruns} of ` +
              `${audioAfter.played - audioRunning.played} frames short while the level was played`);
  await page.waitForFunction(([p, l]) => window.spanwise.levelState(p, l) === 2, [PACK, LEVEL], { timeout: 20000 });
  // Both waits throw (a failure) on their timeout: the level is recorded solved without a hint and
  // written to IndexedDB.
  await page.waitForFunction(() => window.spanwise.synced() > 0, null, { timeout: 20000 });
  // The completion box rises and rests; its first button goes on to the next level.
  await page.waitForFunction(() => window.spanwise.boxButton(0) !== null, null, { timeout: 20000 });
  check(distinctColours(await page.screenshot({ path: path.join(out, 'level-solved.png') })) > 50,
        'the completed level and its box are drawn');
  const next = await page.evaluate(() => window.spanwise.boxButton(0));
  await page.mouse.click(next.x, next.y);
  await page.waitForFunction(([p, l]) => {
    const at = window.spanwise.level();
    return at !== null && at[0] === p && at[1] === l + 1 && window.spanwise.solution().length > 0 &&
        window.spanwise.boxButton(0) === null;
  }, [PACK, LEVEL], { timeout: 20000 });
  await framesAfter(await page.evaluate(() => window.spanwise.frames()) + 30);  // the box slides away
  check(distinctColours(await page.screenshot({ path: path.join(out, 'next-level.png') })) > 50,
        `Next opens level ${PACK}:${LEVEL + 1}, drawn`);

  await page.goto(base);
  await page.waitForFunction(() => window.spanwise.ready && window.spanwise.mode() === 1, null, { timeout: 60000 });
  check(await page.evaluate(([p, l]) => window.spanwise.levelState(p, l), [PACK, LEVEL]) === 2,
        'after a reload the level is still solved');

  // Offline: the first visit cached this build (sw.js); with the network gone the page loads, keeps
  // its progress and plays a level.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
  check(await page.evaluate(async () => (await navigator.serviceWorker.ready).active.state === 'activated'),
        'the offline worker is active after the first visit');
  await context.setOffline(true);
  await page.goto(`${base}?level=${PACK}:${LEVEL + 1}`);
  await page.waitForFunction(() => window.spanwise.ready && window.spanwise.mode() === 2 &&
                             window.spanwise.solution().length > 0, null, { timeout: 60000 });
  check(await page.evaluate(([p, l]) => window.spanwise.levelState(p, l), [PACK, LEVEL]) === 2,
        'offline, the page loads and the solved level is still solved');
  await solve(page, await page.evaluate(() => window.spanwise.solution()), mouseDrag(page));
  await page.waitForFunction(([p, l]) => window.spanwise.levelState(p, l) === 2, [PACK, LEVEL + 1], { timeout: 20000 });
  check(true, `offline, level ${PACK}:${LEVEL + 1} is played to the end`);
  await context.setOffline(false);

  // A phone: touch only, two device pixels per CSS pixel, a fresh profile.
  const phone = await browser.newContext({ viewport: { width: 400, height: 720 }, hasTouch: true, isMobile: true,
                                           deviceScaleFactor: 2 });
  const touchPage = await phone.newPage();
  touchPage.on('console', (m) => {
    if (m.type() === 'error' || /^[WE]\//.test(m.text())) problems.push(`phone ${m.type()}: ${m.text()}`);
  });
  touchPage.on('pageerror', (e) => problems.push(`phone page error: ${e.message}`));
  await touchPage.goto(`${base}?level=${PACK}:${LEVEL + 2}`);
  await touchPage.waitForFunction(() => window.spanwise.ready && window.spanwise.mode() === 2 &&
                                  window.spanwise.solution().length > 0, null, { timeout: 60000 });
  const touch = await phone.newCDPSession(touchPage);
  const finger = (type, p) => touch.send('Input.dispatchTouchEvent', { type, touchPoints: p ? [{ x: p.x, y: p.y }] : [] });
  await solve(touchPage, await touchPage.evaluate(() => window.spanwise.solution()), async (a, b) => {
    await finger('touchStart', a);
    for (let s = 1; s <= 4; ++s) await finger('touchMove', { x: a.x + (b.x - a.x) * s / 4, y: a.y + (b.y - a.y) * s / 4 });
    await finger('touchEnd', null);
  });
  await touchPage.waitForFunction(([p, l]) => window.spanwise.levelState(p, l) === 2, [PACK, LEVEL + 2],
                                  { timeout: 20000 });
  await touchPage.waitForFunction(() => window.spanwise.boxButton(0) !== null, null, { timeout: 20000 });
  check(distinctColours(await touchPage.screenshot({ path: path.join(out, 'phone-solved.png') })) > 50,
        `level ${PACK}:${LEVEL + 2} solved by touch on a phone-sized page at two device pixels per pixel`);
  check(await touchPage.evaluate(() => window.spanwise.audioState()) === 'running' &&
        (await touchPage.evaluate(() => window.spanwise.audioStats())).audible > 0,
        'on the phone the first touch starts the sound too');

  // A browser without AudioWorklet: sounds go through SDL's script processor, and the game plays on.
  const older = await browser.newContext({ viewport: { width: 450, height: 800 } });
  await older.addInitScript(() => { delete window.AudioWorkletNode; });
  const olderPage = await older.newPage();
  olderPage.on('console', (m) => {
    if (m.type() === 'error' || /^[WE]\//.test(m.text())) problems.push(`no-worklet ${m.type()}: ${m.text()}`);
  });
  olderPage.on('pageerror', (e) => problems.push(`no-worklet page error: ${e.message}`));
  await olderPage.goto(`${base}?level=${PACK}:${LEVEL}`);
  await olderPage.waitForFunction(() => window.spanwise.ready && window.spanwise.mode() === 2 &&
                                  window.spanwise.solution().length > 0, null, { timeout: 60000 });
  const [first] = await olderPage.evaluate(() => window.spanwise.solution());
  await solve(olderPage, [first], mouseDrag(olderPage));
  const olderPath = await olderPage.evaluate(() => window.spanwise.audioPath());
  check(olderPath === 'mixer', `without AudioWorklet sounds go through SDL's mixer (the page says '${olderPath}')`);
  await older.close();

  // A worklet module that does not load: a warning, and sounds still end when they should (the
  // mixing thread then drains the ring itself).
  const broken = await browser.newContext({ viewport: { width: 450, height: 800 } });
  await broken.addInitScript(() => {
    AudioWorklet.prototype.addModule = () => Promise.reject(new Error('the module is blocked'));
  });
  const brokenPage = await broken.newPage();
  const workletWarnings = [];
  brokenPage.on('console', (m) => {
    if (m.text().includes('the audio worklet did not start')) workletWarnings.push(m.text());
    else if (/^[WE]\//.test(m.text())) problems.push(`broken worklet ${m.type()}: ${m.text()}`);
  });
  brokenPage.on('pageerror', (e) => problems.push(`broken worklet page error: ${e.message}`));
  await brokenPage.goto(`${base}?level=${PACK}:${LEVEL}`);
  await brokenPage.waitForFunction(() => window.spanwise.ready && window.spanwise.mode() === 2 &&
                                   window.spanwise.solution().length > 0, null, { timeout: 60000 });
  await solve(brokenPage, [(await brokenPage.evaluate(() => window.spanwise.solution()))[0]], mouseDrag(brokenPage));
  const brokenEnded = await waitFor(brokenPage, () => window.spanwise.soundsPlaying() === 0);
  check(workletWarnings.length === 1 && brokenEnded,
        `a worklet that does not load is a warning (${workletWarnings.length}) and sounds still end`);
  await broken.close();

  // A new build takes over at the next visit, never under a page in play: a copy of the page whose
  // worker and page change while it is open.
  const copy = path.join(out, 'update-site');
  fs.rmSync(copy, { recursive: true, force: true });
  fs.cpSync(root, copy, { recursive: true });
  const copyServer = await serve(copy, 0);
  try {
    const site = `http://127.0.0.1:${copyServer.address().port}/`;
    const visitor = await browser.newContext({ viewport: { width: 450, height: 800 } });
    const first = await visitor.newPage();
    await first.goto(site);
    await first.waitForFunction(() => window.spanwise.ready && navigator.serviceWorker.controller !== null,
                                null, { timeout: 60000 });
    const html = fs.readFileSync(path.join(copy, 'index.html'), 'utf8');
    // The game sets the document's title itself (the window title), so the build is told by a mark of its own.
    fs.writeFileSync(path.join(copy, 'index.html'), html.replace('<head>', '<head>\n<meta name="spanwise-build" content="next">'));
    const sw = fs.readFileSync(path.join(copy, 'sw.js'), 'utf8');
    fs.writeFileSync(path.join(copy, 'sw.js'), sw.replace(/const VERSION = '([^']*)'/, "const VERSION = '$1-next'"));
    await first.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await first.waitForFunction(async () => (await navigator.serviceWorker.getRegistration()).waiting !== null,
                                null, { timeout: 30000 });
    await first.reload();
    await first.waitForFunction(() => window.spanwise.ready, null, { timeout: 60000 });
    const build = (p) => p.evaluate(() => document.querySelector('meta[name="spanwise-build"]')?.content ?? 'first');
    check(await build(first) === 'first', 'an update waits while the page is open (a reload keeps the running build)');
    await first.close();
    // With its last page gone the new worker takes over; the browser does that in its own time.
    const deadline = Date.now() + 30000;
    let activated = false;
    while (!activated && Date.now() < deadline) {
      for (const worker of visitor.serviceWorkers()) {
        activated ||= await worker.evaluate(() => VERSION.endsWith('-next') && self.registration.waiting === null &&
                                            self.registration.active !== null).catch(() => false);
      }
      if (!activated) await new Promise((r) => setTimeout(r, 100));
    }
    check(activated, 'the new build\'s worker takes over once no page of the old one is open');
    const second = await visitor.newPage();
    await second.goto(site);
    await second.waitForFunction(() => window.spanwise.ready, null, { timeout: 60000 });
    check(await build(second) === 'next', 'the next visit runs the new build');
    await visitor.close();
  } finally {
    copyServer.close();
  }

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
