// The page's server as someone else on the machine would probe it: every request answered, the server
// never stopped, nothing outside the served folder, and the big files compressed and revalidated.
// Run with `node --test web/serve.test.mjs` (a ctest does).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
let dir;
let outside;
let server;
let port;
const wasm = Buffer.alloc(200000, 'spanwise wasm ');

function request(pathname, { method = 'GET', headers = {}, port: p = port } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: p, path: pathname, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.end();
  });
}

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'spanwise-serve-'));
  outside = fs.mkdtempSync(path.join(os.tmpdir(), 'spanwise-outside-'));
  fs.chmodSync(dir, 0o755);
  fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html><title>Spanwise</title>');
  fs.writeFileSync(path.join(dir, 'spanwise.wasm'), wasm);
  fs.writeFileSync(path.join(dir, 'logo.png'), Buffer.from('89504e470d0a1a0a', 'hex'));
  fs.mkdirSync(path.join(dir, 'sub'));
  fs.writeFileSync(path.join(outside, 'secret.txt'), 'not for the page');
  fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(dir, 'secret.txt'));
  fs.symlinkSync(outside, path.join(dir, 'out'));
  fs.symlinkSync(path.join(dir, 'index.html'), path.join(dir, 'alias.html'));
  assert.equal(spawnSync('mkfifo', [path.join(dir, 'pipe.js')]).status, 0);
  server = await serve(dir, 0);
  port = server.address().port;
});

after(() => {
  server?.close();
  fs.rmSync(dir, { recursive: true, force: true });
  fs.rmSync(outside, { recursive: true, force: true });
});

test('serves the page with the isolation and nosniff headers', async () => {
  const r = await request('/');
  assert.equal(r.status, 200);
  assert.match(r.body.toString(), /Spanwise/);
  assert.equal(r.headers['cross-origin-opener-policy'], 'same-origin');
  assert.equal(r.headers['cross-origin-embedder-policy'], 'require-corp');
  assert.equal(r.headers['x-content-type-options'], 'nosniff');
  assert.equal(r.headers['content-type'], 'text/html; charset=utf-8');
});

test('hostile paths are answered and the server keeps serving', async () => {
  const cases = [
    ['/%00', 400],
    ['/index.html%00.png', 400],
    ['/%E0%A4%A', 400],
    ['/../../../../etc/passwd', 404],
    ['/%2e%2e/%2e%2e/%2e%2e/etc/passwd', 404],
    ['/..%2f..%2f..%2f..%2fetc%2fpasswd', 403],
    ['/secret.txt', 403],
    ['/out/secret.txt', 403],
    ['/sub', 404],
    ['/sub/', 404],
    ['/missing.js', 404],
    ['/pipe.js', 404],
  ];
  for (const [pathname, status] of cases) {
    const r = await request(pathname);
    assert.equal(r.status, status, pathname);
    assert.doesNotMatch(r.body.toString(), /not for the page|root:/, pathname);
  }
  assert.equal((await request('/alias.html')).status, 200, 'a link that stays inside the folder is served');
  assert.equal((await request('/')).status, 200, 'still serving');
});

test('only GET and HEAD are served', async () => {
  for (const method of ['POST', 'PUT', 'DELETE', 'PATCH', 'OPTIONS']) {
    const r = await request('/index.html', { method });
    assert.equal(r.status, 405, method);
    assert.equal(r.headers.allow, 'GET, HEAD');
  }
  const head = await request('/spanwise.wasm', { method: 'HEAD' });
  assert.equal(head.status, 200);
  assert.equal(Number(head.headers['content-length']), wasm.length);
  assert.equal(head.body.length, 0);
});

test('an unchanged file costs a 304 and a changed one is sent again', async () => {
  const first = await request('/index.html');
  assert.ok(first.headers.etag);
  const again = await request('/index.html', { headers: { 'If-None-Match': first.headers.etag } });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html><title>Spanwise 2</title>');
  fs.utimesSync(path.join(dir, 'index.html'), new Date(), new Date(Date.now() + 5000));
  const changed = await request('/index.html', { headers: { 'If-None-Match': first.headers.etag } });
  assert.equal(changed.status, 200);
  assert.match(changed.body.toString(), /Spanwise 2/);
});

test('big files are compressed as the client accepts; pictures are not', async () => {
  const gz = await request('/spanwise.wasm', { headers: { 'Accept-Encoding': 'gzip' } });
  assert.equal(gz.headers['content-encoding'], 'gzip');
  assert.equal(gz.headers.vary, 'Accept-Encoding');
  assert.ok(gz.body.length < wasm.length / 10);
  assert.deepEqual(zlib.gunzipSync(gz.body), wasm);
  const br = await request('/spanwise.wasm', { headers: { 'Accept-Encoding': 'gzip, deflate, br' } });
  assert.equal(br.headers['content-encoding'], 'br');
  assert.deepEqual(zlib.brotliDecompressSync(br.body), wasm);
  const refused = await request('/spanwise.wasm', { headers: { 'Accept-Encoding': 'br;q=0, gzip;q=0' } });
  assert.equal(refused.headers['content-encoding'], undefined);
  assert.deepEqual(refused.body, wasm);
  const png = await request('/logo.png', { headers: { 'Accept-Encoding': 'gzip, br' } });
  assert.equal(png.headers['content-encoding'], undefined);
});

test('a file that cannot be read is answered with an error, not a dead server', async (t) => {
  // Root reads any file: the unreadable case needs a server run as another user.
  const asRoot = process.getuid?.() === 0;
  fs.writeFileSync(path.join(dir, 'locked.js'), 'secret');
  fs.chmodSync(path.join(dir, 'locked.js'), 0o000);
  let child = null;
  let p = port;
  if (asRoot) {
    const setpriv = spawnSync('setpriv', ['--version']);
    assert.equal(setpriv.status, 0, 'setpriv (util-linux) is needed to drop to nobody');
    child = spawn('setpriv', ['--reuid=65534', '--regid=65534', '--clear-groups', process.execPath,
      path.join(here, 'serve.mjs'), '--root', dir, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    t.after(() => child.kill());
    p = await new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (d) => {
        out += d;
        const m = out.match(/127\.0\.0\.1:(\d+)/);
        if (m) resolve(Number(m[1]));
      });
      child.once('exit', (code) => reject(new Error(`the server as nobody exited with ${code}`)));
    });
  }
  const r = await request('/locked.js', { port: p });
  assert.equal(r.status, 500);
  assert.equal(r.body.toString().includes('secret'), false);
  const gz = await request('/locked.js', { port: p, headers: { 'Accept-Encoding': 'gzip' } });
  assert.equal(gz.status, 500);
  assert.equal((await request('/index.html', { port: p })).status, 200, 'still serving');
});
