// Where the start-up's main-thread time goes in the web build, from the page's request to
// the menu's first frame, as a phone sees it (844x390 CSS px, device scale 3, CPU slowed
// 4x): every long task (over 50 ms, what Total Blocking Time counts), the blocking time
// they add up to, and Chromium's sampling profile over the whole start-up as self and
// inclusive time per function. Build with emscripten's --profiling-funcs for the wasm
// functions' names:
//   EXC_SITE=build-web/site node bench/web_start.js [query]     RATE=1 TOP=30
'use strict';
const os = require('node:os');
const {serve, launch} = require('../web/test/site.js');

const RATE = Number(process.env.RATE || 4);
const TOP = Number(process.env.TOP || 30);
const query = process.argv[2] || '';
// FOCUS=name: the inclusive times only of samples with `name` on their stack (one step's parts).
const FOCUS = process.env.FOCUS || '';

(async () => {
  const {server, url} = await serve();
  const browser = await launch();
  try {
    const context = await browser.newContext({viewport: {width: 844, height: 390}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    // Long tasks from the page's first moment on.
    await context.addInitScript(() => {
      window.excavatorLongTasks = [];
      new PerformanceObserver((l) => {
        for (const e of l.getEntries()) window.excavatorLongTasks.push([e.startTime, e.duration]);
      }).observe({type: 'longtask', buffered: true});
    });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: RATE});
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', {interval: 500});
    await cdp.send('Profiler.start');
    await page.goto(url + query);
    await page.waitForFunction(() => window.excavator && window.excavator.frames > 0, null, {polling: 20, timeout: 180000});
    const {profile} = await cdp.send('Profiler.stop');
    const first = await page.evaluate(() => window.excavator.firstFrameMs);
    // Tasks that end after the first frame are still start-up work (sound, caches).
    await new Promise((r) => setTimeout(r, 3000));
    const tasks = await page.evaluate(() => window.excavatorLongTasks);
    const steps = await page.evaluate(() => window.excavator.startSteps || []);
    console.log(`load ${os.loadavg().map((l) => l.toFixed(1)).join(' ')} on ${os.cpus().length} cores`);
    console.log(`${query || 'menu'} at CPU x${RATE}: first frame ${first.toFixed(0)} ms after the request`);
    let blocking = 0;
    for (const [start, d] of tasks) {
      blocking += Math.max(0, d - 50);
      console.log(`  long task at ${start.toFixed(0).padStart(6)} ms: ${d.toFixed(0).padStart(5)} ms${start > first ? ' (after the first frame)' : ''}`);
    }
    console.log(`  ${tasks.length} long tasks, ${blocking.toFixed(0)} ms over 50 ms in all (in the first 3 s after the first frame too)`);
    if (steps.length) {
      console.log('start-up steps (page time, ms of the step):');
      for (const [name, at, ms] of steps) console.log(`  ${at.toFixed(0).padStart(6)} ${ms.toFixed(1).padStart(7)}  ${name}`);
    }
    // Self time per function, and inclusive time (a function's samples with it anywhere on the stack).
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const parent = new Map();
    for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
    const nameOf = (n) => n.callFrame.functionName || `(${n.callFrame.url.split('/').pop() || 'program'})`;
    const self = new Map(), incl = new Map();
    let total = 0;
    for (let i = 0; i < profile.samples.length; ++i) {
      const n = byId.get(profile.samples[i]);
      const dt = profile.timeDeltas[i] / 1000;
      const name = nameOf(n);
      if (name === '(idle)') continue;
      self.set(name, (self.get(name) || 0) + dt);
      total += dt;
      const seen = new Set();
      if (FOCUS) {
        let on = false;
        for (let id = n.id; id !== undefined && !on; id = parent.get(id)) on = nameOf(byId.get(id)).includes(FOCUS);
        if (!on) continue;
      }
      for (let id = n.id; id !== undefined; id = parent.get(id)) {
        const m = nameOf(byId.get(id));
        if (seen.has(m)) continue;
        seen.add(m);
        incl.set(m, (incl.get(m) || 0) + dt);
      }
    }
    console.log(`sampled busy ${total.toFixed(0)} ms to the first frame; self time:`);
    for (const [name, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, TOP))
      console.log(`${ms.toFixed(0).padStart(7)} ms ${((100 * ms) / total).toFixed(1).padStart(5)} %  ${name}`);
    console.log(`inclusive time${FOCUS ? ` of what runs under ${FOCUS}` : ''}:`);
    for (const [name, ms] of [...incl].sort((a, b) => b[1] - a[1]).slice(0, TOP * 2))
      console.log(`${ms.toFixed(0).padStart(7)} ms ${((100 * ms) / total).toFixed(1).padStart(5)} %  ${name}`);
    await context.close();
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
