// Serves the built site on a free local port, as web/serve.js serves it, and opens it
// in Debian's headless Chromium through playwright-core (never a downloaded browser).
'use strict';
const http = require('node:http');
const {chromium} = require('playwright-core');
const {handler} = require('../serve.js');

const SITE = process.env.EXC_SITE;

// `replaced` maps a file name to the text served instead (a stand-in for a newer build);
// `stats` counts body bytes and lists requests; `shape` slows the link when given;
// `site` is the folder served (the built site unless told).
function serve(shape, plain = false, site = SITE) {
  const replaced = new Map();
  const fn = handler(site, {replaced, shape, plain});
  return new Promise((resolve) => {
    const server = http.createServer({maxHeaderSize: 256 * 1024}, fn);  // room for a level file's longest address
    server.listen(0, '127.0.0.1', () => resolve({server, replaced, stats: fn.stats, url: `http://127.0.0.1:${server.address().port}/`}));
  });
}

async function launch() {
  return chromium.launch({
    executablePath: process.env.EXC_CHROMIUM || 'chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'],
  });
}

// A page that records console errors and crashes; `problems` should stay empty.
async function open(context, url) {
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('crash', () => problems.push('page crashed'));
  await page.goto(url);
  return {page, problems};
}

// Waits until the game has drawn a frame in the given scene (0 main menu, 1 selection, 2 level).
async function waitScene(page, scene, timeout = 30000) {
  await page.waitForFunction((s) => window.excavator && window.excavator.frames > 1 && window.excavator.scene() === s,
    scene, {timeout, polling: 50});
}

// Waits for a trace line (the page runs with ?trace) matching `re`, after `from` lines.
async function waitLine(page, re, from = 0, timeout = 30000) {
  const h = await page.waitForFunction(([src, flags, start]) => {
    const r = new RegExp(src, flags);
    const lines = window.excavator ? window.excavator.lines : [];
    for (let i = start; i < lines.length; ++i) if (r.test(lines[i])) return lines[i];
    return null;
  }, [re.source, re.flags, from], {timeout, polling: 50});
  return h.jsonValue();
}

async function lineCount(page) {
  return page.evaluate(() => window.excavator.lines.length);
}

module.exports = {serve, launch, open, waitScene, waitLine, lineCount};

// The pixels of a PNG screenshot (8-bit RGB or RGBA, as Chromium writes them).
function pixels(png) {
  const zlib = require('node:zlib');
  let pos = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (pos < png.length) {
    const len = png.readUInt32BE(pos), type = png.toString('ascii', pos + 4, pos + 8);
    const body = png.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const data = Buffer.alloc(stride * height);
  const prev = Buffer.alloc(stride), cur = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? cur[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (f === 1) p = a;
      else if (f === 2) p = b;
      else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[i] = (line[i] + p) & 255;
    }
    cur.copy(data, y * stride);
    cur.copy(prev);
  }
  return {width, height, channels, data};
}

// Colours of a PNG screenshot, coarsely binned, so a blank or one-colour canvas shows as 1 or 2.
function distinctColours(png) {
  const {width, height, channels, data} = pixels(png);
  const seen = new Set();
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; x += 4) {
      const i = (y * width + x) * channels;
      seen.add(((data[i] >> 4) << 8) | ((data[i + 1] >> 4) << 4) | (data[i + 2] >> 4));
    }
  }
  return seen.size;
}

module.exports.distinctColours = distinctColours;
module.exports.pixels = pixels;
