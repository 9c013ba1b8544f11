// Time to the first frame and frames per second of the web build in headless
// Chromium (software WebGL, so only ratios mean much): the main menu and level 8,
// beside a floor measured in the same run, a bare WebGL2 page that only clears.
// Run through scripts/web.sh --bench.
'use strict';
const {serve, launch, open} = require('../web/test/site.js');

const SIZE = {width: 1280, height: 720};
const SECONDS = 5;

async function framesPerSecond(page) {
  const f0 = await page.evaluate(() => window.excavator.frames);
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, SECONDS * 1000));
  const f1 = await page.evaluate(() => window.excavator.frames);
  return (f1 - f0) / ((Date.now() - t0) / 1000);
}

async function game(browser, url, query) {
  const context = await browser.newContext({viewport: SIZE});
  const {page} = await open(context, url + query);
  await page.waitForFunction(() => window.excavator && window.excavator.frames > 1, null, {polling: 10, timeout: 60000});
  const first = await page.evaluate(() => window.excavator.firstFrameMs);
  const fps = await framesPerSecond(page);
  await context.close();
  return {first, fps};
}

async function floor(browser) {
  const context = await browser.newContext({viewport: SIZE});
  const page = await context.newPage();
  await page.setContent(`<canvas id=c style="position:fixed;inset:0;width:100vw;height:100vh"></canvas><script>
    const c = document.getElementById('c'); c.width = innerWidth; c.height = innerHeight;
    const gl = c.getContext('webgl2'); window.excavator = {frames: 0};
    (function f() { gl.clearColor(0.3, 0.4, 0.5, 1); gl.clear(gl.COLOR_BUFFER_BIT); window.excavator.frames++; requestAnimationFrame(f); })();
  </script>`);
  const fps = await framesPerSecond(page);
  await context.close();
  return fps;
}

(async () => {
  const {server, url} = await serve();
  const browser = await launch();
  try {
    const bare = await floor(browser);
    const menu = await game(browser, url, '');
    const level8 = await game(browser, url, '?level=8');
    const line = (name, r) => console.log(`${name}: first frame after ${r.first.toFixed(0)} ms, ${r.fps.toFixed(1)} frames/s (${(r.fps / bare).toFixed(2)} of the floor)`);
    console.log(`floor (WebGL2 clear only, ${SIZE.width}x${SIZE.height}): ${bare.toFixed(1)} frames/s`);
    line('main menu', menu);
    line('level 8', level8);
  } finally {
    await browser.close();
    server.close();
  }
})();
