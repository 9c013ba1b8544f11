// Frames of the web build as a phone sees them, in headless Chromium (software WebGL,
// so only ratios mean much): the main menu and level 8 at 844x390 CSS px, device scale
// 3, touch, with the CPU slowed 4x and not at all, beside a floor measured in the same
// run (a bare WebGL2 page that only clears a canvas of the game's size) and, when
// EXC_PREVIOUS_SITE names another build's site folder, that build.
//
// Per config: time to the first frame, frames per second, and per frame the page's
// main-thread time (CDP's TaskDuration: wall time of the thread's tasks, the game's wasm
// and the WebGL calls, throttling included), that thread's CPU time and the GPU
// process's (/proc; the throttled thread's CPU time grows with the rate too, as the
// bare page shows, so compare CPU figures at the same rate only). Rounds
// alternate the configs so slow spells of a shared machine hit them alike.
//   EXC_SITE=build-web/site EXC_PREVIOUS_SITE=old/site node bench/web_frames.js
//   (or bash scripts/web.sh --bench); ROUNDS=2 SECONDS=5 RATES=4,1 SCENES=menu,level8
// The new build also runs with ?scale=1 (its world held at the canvas size).
'use strict';
const os = require('node:os');
const {execSync} = require('node:child_process');
const {serve, launch} = require('../web/test/site.js');

const PHONE = {viewport: {width: 844, height: 390}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const SECONDS = Number(process.env.SECONDS || 5);
const ROUNDS = Number(process.env.ROUNDS || 2);
const RATES = (process.env.RATES || '4,1').split(',').map(Number);
const SCENES = {menu: '', level8: '?level=8'};
const WANTED = (process.env.SCENES || 'menu,level8').split(',');

// What the page's canvas gets: the same rule as page.js (device pixels, at most 2 per CSS
// pixel and about 2.6 million), so the floor clears as many pixels as the game draws into.
const BARE = `<!doctype html><body style="margin:0"><canvas id=c style="position:fixed;inset:0;width:100vw;height:100vh"></canvas><script>
  const c = document.getElementById('c');
  let ratio = Math.min(devicePixelRatio || 1, 2);
  const px = innerWidth * innerHeight * ratio * ratio;
  if (px > 2600000) ratio *= Math.sqrt(2600000 / px);
  c.width = Math.round(innerWidth * ratio); c.height = Math.round(innerHeight * ratio);
  const t0 = performance.now();
  const gl = c.getContext('webgl2'); window.excavator = {frames: 0, firstFrameMs: null};
  (function f() {
    gl.clearColor(0.3, 0.4, 0.5, 1); gl.clear(gl.COLOR_BUFFER_BIT);
    if (++window.excavator.frames === 1) window.excavator.firstFrameMs = performance.now();
    requestAnimationFrame(f);
  })();
</script>`;

// CPU seconds from /proc: the renderers' main threads, one figure per renderer, and the GPU process's threads together (SwiftShader rasterises there). Under a
// loaded machine a task's wall time swells with waiting for a core; CPU time does not.
const TICK = Number(execSync('getconf CLK_TCK').toString()) || 100;
// Only this run's browser counts (its processes descend from this one): other users of the
// machine may run Chromium too, and their busiest renderer is not the page measured.
function ours(fs, pid) {
  for (let p = pid, hops = 0; p > 1 && hops < 16; ++hops) {
    if (p === process.pid) return true;
    try {
      const st = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      p = Number(st.slice(st.lastIndexOf(')') + 2).split(' ')[1]);
    } catch { return false; }
  }
  return false;
}
function cpuSnapshot() {
  const fs = require('node:fs');
  const main = new Map(), gpu = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    let cmd;
    try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'); } catch { continue; }
    if (!cmd.includes('--type=') || !ours(fs, Number(pid))) continue;
    const renderer = cmd.includes('--type=renderer'), gpuProcess = cmd.includes('--type=gpu-process');
    if (!renderer && !gpuProcess) continue;
    let tids = [];
    try { tids = fs.readdirSync(`/proc/${pid}/task`); } catch { continue; }
    for (const tid of tids) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const sec = (Number(f[11]) + Number(f[12])) / TICK;  // utime + stime
        if (gpuProcess) gpu.set(`${pid}/${tid}`, sec);
        else if (tid === pid) main.set(pid, sec);  // a renderer's main thread
      } catch { /* the thread ended */ }
    }
  }
  return {main, gpu};
}
// The busiest renderer main thread between two snapshots (the page measured; others
// idle), and the GPU process's threads that lived through both (one may have ended).
function cpuBetween(a, b) {
  let main = 0, gpu = 0;
  for (const [k, v] of b.main) if (a.main.has(k)) main = Math.max(main, v - a.main.get(k));
  for (const [k, v] of b.gpu) if (a.gpu.has(k)) gpu += v - a.gpu.get(k);
  return {main, gpu};
}

async function taskSeconds(cdp) {
  const {metrics} = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

// One page: loaded with the CPU already slowed, so the first frame is the phone's too.
async function measure(browser, url, rate) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate});
  await cdp.send('Performance.enable');
  if (url) await page.goto(url);
  else await page.setContent(BARE);
  await page.waitForFunction(() => window.excavator && window.excavator.frames > 1, null, {polling: 50, timeout: 120000});
  const first = await page.evaluate(() => window.excavator.firstFrameMs);
  // Settle past the first frames (programs built, level intro under way).
  await new Promise((r) => setTimeout(r, 1500));
  const f0 = await page.evaluate(() => window.excavator.frames);
  const c0 = await taskSeconds(cdp);
  const p0 = cpuSnapshot();
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, SECONDS * 1000));
  const f1 = await page.evaluate(() => window.excavator.frames);
  const c1 = await taskSeconds(cdp);
  const cpu = cpuBetween(p0, cpuSnapshot());
  const seconds = (Date.now() - t0) / 1000;
  const scale = await page.evaluate(() => (window.excavator.sceneScale ? window.excavator.sceneScale() : 1));
  await context.close();
  const frames = Math.max(f1 - f0, 1);
  return {first, fps: (f1 - f0) / seconds, mainMs: ((c1 - c0) * 1000) / frames, mainCpuMs: (cpu.main * 1000) / frames, gpuCpuMs: (cpu.gpu * 1000) / frames, scale};
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const load = () => `load ${os.loadavg().map((x) => x.toFixed(2)).join(' ')} on ${os.cpus().length} cores`;

(async () => {
  const builds = [['new', process.env.EXC_SITE]];
  if (process.env.EXC_PREVIOUS_SITE) builds.push(['previous', process.env.EXC_PREVIOUS_SITE]);
  const servers = [];
  const urls = {};
  for (const [name, dir] of builds) {
    const s = await serve(undefined, false, dir);
    servers.push(s.server);
    urls[name] = s.url;
  }
  const configs = [];
  for (const rate of RATES) {
    configs.push({rate, name: 'bare', url: null});
    for (const scene of WANTED) {
      for (const [build] of builds) configs.push({rate, name: `${scene} ${build}`, url: urls[build] + SCENES[scene]});
      // The new build with its world held at the canvas's size: what the scale that follows the frames buys.
      configs.push({rate, name: `${scene} held`, url: urls.new + (SCENES[scene] ? SCENES[scene] + '&' : '?') + 'scale=1'});
    }
  }
  const results = new Map(configs.map((c) => [c, []]));
  const browser = await launch();
  console.log(`web frames at 844x390 CSS px, device scale 3; ${SECONDS} s a run, ${ROUNDS} rounds; ${load()}`);
  try {
    for (let round = 0; round < ROUNDS; ++round) {
      for (const c of configs) results.get(c).push(await measure(browser, c.url, c.rate));
      console.log(`round ${round + 1} done; ${load()}`);
    }
  } finally {
    await browser.close();
    for (const s of servers) s.close();
  }
  for (const rate of RATES) {
    const of = (name) => {
      const c = configs.find((x) => x.rate === rate && x.name === name);
      const r = results.get(c);
      const m = (k) => median(r.map((x) => x[k]));
      return {first: m('first'), fps: m('fps'), mainMs: m('mainMs'), mainCpuMs: m('mainCpuMs'), gpuCpuMs: m('gpuCpuMs'), scale: m('scale')};
    };
    const bare = of('bare');
    console.log(`\nCPU x${rate}: bare page ${bare.fps.toFixed(1)} frames/s, main thread ${bare.mainMs.toFixed(2)} ms a frame (${bare.mainCpuMs.toFixed(2)} ms CPU), GPU process ${bare.gpuCpuMs.toFixed(1)} ms CPU, first frame ${bare.first.toFixed(0)} ms`);
    for (const scene of WANTED) {
      for (const build of [...builds.map((b) => b[0]), 'held']) {
        const r = of(`${scene} ${build}`);
        let line = `  ${scene.padEnd(6)} ${(build === 'held' ? 'new, 3D held at 1' : build).padEnd(17)} ${r.fps.toFixed(1).padStart(5)} frames/s (${(r.fps / bare.fps).toFixed(2)} of the bare page)` +
          `\n${' '.repeat(27)}main thread ${r.mainMs.toFixed(1)} ms a frame (${r.mainCpuMs.toFixed(2)} ms CPU, ${(r.mainCpuMs / bare.mainCpuMs).toFixed(1)}x the bare page's), GPU process ${r.gpuCpuMs.toFixed(1)} ms CPU, first frame ${r.first.toFixed(0)} ms, 3D scale ${r.scale.toFixed(2)}`;
        if (build === 'new' && builds.length > 1) {
          const p = of(`${scene} previous`);
          line += `\n  ${' '.repeat(6)} new/previous: frames/s ${(r.fps / p.fps).toFixed(2)}, main thread ${(r.mainMs / p.mainMs).toFixed(2)} (CPU ${(r.mainCpuMs / p.mainCpuMs).toFixed(2)}), first frame ${(r.first / p.first).toFixed(2)}`;
        }
        console.log(line);
      }
    }
  }
  console.log(`\n${execSync('uptime').toString().trim()}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
