// Where a frame's main-thread time goes in the web build: Chromium's own sampling
// profiler (CDP Profiler) over a few seconds of a scene as a phone sees it (844x390
// CSS px, device scale 3, CPU slowed 4x), printed as self time per function. Build
// with emscripten's --profiling-funcs for the wasm functions' names:
//   EXC_SITE=build-web/prof-site node bench/web_profile.js [query, default ?level=8]
//   RATE=1 SECONDS=5 TOP=40
'use strict';
const {serve, launch} = require('../web/test/site.js');

const RATE = Number(process.env.RATE || 4);
const SECONDS = Number(process.env.SECONDS || 5);
const TOP = Number(process.env.TOP || 40);
const query = process.argv[2] === undefined ? '?level=8' : process.argv[2];

(async () => {
  const {server, url} = await serve();
  const browser = await launch();
  try {
    const context = await browser.newContext({viewport: {width: 844, height: 390}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: RATE});
    await page.goto(url + query);
    await page.waitForFunction(() => window.excavator && window.excavator.frames > 1, null, {polling: 50, timeout: 120000});
    await new Promise((r) => setTimeout(r, 2000));
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', {interval: 200});
    const f0 = await page.evaluate(() => window.excavator.frames);
    await cdp.send('Profiler.start');
    await new Promise((r) => setTimeout(r, SECONDS * 1000));
    const {profile} = await cdp.send('Profiler.stop');
    const frames = (await page.evaluate(() => window.excavator.frames)) - f0;
    // Self time per function from the samples' time deltas.
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const self = new Map();
    let total = 0;
    for (let i = 0; i < profile.samples.length; ++i) {
      const n = byId.get(profile.samples[i]);
      const dt = profile.timeDeltas[i] / 1000;
      const name = n.callFrame.functionName || `(${n.callFrame.url.split('/').pop() || 'program'})`;
      if (name === '(idle)') continue;
      self.set(name, (self.get(name) || 0) + dt);
      total += dt;
    }
    console.log(`${query || 'menu'}: ${frames} frames in ${SECONDS} s at CPU x${RATE}; ${(total / Math.max(frames, 1)).toFixed(2)} ms sampled busy a frame`);
    for (const [name, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, TOP))
      console.log(`${(ms / Math.max(frames, 1)).toFixed(3).padStart(8)} ms a frame ${((100 * ms) / total).toFixed(1).padStart(5)} %  ${name}`);
    await context.close();
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
