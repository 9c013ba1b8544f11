// Turns the copied site folder into what a host serves: the program's three big
// files under content-hashed names (cached for a year: a new build has new names),
// index.html told those names and their sizes (its preload hints and the loading
// bar's total), the offline worker told the build and its files, and a brotli and a
// gzip copy beside every file for hosts that serve precompressed files.
//   node web/pack.js SITE_DIR
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const crypto = require('node:crypto');
const zlib = require('node:zlib');

const HASHED = ['excavator.js', 'excavator.wasm', 'excavator.data'];

function hash(buf) {
  return crypto.createHash('sha256').update(buf).digest('hex').slice(0, 16);
}

function pack(site) {
  const names = {}, sizes = {};
  for (const f of HASHED) {
    const body = fs.readFileSync(path.join(site, f));
    const ext = path.extname(f);
    const named = `${path.basename(f, ext)}.${hash(body)}${ext}`;
    fs.renameSync(path.join(site, f), path.join(site, named));
    names[f] = named;
    sizes[f] = body.length;
  }
  // The page's own record of the build: file names and raw sizes (the loading bar counts decoded bytes).
  const record = {js: names['excavator.js'], wasm: names['excavator.wasm'], data: names['excavator.data'],
    wasmSize: sizes['excavator.wasm'], dataSize: sizes['excavator.data'],
    files: {'excavator.wasm': names['excavator.wasm'], 'excavator.data': names['excavator.data']}};
  const preload = [
    `<link rel="preload" href="${record.wasm}" as="fetch" type="application/wasm" crossorigin>`,
    `<link rel="preload" href="${record.data}" as="fetch" crossorigin>`,
    `<link rel="preload" href="${record.js}" as="script">`,
  ].join('\n');
  const indexFile = path.join(site, 'index.html');
  const index = fs.readFileSync(indexFile, 'utf8');
  if (!index.includes('<!--@PRELOAD@-->') || !index.includes('@BUILD@')) throw new Error('index.html lacks its build markers');
  // The record sits in a JSON script block: "<" is escaped so no file name can close it.
  const json = JSON.stringify(record).replace(/</g, '\\u003c');
  fs.writeFileSync(indexFile, index.replace('<!--@PRELOAD@-->', preload).replace('@BUILD@', json));

  // A build without a native game to draw it has no screenshot: the manifest names none then.
  const manifestFile = path.join(site, 'manifest.webmanifest');
  const manifest = JSON.parse(fs.readFileSync(manifestFile, 'utf8'));
  manifest.screenshots = (manifest.screenshots || []).filter((s) => fs.existsSync(path.join(site, s.src)));
  if (!manifest.screenshots.length) delete manifest.screenshots;
  fs.writeFileSync(manifestFile, JSON.stringify(manifest, null, 2) + '\n');

  // The manifest's screenshot is for the install dialog only: it is not kept offline.
  const files = fs.readdirSync(site).filter((f) => f !== 'sw.js' && !f.startsWith('screenshot')).sort();
  const all = crypto.createHash('sha256');
  for (const f of files) all.update(f).update(fs.readFileSync(path.join(site, f)));
  const build = all.digest('hex').slice(0, 16);
  const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  if (!worker.includes('@BUILD@') || !worker.includes('@FILES@')) throw new Error('sw.js lacks its build markers');
  fs.writeFileSync(path.join(site, 'sw.js'),
    worker.replace('@BUILD@', build).replace('@FILES@', JSON.stringify(['./'].concat(files))));

  let raw = 0, br = 0, gz = 0;
  for (const f of fs.readdirSync(site).sort()) {
    const body = fs.readFileSync(path.join(site, f));
    const b = zlib.brotliCompressSync(body, {params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length}});
    const g = zlib.gzipSync(body, {level: 9});
    fs.writeFileSync(path.join(site, f + '.br'), b);
    fs.writeFileSync(path.join(site, f + '.gz'), g);
    raw += body.length;
    br += b.length;
    gz += g.length;
  }
  return {build, raw, br, gz};
}

module.exports = {pack};

if (require.main === module) {
  const site = process.argv[2];
  if (!site) {
    console.error('usage: node web/pack.js SITE_DIR');
    process.exit(2);
  }
  const r = pack(path.resolve(site));
  const kb = (n) => Math.round(n / 1024);
  console.log(`web: built ${site} (build ${r.build}): ${kb(r.raw)} KB, ${kb(r.br)} KB brotli, ${kb(r.gz)} KB gzip`);
}
