// Serves the browser build on 127.0.0.1. The page runs its background threads on shared memory, which
// browsers allow only on a cross-origin-isolated page: hence the two isolation headers on every answer.
// Anyone on the machine can reach the port, so every request is answered and none can stop the server:
// only regular files whose real path lies under the served folder, GET and HEAD only, and every read
// error answered instead of thrown.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.css': 'text/css',
  '.ico': 'image/x-icon', '.svg': 'image/svg+xml',
};
// PNG is compressed already; the rest shrinks to a third or less.
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.webmanifest', '.css', '.svg']);
// Compressed bodies kept by file and version, so a reload costs no compression.
const MAX_CACHED = 64;

function baseHeaders(extra = {}) {
  return {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
    'X-Content-Type-Options': 'nosniff',
    ...extra,
  };
}

function answer(res, status, extra = {}, body = '') {
  if (res.headersSent) {
    res.destroy();
    return;
  }
  res.writeHead(status, baseHeaders({ 'Content-Type': 'text/plain; charset=utf-8', ...extra }));
  res.end(body);
}

// Picks the encoding the client accepts, brotli before gzip; a q of 0 refuses one.
function pickEncoding(header) {
  const accepted = new Map();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    accepted.set(name, q ? Number(q.slice(2)) : 1);
  }
  const ok = (name) => (accepted.get(name) ?? accepted.get('*') ?? 0) > 0;
  if (ok('br')) return 'br';
  if (ok('gzip')) return 'gzip';
  return null;
}

function etagOf(st) {
  return `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
}

function matchesEtag(header, etag) {
  if (!header) return false;
  return header.split(',').some((t) => {
    const tag = t.trim().replace(/^W\//, '');
    return tag === '*' || tag === etag;
  });
}

export function serve(root, port = 0, host = '127.0.0.1') {
  const base = fs.realpathSync(path.resolve(root));
  const compressed = new Map();

  async function compressedBody(file, etag, encoding) {
    const key = `${file}\0${etag}\0${encoding}`;
    if (compressed.has(key)) return compressed.get(key);
    const raw = await fs.promises.readFile(file);
    const body = await new Promise((resolve, reject) => {
      const done = (err, out) => (err ? reject(err) : resolve(out));
      if (encoding === 'br') {
        zlib.brotliCompress(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 5 } }, done);
      } else {
        zlib.gzip(raw, { level: 6 }, done);
      }
    });
    if (compressed.size >= MAX_CACHED) compressed.delete(compressed.keys().next().value);
    compressed.set(key, body);
    return body;
  }

  async function handle(req, res) {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      answer(res, 405, { Allow: 'GET, HEAD' }, 'method not allowed');
      return;
    }
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      answer(res, 400, {}, 'bad request');
      return;
    }
    if (rel.includes('\0')) {
      answer(res, 400, {}, 'bad request');
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const asked = path.resolve(base, '.' + rel);
    const inside = (p) => p === base || p.startsWith(base + path.sep);
    if (!inside(asked)) {
      answer(res, 403, {}, 'forbidden');
      return;
    }
    let file;
    let st;
    try {
      // A link inside the folder may point out of it: what counts is where the file really is.
      file = await fs.promises.realpath(asked);
      st = await fs.promises.stat(file);
    } catch {
      answer(res, 404, {}, 'not found');
      return;
    }
    if (!inside(file)) {
      answer(res, 403, {}, 'forbidden');
      return;
    }
    if (!st.isFile()) {
      answer(res, 404, {}, 'not found');
      return;
    }
    const ext = path.extname(file).toLowerCase();
    const etag = etagOf(st);
    const headers = baseHeaders({
      'Content-Type': TYPES[ext] || 'application/octet-stream',
      // Revalidated on every load (the service worker keeps the offline copy); the ETag makes an
      // unchanged file cost a 304.
      'Cache-Control': 'no-cache',
      ETag: etag,
      'Last-Modified': st.mtime.toUTCString(),
    });
    if (COMPRESSIBLE.has(ext)) headers.Vary = 'Accept-Encoding';
    if (matchesEtag(req.headers['if-none-match'], etag)) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    const encoding = COMPRESSIBLE.has(ext) ? pickEncoding(req.headers['accept-encoding']) : null;
    if (encoding) {
      const body = await compressedBody(file, etag, encoding);
      res.writeHead(200, { ...headers, 'Content-Encoding': encoding, 'Content-Length': body.length });
      res.end(req.method === 'HEAD' ? undefined : body);
      return;
    }
    if (req.method === 'HEAD') {
      res.writeHead(200, { ...headers, 'Content-Length': st.size });
      res.end();
      return;
    }
    await new Promise((resolve) => {
      const stream = fs.createReadStream(file);
      stream.once('open', () => {
        res.writeHead(200, { ...headers, 'Content-Length': st.size });
        stream.pipe(res);
      });
      stream.once('error', () => {
        answer(res, 500, {}, 'could not read the file');
        resolve();
      });
      stream.once('end', resolve);
      res.once('close', () => {
        stream.destroy();
        resolve();
      });
    });
  }

  const server = http.createServer((req, res) => {
    handle(req, res).catch(() => answer(res, 500, {}, 'internal error'));
  });
  // A malformed request line or header is answered by node itself only when asked to.
  server.on('clientError', (err, socket) => {
    if (socket.writable && !socket.destroyed) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  let root = 'build-web/dist';
  let port = 8080;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i] === '--root') root = args[++i];
    else {
      console.error(`usage: node web/serve.mjs [--root FOLDER] [--port N]`);
      process.exit(2);
    }
  }
  const server = await serve(root, port);
  console.log(`Spanwise is served at http://127.0.0.1:${server.address().port}/`);
}
