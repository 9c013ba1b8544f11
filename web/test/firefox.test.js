// The page in a second browser engine: Debian's Firefox ESR, in a window (headless
// Firefox has no WebGL here; scripts/web.sh runs the suite under xvfb-run), driven
// over WebDriver BiDi by puppeteer-core. The cases that hold in any engine: the menu
// draws, the built-in player wins a level, progress survives a reload, and a reload
// with the host gone still plays from the offline cache.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const puppeteer = require('puppeteer-core');
const {serve, distinctColours} = require('./site.js');

const FIREFOX = process.env.EXC_FIREFOX || '/usr/bin/firefox-esr';

let browser;
test.before(async () => {
  if (!fs.existsSync(FIREFOX)) throw new Error(`${FIREFOX} is missing: bash scripts/setup.sh --web installs firefox-esr`);
  browser = await puppeteer.launch({
    browser: 'firefox', executablePath: FIREFOX, headless: false,
    args: ['--width=1024', '--height=600'],
    env: {...process.env, TZ: 'Europe/Berlin'},
    extraPrefsFirefox: {'media.autoplay.default': 0, 'media.volume_scale': '0.0'},
  });
});
test.after(async () => {
  if (browser) await browser.close();
});

// A fresh profile's worth of state per case: its own browser context and its own host.
// `before(page)` runs ahead of the page's own scripts.
async function fresh(query = '', before = null) {
  const host = await serve();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (before) await before(page);
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  await page.setViewport({width: 960, height: 540});
  await page.goto(host.url + query);
  const close = async () => {
    await context.close();
    host.server.closeAllConnections();
    host.server.close();
  };
  return {host, context, page, problems, close};
}

async function waitScene(page, scene, timeout = 60000) {
  await page.waitForFunction((s) => window.excavator && window.excavator.frames > 1 && window.excavator.scene() === s,
    {polling: 100, timeout}, scene);
}

async function waitLine(page, re, timeout = 60000) {
  const h = await page.waitForFunction((src, flags) => {
    const r = new RegExp(src, flags);
    return (window.excavator ? window.excavator.lines : []).find((l) => r.test(l)) || null;
  }, {polling: 100, timeout}, re.source, re.flags);
  return h.jsonValue();
}

// Firefox puts a location prompt over the title when a page asks: the menu asks nothing.
test('Firefox: the main menu is drawn, with no location asked for', async () => {
  const f = await fresh('?trace', (page) => page.evaluateOnNewDocument(() => {
    window.__asked = [];
    const g = navigator.geolocation;
    for (const m of ['getCurrentPosition', 'watchPosition']) {
      const original = g[m].bind(g);
      g[m] = (...a) => { window.__asked.push(m); return original(...a); };
    }
  }));
  try {
    await waitScene(f.page, 0);
    await f.page.waitForFunction(() => window.excavator.frames > 10, {polling: 100, timeout: 30000});
    assert.ok(distinctColours(Buffer.from(await f.page.screenshot({type: 'png'}))) > 40, 'the menu looks blank');
    // The consent flow has run, its region from the time zone (the browser runs in Berlin's).
    await f.page.waitForFunction(() => {
      const file = '/save/analytics.jsonl';
      return FS.analyzePath(file).exists &&
        FS.readFile(file, {encoding: 'utf8'}).split('\n').some((l) => l && JSON.parse(l).event === 'EU-Country: DE');
    }, {polling: 100, timeout: 30000});
    assert.deepStrictEqual(await f.page.evaluate(() => window.__asked), []);
    assert.deepStrictEqual(f.problems, []);
  } finally {
    await f.close();
  }
});

test('Firefox: the built-in player wins level 1, and the unlocked level survives a reload', async () => {
  const f = await fresh('?level=1&autoplay=1&trace');
  try {
    await waitLine(f.page, /setting level 2/, 120000);
    await f.page.waitForFunction(() => window.excavator.syncs > 0, {polling: 100, timeout: 30000});
    await f.page.goto(f.host.url + '?trace');
    await waitScene(f.page, 0);
    assert.strictEqual(await f.page.evaluate(() => window.excavator.setting('level')), 2);
    assert.deepStrictEqual(f.problems, []);
  } finally {
    await f.close();
  }
});

test('Firefox: with the host gone after the first visit, a reload still plays', async () => {
  const f = await fresh();
  try {
    await waitScene(f.page, 0);
    await f.page.waitForFunction(() => window.excavator.offline !== null && navigator.serviceWorker.controller !== null,
      {polling: 100, timeout: 60000});
    f.host.server.closeAllConnections();
    f.host.server.close();
    await f.page.reload();
    await waitScene(f.page, 0);
    assert.strictEqual(await f.page.evaluate(() => window.excavator.stopped), null);
    assert.deepStrictEqual(f.problems, []);
  } finally {
    await f.close();
  }
});
