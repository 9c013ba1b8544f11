// A static host for the built site, sending what docs/web.md asks of any host: the
// precompressed .br or .gz copy with its Content-Encoding when the browser takes
// it, a year of caching for content-hashed names, revalidation (ETag) for the rest.
//   node web/serve.js SITE_DIR [PORT]      (scripts/web.sh --serve)
// The browser tests use the same handler, with a byte count and an optional
// shaped link (a delay before each response, one shared pipe of fixed speed).
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};
const HASHED = /\.[0-9a-f]{16}\.[a-z]+$/;

function typeOf(name) {
  return TYPES[path.extname(name)] || 'application/octet-stream';
}

// Which precompressed copy the request takes: brotli first, then gzip, else none.
function encodingFor(acceptEncoding, have) {
  const offered = new Map();
  for (const part of String(acceptEncoding || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    offered.set(name, q ? Number(q.slice(2)) : 1);
  }
  const takes = (e) => (offered.has(e) ? offered.get(e) > 0 : offered.has('*') && offered.get('*') > 0);
  if (have.br && takes('br')) return 'br';
  if (have.gzip && takes('gzip')) return 'gzip';
  return null;
}

// opts: {shape: {delayMs, bitsPerSecond}} for a slow link, {plain: true} for a host that
// sends files as they are (no encoding, no Cache-Control); `stats.bytes` counts body bytes sent.
function handler(site, opts = {}) {
  const root = path.resolve(site);
  const stats = {bytes: 0, requests: []};
  let pipeFreeAt = 0;  // the shaped link's one pipe: when it has sent what it was given
  const send = (res, body) => {
    stats.bytes += body.length;
    const shape = opts.shape;
    if (!shape) return res.end(body);
    const start = Math.max(Date.now() + shape.delayMs, pipeFreeAt);
    pipeFreeAt = start + (body.length * 8 * 1000) / shape.bitsPerSecond;
    setTimeout(() => res.end(body), pipeFreeAt - Date.now());
  };
  const fn = (req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://host').pathname).replace(/^\/+/, '') || 'index.html';
    } catch {
      res.writeHead(400);
      return res.end();
    }
    if (opts.replaced && opts.replaced.has(name)) {
      res.writeHead(200, {'Content-Type': typeOf(name), 'Cache-Control': 'no-cache'});
      return send(res, Buffer.from(opts.replaced.get(name)));
    }
    const file = path.join(root, path.normalize(name));
    let st;
    try {
      st = file.startsWith(root + path.sep) ? fs.statSync(file) : null;
    } catch {
      st = null;
    }
    if (!st || !st.isFile() || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(st ? 405 : 404);
      return res.end();
    }
    const exists = (f) => { try { return fs.statSync(f).isFile(); } catch { return false; } };
    const encoding = opts.plain ? null : encodingFor(req.headers['accept-encoding'], {br: exists(file + '.br'), gzip: exists(file + '.gz')});
    const body = fs.readFileSync(encoding === 'br' ? file + '.br' : encoding === 'gzip' ? file + '.gz' : file);
    const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
    const headers = {
      'Content-Type': typeOf(name), 'Vary': 'Accept-Encoding', 'ETag': etag,
      'Cache-Control': HASHED.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache',
    };
    if (opts.plain) delete headers['Cache-Control'];
    if (encoding) headers['Content-Encoding'] = encoding;
    stats.requests.push({name, encoding, bytes: body.length});
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers);
      return res.end();
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') return res.end();
    send(res, body);
  };
  fn.stats = stats;
  return fn;
}

module.exports = {handler, encodingFor};

if (require.main === module) {
  const site = process.argv[2];
  const port = Number(process.argv[3] || 8080);
  if (!site || !fs.existsSync(site)) {
    console.error('usage: node web/serve.js SITE_DIR [PORT]');
    process.exit(2);
  }
  http.createServer(handler(site)).listen(port, '127.0.0.1', () => {
    console.log(`web: open http://localhost:${port}/ (Ctrl+C stops)`);
  });
}
