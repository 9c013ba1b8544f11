// A cold first visit over a shaped Slow-4G link (150 ms before each response, one
// shared 1.6 Mbit/s pipe, in the test server itself: CDP's network throttling misses
// what a service worker fetches), in headless Chromium at a phone's size: time from
// the request to the menu's first frame, bytes sent, and the same site from a plain
// host that sends files as they are, measured in the same run. With LIGHTHOUSE=DIR
// (a folder holding lighthouse 12.2.3, see bench/lighthouse/), a mobile Lighthouse
// run of the compressed site too. Run through scripts/web.sh --bench.
'use strict';
const os = require('node:os');
const {serve, launch, open} = require('../web/test/site.js');

const SLOW_4G = {delayMs: 150, bitsPerSecond: 1.6e6};
const PHONE = {viewport: {width: 844, height: 390}, deviceScaleFactor: 3, hasTouch: true, isMobile: true};

async function visit(browser, plain) {
  const host = await serve(SLOW_4G, plain);
  const context = await browser.newContext(PHONE);
  try {
    const t0 = Date.now();
    const {page} = await open(context, host.url);
    await page.waitForFunction(() => window.excavator && window.excavator.frames > 0, null, {polling: 20, timeout: 180000});
    const menuMs = Date.now() - t0;
    const atMenu = host.stats.bytes;
    // What the visit goes on to fetch (the offline cache, icons): counted too.
    await page.waitForFunction(() => window.excavator.offline !== null, null, {polling: 100, timeout: 180000}).catch(() => {});
    return {menuMs, atMenu, bytes: host.stats.bytes};
  } finally {
    await context.close();
    host.server.closeAllConnections();
    host.server.close();
  }
}

async function lighthouse(dir) {
  const host = await serve();
  try {
    const {default: run} = await import(require.resolve('lighthouse', {paths: [dir]}));
    const chromeLauncher = require(require.resolve('chrome-launcher', {paths: [dir]}));
    const chrome = await chromeLauncher.launch({chromePath: process.env.EXC_CHROMIUM,
      chromeFlags: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio']});
    try {
      const r = await run(host.url, {port: chrome.port, output: 'json', logLevel: 'error', formFactor: 'mobile'});
      const c = r.lhr.categories;
      const score = (k) => (c[k] && c[k].score !== null ? c[k].score.toFixed(2) : 'n/a');
      console.log(`lighthouse ${r.lhr.lighthouseVersion} mobile: performance ${score('performance')}, accessibility ${score('accessibility')}, ` +
        `best practices ${score('best-practices')}, SEO ${score('seo')}`);
      for (const k of ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'speed-index']) {
        const a = r.lhr.audits[k];
        if (a) console.log(`  ${a.title}: ${a.displayValue || 'n/a'}`);
      }
      for (const cat of ['accessibility', 'best-practices', 'seo']) {
        for (const ref of (c[cat] ? c[cat].auditRefs : [])) {
          const a = r.lhr.audits[ref.id];
          if (a && a.score !== null && a.score < 1 && a.scoreDisplayMode === 'binary') console.log(`  failed (${cat}): ${a.title}`);
        }
      }
    } finally {
      await chrome.kill();
    }
  } finally {
    host.server.close();
  }
}

(async () => {
  const browser = await launch();
  try {
    const plain = await visit(browser, true);
    const packed = await visit(browser, false);
    const kb = (n) => (n / 1024).toFixed(0);
    console.log(`load ${os.loadavg().map((l) => l.toFixed(1)).join(' ')} on ${os.cpus().length} cores`);
    console.log(`first visit, Slow-4G (150 ms, 1.6 Mbit/s), 844x390 at scale 3:`);
    console.log(`  plain host: menu after ${(plain.menuMs / 1000).toFixed(1)} s, ${kb(plain.atMenu)} KB by then, ${kb(plain.bytes)} KB in all`);
    console.log(`  this host:  menu after ${(packed.menuMs / 1000).toFixed(1)} s, ${kb(packed.atMenu)} KB by then, ${kb(packed.bytes)} KB in all`);
    console.log(`  ratio: ${(packed.menuMs / plain.menuMs).toFixed(2)} of the plain host's time, ${(packed.bytes / plain.bytes).toFixed(2)} of its bytes`);
  } finally {
    await browser.close();
  }
  if (process.env.LIGHTHOUSE) await lighthouse(process.env.LIGHTHOUSE);
})();
