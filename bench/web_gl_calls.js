// WebGL calls per frame of the web build, by pass, as a phone sees a scene (844x390 CSS
// px, device scale 3): every WebGL2 entry point is wrapped before the page's scripts run
// and counted. A call is charged to the pass of the draw it leads up to (the shadow map,
// the minimap, opaque or see-through meshes, sky, particles, UI), told by the target
// bound and the program's source; what follows a frame's last draw goes to "after".
// In the browser every call is paid on the page's main thread (validation and the
// command buffer), so these counts are where that thread's GL cost comes from.
//   EXC_SITE=build-web/site node bench/web_gl_calls.js [query, default ?level=8]
//   SECONDS=4 SETTLE=2
'use strict';
const {serve, launch} = require('../web/test/site.js');

const SECONDS = Number(process.env.SECONDS || 4);
const SETTLE = Number(process.env.SETTLE || 2);
const query = process.argv[2] === undefined ? '?level=8' : process.argv[2];

function counter() {
  const P = WebGL2RenderingContext.prototype;
  const kinds = new WeakMap();   // program -> what it draws
  const sources = new WeakMap(); // shader -> source
  const targets = new WeakMap(); // framebuffer -> 'shadow' | 'minimap'
  const st = {program: null, fb: null, blend: false};
  const g = window.__gl = {frames: 0, on: false, passes: {}, drawn: {}, pending: [], bytes: {}};
  const draws = new Set(['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced', 'drawRangeElements', 'blitFramebuffer', 'clear']);
  const group = (name) => {
    if (/^draw|^blit/.test(name)) return 'draw';
    if (/^uniform/.test(name)) return 'uniform';
    if (/^bind|^useProgram$|^activeTexture$/.test(name)) return 'bind';
    if (/^buffer(Sub)?Data$/.test(name)) return 'upload';
    if (/^vertexAttrib/.test(name)) return 'pointer';
    if (/^(enable|disable|blendFunc|blendFuncSeparate|depthMask|depthFunc|cullFace|frontFace|viewport|scissor|clear|clearColor|polygonOffset|colorMask)$/.test(name)) return 'state';
    return 'other';
  };
  const passOf = () => {
    const t = st.fb && targets.get(st.fb);
    if (t) return t;
    const k = st.program && kinds.get(st.program);
    if (k === 'mesh') return st.blend ? 'see-through' : 'opaque';
    return k || 'frame';
  };
  const charge = (pass, name, bytes) => {
    const p = g.passes[pass] || (g.passes[pass] = {});
    const k = group(name);
    p[k] = (p[k] || 0) + 1;
    if (bytes) g.bytes[pass] = (g.bytes[pass] || 0) + bytes;
  };
  for (const name of Object.getOwnPropertyNames(P)) {
    const d = Object.getOwnPropertyDescriptor(P, name);
    if (typeof d.value !== 'function' || name === 'constructor') continue;
    const f = d.value;
    P[name] = function (...a) {
      if (name === 'shaderSource') sources.set(a[0], a[1]);
      if (name === 'attachShader') {
        const s = sources.get(a[1]) || '';
        const k = /uScreen/.test(s) ? 'ui' : /uInvViewProj|uRect/.test(s) ? 'sky' : /uRight/.test(s) ? 'particles' : /iUvST/.test(s) ? 'mesh' : /uLightVP \* \(mat4/.test(s) ? 'shadow' : null;
        if (k && !kinds.has(a[0])) kinds.set(a[0], k);
      }
      if (name === 'framebufferTexture2D') targets.set(st.fb, a[1] === this.DEPTH_ATTACHMENT ? 'shadow' : 'minimap');
      if (name === 'bindFramebuffer' && a[0] !== this.READ_FRAMEBUFFER) st.fb = a[1];
      if (name === 'useProgram') st.program = a[0];
      if ((name === 'enable' || name === 'disable') && a[0] === this.BLEND) st.blend = name === 'enable';
      if (g.on) {
        const bytes = /^buffer(Sub)?Data$/.test(name) ? (name === 'bufferSubData' ? (a.length >= 5 ? a[4] : a[2].byteLength) : 0) : 0;
        if (draws.has(name)) {
          const pass = name === 'blitFramebuffer' ? 'blit' : name === 'clear' ? (targets.get(st.fb) || 'clear') : passOf();
          for (const [n, b] of g.pending) charge(pass, n, b);
          g.pending.length = 0;
          charge(pass, name, bytes);
          if (/^draw/.test(name)) (g.drawn[pass] || (g.drawn[pass] = new Set())).add(g.frames);
        } else {
          g.pending.push([name, bytes]);
        }
      }
      return f.apply(this, a);
    };
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    if (g.on) {
      for (const [n, b] of g.pending) charge('after', n, b);
      g.pending.length = 0;
      ++g.frames;
    }
    return cb(t);
  });
}

(async () => {
  const {server, url} = await serve();
  const browser = await launch();
  try {
    const context = await browser.newContext({viewport: {width: 844, height: 390}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await context.addInitScript(counter);
    const page = await context.newPage();
    await page.goto(url + query);
    await page.waitForFunction(() => window.excavator && window.excavator.frames > 1, null, {polling: 50, timeout: 120000});
    await new Promise((r) => setTimeout(r, SETTLE * 1000));
    await page.evaluate(() => { window.__gl.on = true; });
    await new Promise((r) => setTimeout(r, SECONDS * 1000));
    const g = await page.evaluate(() => {
      const x = window.__gl;
      x.on = false;
      const drawn = {};
      for (const k of Object.keys(x.drawn)) drawn[k] = x.drawn[k].size;
      return {frames: x.frames, passes: x.passes, bytes: x.bytes, drawn};
    });
    await context.close();
    const frames = Math.max(g.frames - 1, 1);  // the first frame counted began part way
    const cols = ['draw', 'uniform', 'bind', 'pointer', 'upload', 'state', 'other'];
    console.log(`${query || 'menu'}: WebGL calls a frame, mean over ${frames} frames (a pass's row is per frame, drawn or not)`);
    console.log(`${'pass'.padEnd(12)}${cols.map((c) => c.padStart(9)).join('')}${'total'.padStart(9)}${'KB up'.padStart(9)}  drawn in`);
    const sum = Object.fromEntries(cols.map((c) => [c, 0]));
    let bytes = 0;
    const order = ['shadow', 'clear', 'opaque', 'sky', 'see-through', 'particles', 'blit', 'minimap', 'ui', 'frame', 'after'];
    for (const pass of [...order, ...Object.keys(g.passes).filter((p) => !order.includes(p))]) {
      const p = g.passes[pass];
      if (!p) continue;
      const row = cols.map((c) => (p[c] || 0) / frames);
      cols.forEach((c, i) => { sum[c] += row[i]; });
      const kb = (g.bytes[pass] || 0) / frames / 1024;
      bytes += kb;
      console.log(`${pass.padEnd(12)}${row.map((x) => x.toFixed(1).padStart(9)).join('')}${row.reduce((a, b) => a + b, 0).toFixed(1).padStart(9)}${kb.toFixed(1).padStart(9)}  ${g.drawn[pass] ? `${g.drawn[pass]} of ${g.frames}` : ''}`);
    }
    console.log(`${'all'.padEnd(12)}${cols.map((c) => sum[c].toFixed(1).padStart(9)).join('')}${cols.reduce((a, c) => a + sum[c], 0).toFixed(1).padStart(9)}${bytes.toFixed(1).padStart(9)}`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
