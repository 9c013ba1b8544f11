// The page in headless Chromium. Every wait is on the game's own state (its
// scene, trace lines, the driven vehicle, stored values), never on elapsed time.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {serve, launch, open, waitScene, waitLine, lineCount, distinctColours, pixels} = require('./site.js');

let server, replaced, stats, url, browser;
test.before(async () => {
  ({server, replaced, stats, url} = await serve());
  browser = await launch();
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

const phone = {viewport: {width: 1280, height: 720}, hasTouch: true, isMobile: false};

async function centre(page, name) {
  await page.waitForFunction((n) => window.excavator.rect(n) !== null, name, {polling: 50, timeout: 20000});
  const r = await page.evaluate((n) => window.excavator.rect(n), name);
  return {x: (r.x0 + r.x1) / 2, y: (r.y0 + r.y1) / 2};
}

// Fingers through the DevTools protocol: every event lists all fingers still down.
async function fingers(page) {
  const cdp = await page.context().newCDPSession(page);
  const down = new Map();
  const send = (type) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: [...down.entries()].map(([id, p]) => ({x: p.x, y: p.y, id})),
  });
  return {
    async press(id, p) { down.set(id, p); await send('touchStart'); },
    async lift(id) { down.delete(id); await send('touchEnd'); },
  };
}

// Like page.waitForFunction, for conditions the page can only answer asynchronously.
async function until(page, fn, arg, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${fn}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function player(page) {
  return page.evaluate(() => window.excavator.player());
}

// Waits until the vehicle has both moved and turned since `from`; the turn's sign.
async function movesAndTurns(page, from) {
  const h = await page.waitForFunction((p0) => {
    const p = window.excavator.player();
    if (!p) return null;
    let turn = p.yaw - p0.yaw;
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    const moved = Math.hypot(p.x - p0.x, p.z - p0.z);
    return moved > 1 && Math.abs(turn) > 8 ? Math.sign(turn) : null;
  }, from, {polling: 50, timeout: 40000});
  return h.jsonValue();
}

async function level1(context) {
  const {page, problems} = await open(context, url + '?level=1&trace');
  await waitScene(page, 2);
  await waitLine(page, /text Alert /);
  return {page, problems};
}

test('the main menu is drawn and a tap on PLAY reaches level select', async () => {
  const context = await browser.newContext(phone);
  const {page, problems} = await open(context, url + '?trace');
  await waitScene(page, 0);
  await page.waitForFunction(() => window.excavator.frames > 3, null, {polling: 50});
  assert.ok(distinctColours(await page.screenshot()) > 40, 'the menu looks blank');
  const play = await centre(page, 'PlayButton');
  await page.touchscreen.tap(play.x, play.y);
  await waitScene(page, 1);
  await centre(page, 'Level1');
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('in level 1 one thumb holds GO while the other steers, with buttons and with tilt', async () => {
  const context = await browser.newContext(phone);
  const {page, problems} = await level1(context);
  const touch = await fingers(page);
  const go = await centre(page, 'Throttle');
  const left = await centre(page, 'Left');

  await touch.press(1, go);
  await touch.press(2, left);
  const buttonTurn = await movesAndTurns(page, await player(page));
  await touch.lift(2);
  await touch.lift(1);

  // Tilt steering, chosen in the settings dialog, then the left edge of the device lowered.
  const gear = await centre(page, 'SettingsButton');
  await page.touchscreen.tap(gear.x, gear.y);
  const tilt = await centre(page, 'TiltButton');
  await page.touchscreen.tap(tilt.x, tilt.y);
  await page.waitForFunction(() => window.excavator.rect('SettingsDialog') === null, null, {polling: 50});
  await page.evaluate(() => {
    const g = 9.81, push = () => window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
      accelerationIncludingGravity: {x: g * 0.5, y: 0, z: g * 0.87}, interval: 16,
    }));
    push();
    window.__motion = setInterval(push, 16);
  });
  await touch.press(1, go);
  const tiltTurn = await movesAndTurns(page, await player(page));
  await touch.lift(1);
  await page.evaluate(() => clearInterval(window.__motion));

  assert.strictEqual(tiltTurn, buttonTurn, 'tilting left turns the other way than the left button');
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('a gamepad in the standard mapping drives: right trigger and the left stick', async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    const pad = {id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
      buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
    window.__pad = pad;
    navigator.getGamepads = () => [pad];
  });
  const {page, problems} = await level1(context);
  const hold = (stick) => page.evaluate((x) => {
    window.__pad.axes[0] = x;
    window.__pad.buttons[7] = {pressed: true, touched: true, value: 1};
    window.__pad.timestamp++;
  }, stick);
  await hold(-1);
  const left = await movesAndTurns(page, await player(page));
  // Let go, brake with A until the vehicle stands still, then the other way.
  await page.evaluate(() => {
    window.__pad.axes[0] = 0;
    window.__pad.buttons[7] = {pressed: false, touched: false, value: 0};
    window.__pad.buttons[0] = {pressed: true, touched: true, value: 1};
  });
  await page.waitForFunction(() => {
    const p = window.excavator.player(), f = window.excavator.frames, last = window.__last;
    window.__last = {p, f};
    return last && f > last.f && Math.hypot(p.x - last.p.x, p.z - last.p.z) < 1e-3 && Math.abs(p.yaw - last.p.yaw) < 1e-2;
  }, null, {polling: 50, timeout: 30000});
  await page.evaluate(() => { window.__pad.buttons[0] = {pressed: false, touched: false, value: 0}; });
  await hold(1);
  const right = await movesAndTurns(page, await player(page));
  assert.strictEqual(left, -right, 'the stick turns the same way both ways');
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('without a motion sensor, choosing tilt says so and keeps the steering buttons', async () => {
  const context = await browser.newContext(phone);
  const {page, problems} = await level1(context);
  const gear = await centre(page, 'SettingsButton');
  await page.touchscreen.tap(gear.x, gear.y);
  const tilt = await centre(page, 'TiltButton');
  await page.touchscreen.tap(tilt.x, tilt.y);
  await page.waitForFunction(() => /no motion sensor/.test(window.excavator.note()), null, {polling: 50});
  await centre(page, 'Left');
  await centre(page, 'Right');
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('hiding the page opens the pause menu, and the game stays paused on return', async () => {
  const context = await browser.newContext(phone);
  const {page, problems} = await level1(context);
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {value: h, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: h ? 'hidden' : 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await centre(page, 'PauseDialog');
  await setHidden(false);
  const frames = await page.evaluate(() => window.excavator.frames);
  await page.waitForFunction((f) => window.excavator.frames > f + 10, frames, {polling: 50});
  assert.strictEqual(await page.evaluate(() => window.excavator.timeScale()), 0);
  assert.notStrictEqual(await page.evaluate(() => window.excavator.rect('PauseDialog')), null);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('the sound setting and unlocked levels survive a reload', async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  const {page, problems} = await open(context, url + '?trace');
  await waitScene(page, 0);
  const click = async (name) => {
    const p = await centre(page, name);
    await page.mouse.click(p.x, p.y);
  };
  // The sound panel shows the button for the current state; choosing it switches.
  await click('SoundButton');
  const syncs = await page.evaluate(() => window.excavator.syncs);
  await click('SoundOnButton');
  const sound = Number((await waitLine(page, /setting SoundOn \d/)).split(' ').pop());
  // The frame's end writes the change; leaving before its save is made would lose it.
  const frames = await page.evaluate(() => window.excavator.frames);
  await page.waitForFunction(([n, f]) => window.excavator.frames > f + 1 && !window.excavator.saving() &&
    window.excavator.syncs > n, [syncs, frames], {polling: 50});
  await click('SoundDoneButton');

  // The built-in player wins level 1, which unlocks level 2.
  await page.goto(url + '?level=1&autoplay=1&trace');
  await waitLine(page, /setting level 2/, 0, 60000);
  await page.waitForFunction(() => window.excavator.syncs > 0, null, {polling: 50});

  await page.goto(url + '?trace');
  await waitScene(page, 0);
  assert.strictEqual(await page.evaluate(() => window.excavator.setting('SoundOn')), sound);
  assert.strictEqual(await page.evaluate(() => window.excavator.setting('level')), 2);
  await click('SoundButton');
  await centre(page, 'SoundOffButton');
  assert.strictEqual(await page.evaluate(() => window.excavator.rect('SoundOnButton')), null);
  await click('SoundDoneButton');
  await click('PlayButton');
  await waitScene(page, 1);
  // Level 2 now opens: its button leads into the gameplay scene.
  await click('Level2');
  await waitLine(page, /log Current2/, await lineCount(page));
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('with the network cut after the first visit, a reload still plays', async () => {
  const context = await browser.newContext(phone);
  const {page, problems} = await open(context, url);
  await waitScene(page, 0);
  await until(page, async () => {
    const reg = await navigator.serviceWorker.ready;
    return reg.active.state === 'activated' && navigator.serviceWorker.controller !== null && window.excavator.offline !== null;
  });
  await context.setOffline(true);
  await page.reload();
  await waitScene(page, 0);
  const play = await centre(page, 'PlayButton');
  await page.touchscreen.tap(play.x, play.y);
  await waitScene(page, 1);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('a new build replaces the old offline cache', async () => {
  const context = await browser.newContext(phone);
  const {page, problems} = await open(context, url);
  await waitScene(page, 0);
  const cacheNames = () => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('excavator-')));
  await until(page, async () => (await caches.keys()).some((k) => k.startsWith('excavator-')));
  const [old] = await cacheNames();
  const worker = require('node:fs').readFileSync(require('node:path').join(process.env.EXC_SITE, 'sw.js'), 'utf8');
  replaced.set('sw.js', worker.replace(old, old + 'n'));
  try {
    await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
    await until(page, async (name) => {
      const keys = (await caches.keys()).filter((k) => k.startsWith('excavator-'));
      return keys.length === 1 && keys[0] === name;
    }, old + 'n');
  } finally {
    replaced.clear();
  }
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('links open in a new tab, and a screenshot comes as a download', async () => {
  const context = await browser.newContext({viewport: {width: 480, height: 270}});
  const referrers = [];
  await context.route(/example\.com/, (r) => {
    referrers.push(r.request().headers()['referer'] || '');
    return r.fulfill({status: 200, body: 'ok'});
  });
  const {page, problems} = await open(context, url + '?devtools&trace');
  await waitScene(page, 0);
  const privacy = await centre(page, 'PrivacyButton');
  const [tab] = await Promise.all([context.waitForEvent('page'), page.mouse.click(privacy.x, privacy.y)]);
  await tab.waitForURL(/^https:\/\/www\.example\.com\/privacy/);
  // The linked page has no way back to the game and is not told where it came from; the
  // game was told a tab opened (no report).
  assert.strictEqual(await tab.evaluate(() => window.opener), null);
  assert.strictEqual(await tab.evaluate(() => document.referrer), '');
  assert.deepStrictEqual(referrers, ['']);
  await tab.close();
  await page.bringToFront();
  const [download] = await Promise.all([page.waitForEvent('download', {timeout: 30000}), page.keyboard.press('f')]);
  assert.match(download.suggestedFilename(), /\.png$/);
  const file = await download.path();
  const head = require('node:fs').readFileSync(file).subarray(0, 8);
  assert.deepStrictEqual([...head], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('damaged stored settings are kept aside and the game starts with defaults, as on the desktop', async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  const {page} = await open(context, url + '?trace');
  await waitScene(page, 0);
  // Damage the saved file behind the game's back, save it, and come again.
  await page.evaluate(() => new Promise((resolve) => {
    FS.writeFile('/save/settings.json', '{"level": 5, "SoundOn":');
    FS.syncfs(false, resolve);
  }));
  const {page: again, problems} = await open(context, url + '?trace');
  await page.close();
  await waitScene(again, 0);
  assert.strictEqual(await again.evaluate(() => window.excavator.setting('level')), -1);
  await waitLine(again, /error stored settings .* damaged; kept them as \/save\/settings\.json\.damaged/);
  assert.deepStrictEqual(problems, []);
  await again.waitForFunction(() => FS.analyzePath('/save/settings.json.damaged').exists, null, {polling: 50});
  await context.close();
});

test('a phone held upright is asked to turn', async () => {
  const context = await browser.newContext({viewport: {width: 412, height: 892}, hasTouch: true, isMobile: true, deviceScaleFactor: 3});
  const {page, problems} = await open(context, url);
  await waitScene(page, 0);
  assert.ok(await page.isVisible('text=Turn your phone'));
  await page.setViewportSize({width: 892, height: 412});
  // Sideways the game shows, drawn at two device pixels per page pixel, not three.
  await page.waitForFunction(() => document.getElementById('canvas').width === 892 * 2, null, {polling: 50});
  assert.ok(!(await page.isVisible('text=Turn your phone')));
  assert.deepStrictEqual(problems, []);
  await context.close();
});

// No permission prompt at the menu: without the player's word the consent region
// comes from the time zone; with the position turned on in the settings, from the browser.
test('the consent event names the region from the time zone, and the position is asked for only when turned on', async () => {
  const cases = [
    {timezoneId: 'America/New_York', event: 'Non EU-Country: US', consent: 1},
    {timezoneId: 'Europe/Berlin', event: 'EU-Country: DE', consent: -1},
    {timezoneId: 'Asia/Tokyo', event: 'Non EU-Country: JP', consent: 1},
    {timezoneId: 'Europe/Berlin', usePosition: true, event: 'Non EU-Country: US', consent: 1, location: /log Location: 40\.7 -74 /},
  ];
  for (const c of cases) {
    const context = await browser.newContext({viewport: {width: 640, height: 360}, timezoneId: c.timezoneId,
      geolocation: {latitude: 40.7, longitude: -74.0}, permissions: ['geolocation']});
    await context.addInitScript(() => {
      window.__asked = [];
      const g = navigator.geolocation;
      for (const m of ['getCurrentPosition', 'watchPosition']) {
        const original = g[m].bind(g);
        g[m] = (...a) => { window.__asked.push(m); return original(...a); };
      }
      const query = navigator.permissions.query.bind(navigator.permissions);
      navigator.permissions.query = (d) => { window.__asked.push('permissions ' + d.name); return query(d); };
    });
    let {page, problems} = await open(context, url + '?trace');
    if (c.usePosition) {
      await waitScene(page, 0);
      await page.evaluate(() => new Promise((resolve) => {
        FS.writeFile('/save/settings.json', '{"UsePosition": 1}');
        FS.syncfs(false, resolve);
      }));
      const again = await open(context, url + '?trace');
      await page.close();
      ({page, problems} = again);
    }
    const name = `${c.timezoneId}${c.usePosition ? ' with the position on' : ''}`;
    if (c.location) await waitLine(page, c.location);
    await page.waitForFunction((event) => {
      const f = '/save/analytics.jsonl';
      return FS.analyzePath(f).exists && FS.readFile(f, {encoding: 'utf8'}).split('\n').some((l) => l && JSON.parse(l).event === event);
    }, c.event, {polling: 100, timeout: 30000});
    await waitScene(page, 0);
    assert.strictEqual(await page.evaluate(() => window.excavator.setting('TC_Consent')), c.consent, name);
    const asked = await page.evaluate(() => window.__asked);
    if (c.usePosition) assert.ok(asked.includes('getCurrentPosition'), `${name}: the position was not asked for`);
    else assert.deepStrictEqual(asked, [], `${name}: a permission was asked for at the menu`);
    assert.deepStrictEqual(problems, [], name);
    await context.close();
  }
});

// ---- a first visit: compressed, and each file over the network once ----

test('a first visit downloads each file once, compressed, and the offline cache is filled from it', async () => {
  const fs = require('node:fs'), path = require('node:path');
  const context = await browser.newContext(phone);
  stats.bytes = 0;
  stats.requests.length = 0;
  const {page, problems} = await open(context, url);
  await waitScene(page, 0);
  await page.waitForFunction(() => window.excavator.offline !== null, null, {polling: 100, timeout: 30000});
  const files = await page.evaluate(async (name) => (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname),
    await page.evaluate(() => window.excavator.offline));
  // Every file the offline cache holds, at its gzip size (brotli is smaller still).
  const site = process.env.EXC_SITE;
  const names = files.map((f) => f.replace(/^\//, '') || 'index.html');
  const gzipped = [...new Set(names)].reduce((n, f) => n + fs.statSync(path.join(site, f + '.gz')).size, 0);
  assert.ok(names.some((f) => /\.wasm$/.test(f)) && names.some((f) => /\.data$/.test(f)), `cache holds ${names}`);
  assert.ok(stats.bytes <= 1.1 * gzipped, `${stats.bytes} bytes sent for a ${gzipped}-byte compressed build: ${JSON.stringify(stats.requests)}`);
  for (const r of stats.requests) {
    assert.ok(r.encoding === 'br' || r.encoding === 'gzip' || /\.png$/.test(r.name), `${r.name} was sent uncompressed`);
  }
  const big = stats.requests.filter((r) => /\.(wasm|data)$/.test(r.name)).map((r) => r.name);
  assert.strictEqual(big.length, new Set(big).size, `a big file was sent twice: ${big}`);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('the host sends compressed copies, long-lived caching for hashed names and revalidation for the rest', async () => {
  const fs = require('node:fs');
  const hashed = fs.readdirSync(process.env.EXC_SITE).find((f) => /^excavator\.[0-9a-f]{16}\.wasm$/.test(f));
  assert.ok(hashed, 'no content-hashed wasm in the site');
  const get = (name, encoding) => new Promise((resolve, reject) => {
    require('node:http').get(url + name, {headers: {'accept-encoding': encoding}}, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({headers: res.headers, body: Buffer.concat(chunks)}));
    }).on('error', reject);
  });
  const rows = [
    {name: hashed, encoding: 'gzip, deflate, br', want: 'br', cache: /max-age=31536000.*immutable/},
    {name: hashed, encoding: 'gzip', want: 'gzip', cache: /max-age=31536000/},
    {name: hashed, encoding: 'identity', want: undefined, cache: /max-age=31536000/},
    {name: 'index.html', encoding: 'br;q=0, gzip', want: 'gzip', cache: /no-cache/},
    {name: 'sw.js', encoding: 'br', want: 'br', cache: /no-cache/},
  ];
  const raw = fs.readFileSync(require('node:path').join(process.env.EXC_SITE, hashed));
  for (const r of rows) {
    const {headers, body} = await get(r.name, r.encoding);
    assert.strictEqual(headers['content-encoding'], r.want, `${r.name} for "${r.encoding}"`);
    assert.match(headers['cache-control'], r.cache, r.name);
    assert.match(headers.vary || '', /accept-encoding/i, r.name);
    if (r.name === hashed) {
      const zlib = require('node:zlib');
      const plain = r.want === 'br' ? zlib.brotliDecompressSync(body) : r.want === 'gzip' ? zlib.gunzipSync(body) : body;
      assert.ok(plain.equals(raw), `${r.name} as ${r.want} is not the file`);
    }
  }
});

test('the loading bar counts the bytes received and is full only once all have come', async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    // Every value the bar is given, in order (a local host may deliver it all before the page has loaded).
    window.__bar = [];
    const set = Element.prototype.setAttribute;
    Element.prototype.setAttribute = function (name, value) {
      if (this.id === 'bar' && name === 'aria-valuenow') window.__bar.push(Number(value));
      return set.call(this, name, value);
    };
  });
  const {page, problems} = await open(context, url);
  await waitScene(page, 0);
  const values = [0].concat(await page.evaluate(() => window.__bar));
  // The bar's whole is the files' decoded size: the count is of decoded bytes.
  const build = JSON.parse(await page.evaluate(() => document.getElementById('build').textContent));
  const size = (f) => require('node:fs').statSync(require('node:path').join(process.env.EXC_SITE, f)).size;
  assert.deepStrictEqual([build.wasmSize, build.dataSize], [size(build.wasm), size(build.data)]);
  assert.strictEqual(values[0], 0, `${values}`);
  assert.ok(values.every((v, i) => i === 0 || v >= values[i - 1]), `the bar went back: ${values}`);
  // How many steps a local host gives depends on how the chunks meet the page's reads: on a
  // busy machine the wasm and the data may each land whole. A count moves before it is full.
  assert.ok(values.some((v) => v > 0 && v < 100), `no step between empty and full: ${values}`);
  // Full exactly once, at the end: a total that undercounts the build would sit at 100 early.
  assert.deepStrictEqual(values.filter((v) => v === 100).length, 1, `${values}`);
  assert.strictEqual(values[values.length - 1], 100, `${values}`);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('the preload hints start the wasm and data requests, and the page takes those very responses', async () => {
  const context = await browser.newContext(phone);
  const warnings = [];
  context.on('console', (m) => { if (/preload/i.test(m.text())) warnings.push(m.text()); });
  const {page, problems} = await open(context, url);
  await waitScene(page, 0);
  const entries = await page.evaluate(() => performance.getEntriesByType('resource')
    .map((e) => ({name: new URL(e.name).pathname, initiator: e.initiatorType})));
  for (const ext of ['wasm', 'data']) {
    const mine = entries.filter((e) => e.name.endsWith('.' + ext));
    assert.deepStrictEqual(mine.map((e) => e.initiator), ['link'], `${ext}: ${JSON.stringify(entries)}`);
  }
  assert.deepStrictEqual(warnings, []);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('the page allows zoom and has a description; the canvas keeps every touch; the manifest has an id, screenshots and a maskable icon of its own', async () => {
  const fs = require('node:fs'), path = require('node:path');
  const context = await browser.newContext(phone);
  const {page, problems} = await open(context, url);
  await waitScene(page, 0);
  const head = await page.evaluate(() => ({
    viewport: document.querySelector('meta[name=viewport]').content,
    description: (document.querySelector('meta[name=description]') || {content: ''}).content,
    touchAction: getComputedStyle(document.getElementById('canvas')).touchAction,
  }));
  assert.doesNotMatch(head.viewport, /user-scalable\s*=\s*(no|0)|maximum-scale\s*=\s*1(\.0*)?(\s|,|$)/, head.viewport);
  assert.ok(head.description.trim().length > 0, 'no meta description');
  assert.strictEqual(head.touchAction, 'none');

  const cdp = await context.newCDPSession(page);
  const {errors, data} = await cdp.send('Page.getAppManifest');
  assert.deepStrictEqual(errors, []);
  const manifest = JSON.parse(data);
  assert.ok(manifest.id, 'the manifest has no id');
  // A picture's size as its PNG header says.
  const size = (src) => {
    const png = fs.readFileSync(path.join(process.env.EXC_SITE, src));
    return `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`;
  };
  const purposes = (i) => (i.purpose || 'any').split(/\s+/);
  const maskable = manifest.icons.filter((i) => purposes(i).includes('maskable'));
  const plain = manifest.icons.filter((i) => purposes(i).includes('any'));
  assert.ok(maskable.length > 0, 'no maskable icon');
  for (const i of maskable) assert.ok(!plain.some((p) => p.src === i.src), `${i.src} is the plain icon masked`);
  assert.ok(plain.some((i) => i.sizes === '512x512') && plain.some((i) => i.sizes === '192x192'), 'no 192 and 512 px icons');
  assert.ok((manifest.screenshots || []).length > 0, 'no screenshots');
  for (const i of manifest.icons.concat(manifest.screenshots)) assert.strictEqual(size(i.src), i.sizes, i.src);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

// ---- the phone's habits ----

test('the back key in a level opens the pause menu and the game stays on the page', async () => {
  const context = await browser.newContext(phone);
  const {page, problems} = await level1(context);
  const where = page.url();
  const go = await centre(page, 'Throttle');
  await page.touchscreen.tap(go.x, go.y);  // a gesture, after which the page may hold back
  await page.evaluate(() => history.back());
  await centre(page, 'PauseDialog');
  assert.strictEqual(await page.evaluate(() => window.excavator.timeScale()), 0);
  // Back once more closes the pause window, as Escape does, and the level plays on.
  await page.keyboard.press('Shift');  // a key: the guard is placed again
  await page.evaluate(() => history.back());
  await page.waitForFunction(() => window.excavator.rect('PauseDialog') === null, null, {polling: 50});
  const frames = await page.evaluate(() => window.excavator.frames);
  await page.waitForFunction((f) => window.excavator.frames > f + 5, frames, {polling: 50});
  assert.strictEqual(page.url(), where);
  assert.strictEqual(await page.evaluate(() => window.excavator.scene()), 2);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('a screen wake lock is asked for in a level, again after the page comes back, and not at the menu', async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    window.__wake = [];
    const sentinel = () => {
      const t = new EventTarget();
      t.released = false;
      t.release = () => { t.released = true; t.dispatchEvent(new Event('release')); return Promise.resolve(); };
      return t;
    };
    Object.defineProperty(navigator, 'wakeLock', {configurable: true, value: {
      request: (type) => { window.__wake.push(type); const s = sentinel(); window.__lock = s; return Promise.resolve(s); },
    }});
  });
  const menu = await open(context, url + '?trace');
  await waitScene(menu.page, 0);
  await menu.page.waitForFunction(() => window.excavator.frames > 5, null, {polling: 50});
  assert.deepStrictEqual(await menu.page.evaluate(() => window.__wake), []);
  await menu.page.close();

  const {page, problems} = await level1(context);
  await page.waitForFunction(() => window.__wake.length === 1, null, {polling: 50});
  assert.deepStrictEqual(await page.evaluate(() => window.__wake), ['screen']);
  // Hidden, the browser lets the lock go; shown again, it is asked for again.
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', {value: true, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
    window.__lock.release();
    Object.defineProperty(document, 'hidden', {value: false, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForFunction(() => window.__wake.length === 2, null, {polling: 50});
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('with safe-area insets every button of the menu and the level stays inside them', async () => {
  const context = await browser.newContext({viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true, deviceScaleFactor: 3});
  const insets = {left: 47, top: 0, right: 47, bottom: 21};
  await context.addInitScript((i) => {
    document.addEventListener('DOMContentLoaded', () => {
      for (const side of Object.keys(i)) document.documentElement.style.setProperty('--inset-' + side, i[side] + 'px');
    });
  }, insets);
  const check = async (page, what) => {
    const widgets = await page.evaluate(() => window.excavator.widgets());
    assert.ok(widgets.length > 3, `${what}: only ${widgets.length} widgets`);
    const outside = widgets.filter((w) => w.x0 < insets.left - 0.5 || w.y0 < insets.top - 0.5 ||
      w.x1 > 844 - insets.right + 0.5 || w.y1 > 390 - insets.bottom + 0.5);
    assert.deepStrictEqual(outside.map((w) => w.name), [], `${what}: outside the safe area`);
  };
  const menu = await open(context, url + '?trace');
  await waitScene(menu.page, 0);
  await check(menu.page, 'main menu');
  // EXC_SHOTS=DIR keeps pictures of the layout to look at.
  const shot = (p, name) => process.env.EXC_SHOTS && p.screenshot({path: require('node:path').join(process.env.EXC_SHOTS, name)});
  await shot(menu.page, 'insets-menu.png');
  await menu.page.close();
  const {page, problems} = await level1(context);
  await check(page, 'level 1');
  await shot(page, 'insets-level.png');
  await page.evaluate(() => {
    for (const side of ['left', 'top', 'right', 'bottom']) document.documentElement.style.removeProperty('--inset-' + side);
    window.excavator.resize();
  });
  await shot(page, 'no-insets-level.png');
  assert.deepStrictEqual(problems.concat(menu.problems), []);
  await context.close();
});

test('on a phone the open arm panel leaves the driving buttons in use: REV drives with it open', async () => {
  const context = await browser.newContext({viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true, deviceScaleFactor: 3});
  const {page, problems} = await level1(context);
  const touch = await fingers(page);
  // Level 1 opens facing the pile: GO held brings the machine onto the mark.
  const from = await lineCount(page);
  await touch.press(1, await centre(page, 'Throttle'));
  await waitLine(page, /text Alert Use Excavator Controls/, from, 60000);
  await touch.lift(1);
  const arm = await centre(page, 'Exacavator');
  await page.touchscreen.tap(arm.x, arm.y);
  await page.waitForFunction(() => window.excavator.rect('SliderToolMiddle') !== null, null, {polling: 50});
  const start = await player(page);
  await touch.press(2, await centre(page, 'Reverse'));
  await page.waitForFunction((p0) => {
    const p = window.excavator.player();
    return p && Math.hypot(p.x - p0.x, p.z - p0.z) > 0.5;
  }, start, {polling: 50, timeout: 20000});
  await touch.lift(2);
  assert.notStrictEqual(await page.evaluate(() => window.excavator.rect('SliderToolMiddle')), null, 'the panel stays open');
  assert.deepStrictEqual(problems, []);
  await context.close();
});

// The world drawn smaller when frames run late: the HUD keeps its place and its crisp edges.
test('a smaller world leaves every widget where it was and the HUD as sharp', async () => {
  const look = async (scale) => {
    const context = await browser.newContext({viewport: {width: 844, height: 390}, deviceScaleFactor: 2, hasTouch: true, isMobile: true});
    const {page, problems} = await open(context, url + `?level=1&trace&scale=${scale}`);
    await waitScene(page, 2);
    await waitLine(page, /text Alert /);
    await page.waitForFunction((s) => Math.abs(window.excavator.sceneScale() - s) < 0.01, scale, {polling: 50});
    const widgets = await page.evaluate(() => window.excavator.widgets());
    const go = widgets.find((w) => w.name === 'Throttle');
    assert.ok(go, 'no GO button');
    const clip = {x: go.x0, y: go.y0, width: go.x1 - go.x0, height: go.y1 - go.y0};
    const shot = pixels(await page.screenshot({clip}));
    assert.deepStrictEqual(problems, []);
    await context.close();
    return {widgets, shot};
  };
  const full = await look(1), small = await look(0.4);
  const place = (ws) => ws.map((w) => `${w.name} ${[w.x0, w.y0, w.x1, w.y1].map((v) => v.toFixed(1)).join(' ')}`).sort();
  assert.deepStrictEqual(place(small.widgets), place(full.widgets));
  // The GO button's pixels, label and rim, alike at both scales: drawn at the canvas's size.
  const a = full.shot, b = small.shot;
  assert.deepStrictEqual([b.width, b.height], [a.width, a.height]);
  let differing = 0;
  for (let i = 0; i < a.width * a.height; ++i) {
    const p = i * a.channels, q = i * b.channels;
    if (Math.abs(a.data[p] - b.data[q]) + Math.abs(a.data[p + 1] - b.data[q + 1]) + Math.abs(a.data[p + 2] - b.data[q + 2]) > 60) ++differing;
  }
  assert.ok(differing < 0.005 * a.width * a.height, `${differing} of ${a.width * a.height} pixels of GO differ`);
});

test('a WebGL context lost and given back mid-level pauses, then plays on with the same progress', async () => {
  const context = await browser.newContext(phone);
  const {page, problems} = await level1(context);
  const touch = await fingers(page);
  const go = await centre(page, 'Throttle');
  const start = await player(page);
  const moved = (from, metres) => page.waitForFunction(([p0, d]) => {
    const p = window.excavator.player();
    return p && Math.hypot(p.x - p0.x, p.z - p0.z) > d;
  }, [from, metres], {polling: 50, timeout: 40000});
  await touch.press(1, go);
  await moved(start, 1);
  await touch.lift(1);
  const lines = await lineCount(page);
  await page.evaluate(() => {
    window.__lose = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.__lose.loseContext();
  });
  await page.waitForFunction(() => window.excavator.contextLost === 1, null, {polling: 50});
  await centre(page, 'PauseDialog');
  assert.strictEqual(await page.evaluate(() => window.excavator.timeScale()), 0);
  const before = await player(page);
  await page.evaluate(() => window.__lose.restoreContext());
  await page.waitForFunction(() => window.excavator.contextRestored === 1, null, {polling: 50});
  const frames = await page.evaluate(() => window.excavator.frames);
  await page.waitForFunction((f) => window.excavator.frames > f + 5, frames, {polling: 50});
  assert.ok(distinctColours(await page.screenshot()) > 40, 'the level looks blank after the context came back');
  // Resumed, the excavator drives on from where it stood: the level was not started again.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.excavator.timeScale() > 0, null, {polling: 50});
  const after = await player(page);
  assert.ok(Math.hypot(after.x - before.x, after.z - before.z) < 0.5, `moved from ${JSON.stringify(before)} to ${JSON.stringify(after)}`);
  assert.ok(Math.hypot(after.x - start.x, after.z - start.z) > 1, 'back at the start');
  await touch.press(1, go);
  await moved(after, 1);
  await touch.lift(1);
  const later = await page.evaluate((n) => window.excavator.lines.slice(n), lines);
  assert.deepStrictEqual(later.filter((l) => /log Current\d/.test(l)), [], 'the level started again');
  assert.strictEqual(await page.evaluate(() => window.excavator.scene()), 2);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('key hints stay hidden under touch and show once a key is pressed', async () => {
  const context = await browser.newContext(phone);
  const {page, problems} = await level1(context);
  const touch = await fingers(page);
  const go = await centre(page, 'Throttle');
  await touch.press(1, go);
  await touch.lift(1);
  const label = () => page.evaluate(() => window.excavator.text('Throttle/Label'));
  assert.strictEqual(await label(), 'GO');
  await page.keyboard.press('Shift');
  await page.waitForFunction(() => window.excavator.text('Throttle/Label') !== 'GO', null, {polling: 50});
  assert.strictEqual(await label(), 'GO\nW / \u2191');
  assert.deepStrictEqual(problems, []);
  await context.close();

  // A key pressed while the game still loads counts as well.
  const early = await browser.newContext(phone);
  await early.addInitScript(() => {
    document.addEventListener('DOMContentLoaded', () => window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Shift'})));
  });
  const loaded = await level1(early);
  await centre(loaded.page, 'Throttle');
  assert.strictEqual(await loaded.page.evaluate(() => window.excavator.text('Throttle/Label')), 'GO\nW / \u2191');
  assert.deepStrictEqual(loaded.problems, []);
  await early.close();
});

test('a long press opens no context menu anywhere on the page', async () => {
  const context = await browser.newContext(phone);
  const {page, problems} = await open(context, url);
  await waitScene(page, 0);
  const blocked = await page.evaluate(() => ['canvas', 'loading', 'note', 'turn'].map((id) => {
    const e = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
    document.getElementById(id).dispatchEvent(e);
    return e.defaultPrevented;
  }));
  assert.deepStrictEqual(blocked, [true, true, true, true]);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('without WebGL 2 the page says so in plain words', async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
    };
  });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => /needs WebGL 2/.test(document.getElementById('loading-text').textContent), null, {polling: 50});
  assert.ok(await page.isVisible('#loading'));
  await context.close();
});

// ---- stored progress: tabs at once, storage that fails ----

// Stores settings behind the game's back, as an earlier visit would have.
async function storeSettings(page, text) {
  await page.evaluate((t) => new Promise((resolve) => {
    FS.writeFile('/save/settings.json', t);
    FS.syncfs(false, resolve);
  }), text);
}

async function settingOf(page, key) {
  return page.evaluate((k) => window.excavator.setting(k), key);
}

// A setting changed in the game, and the save that follows it finished.
async function change(page, key, value) {
  const before = await page.evaluate(([k, v]) => {
    window.excavator.setSetting(k, v);
    return {syncs: window.excavator.syncs, frames: window.excavator.frames};
  }, [key, value]);
  // The frame's end writes the file; the save it asks for comes after any save under way.
  await page.waitForFunction((b) => window.excavator.frames > b.frames + 1 && !window.excavator.saving() &&
    window.excavator.syncs > b.syncs, before, {polling: 50});
}

test('two tabs each unlock a level: the other tab shows it at once, and a fresh start has both', async () => {
  const context = await browser.newContext({viewport: {width: 640, height: 360}});
  const {page: a, problems} = await open(context, url + '?trace');
  const {page: b} = await open(context, url + '?trace');
  await waitScene(a, 0);
  await waitScene(b, 0);
  await change(a, 'level', 3);
  await b.waitForFunction(() => window.excavator.setting('level') === 3, null, {polling: 50});
  // Both change at once, each knowing nothing of the other's change.
  await Promise.all([change(a, 'stars1', 3), change(b, 'stars2', 2), change(b, 'SoundOn', 1)]);
  await change(a, 'level', 2);  // a stale tab never takes progress back
  const {page: fresh} = await open(context, url + '?trace');
  await waitScene(fresh, 0);
  assert.deepStrictEqual(await Promise.all(['level', 'stars1', 'stars2', 'SoundOn'].map((k) => settingOf(fresh, k))), [3, 3, 2, 1]);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('stored data that cannot be read at start is never written over, and the player is told', async () => {
  const context = await browser.newContext({viewport: {width: 640, height: 360}});
  const {page: first} = await open(context, url + '?trace');
  await waitScene(first, 0);
  await storeSettings(first, '{"level": 3}');
  await first.close();
  // This time the browser refuses its storage, as private modes and blocked storage do.
  const blocked = await context.newPage();
  await blocked.addInitScript(() => {
    IDBFactory.prototype.open = function () { throw new DOMException('storage is blocked', 'SecurityError'); };
  });
  await blocked.goto(url + '?trace');
  await waitScene(blocked, 0);
  await blocked.waitForFunction(() => /Progress cannot be kept in this browser/.test(window.excavator.note()), null, {polling: 50});
  assert.strictEqual(await settingOf(blocked, 'level'), -1, 'play goes on from defaults in memory');
  await blocked.evaluate(() => window.excavator.setSetting('SoundOn', 1));
  await blocked.waitForFunction(() => window.excavator.setting('SoundOn') === 1, null, {polling: 50});
  await blocked.evaluate(() => new Promise((r) => setTimeout(r, 0)));  // the save it would have made
  assert.strictEqual(await blocked.evaluate(() => window.excavator.syncs), 0);
  await blocked.close();
  const {page: again, problems} = await open(context, url + '?trace');
  await waitScene(again, 0);
  assert.strictEqual(await settingOf(again, 'level'), 3);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

// Storage that refuses every write while the game plays: full, or blocked for the site.
const kRefusals = [
  {name: 'a full storage', error: 'QuotaExceededError', message: 'the quota has been exceeded', says: /storage for the game is full/, cause: 'quota'},
  {name: 'storage blocked while playing', error: 'SecurityError', message: 'storage is blocked', says: /does not let the game store data/, cause: 'security'},
];
for (const c of kRefusals) {
  test(`${c.name} is told once, keeps what it held, and the save is made once writes work again`, async () => {
    const context = await browser.newContext({viewport: {width: 640, height: 360}});
    await context.addInitScript((r) => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function () {
        if (window.__refuse) throw new DOMException(r.message, r.error);
        return put.apply(this, arguments);
      };
    }, c);
    const {page, problems} = await open(context, url + '?trace');
    await waitScene(page, 0);
    await change(page, 'level', 2);
    await page.evaluate(() => { window.__refuse = true; });
    await page.evaluate(() => window.excavator.setSetting('level', 3));
    await page.waitForFunction((says) => new RegExp(says).test(window.excavator.note()), c.says.source, {polling: 50});
    await page.evaluate(() => { window.excavator.setSetting('stars1', 2); });
    await page.waitForFunction((m) => window.excavator.errors.filter((e) => e.startsWith('saving: ') && e.includes(m)).length >= 2,
      c.message, {polling: 50});
    assert.deepStrictEqual(Object.keys(await page.evaluate(() => window.excavator.storageTold)), [c.cause], 'told once');
    // Meanwhile the stored data is what was saved before writes were refused.
    const {page: meanwhile} = await open(context, url + '?trace');
    await waitScene(meanwhile, 0);
    assert.strictEqual(await settingOf(meanwhile, 'level'), 2);
    await meanwhile.close();
    // Writes work again: the pending save is made without any further change.
    const syncs = await page.evaluate(() => window.excavator.syncs);
    await page.evaluate(() => { window.__refuse = false; });
    await page.waitForFunction((n) => window.excavator.syncs > n, syncs, {polling: 100, timeout: 30000});
    const {page: after} = await open(context, url + '?trace');
    await waitScene(after, 0);
    assert.strictEqual(await settingOf(after, 'level'), 3);
    assert.strictEqual(await settingOf(after, 'stars1'), 2);
    assert.deepStrictEqual(problems, []);
    await context.close();
  });
}

// The analytics the game keeps in the page's storage, as text ('' before the first line).
function analyticsText() {
  const f = '/save/analytics.jsonl';
  return FS.analyzePath(f).exists ? FS.readFile(f, {encoding: 'utf8'}) : '';
}

test('a refused position is location switched off: nothing is recorded', async () => {
  const context = await browser.newContext({viewport: {width: 640, height: 360}});
  // The player answers the browser's question with no.
  await context.addInitScript(() => {
    navigator.geolocation.getCurrentPosition = (ok, fail) => setTimeout(() => fail({code: 1, PERMISSION_DENIED: 1}), 0);
  });
  const first = await open(context, url);
  await waitScene(first.page, 0);
  // The position turned on in the settings, so the browser is asked.
  await first.page.evaluate(() => new Promise((resolve) => {
    FS.writeFile('/save/settings.json', '{"UsePosition": 1}');
    FS.syncfs(false, resolve);
  }));
  const {page, problems} = await open(context, url + '?trace');
  await first.page.close();
  const ended = await waitLine(page, /log (Location switched off|Unable to determine device location)/);
  assert.match(ended, /Location switched off/);
  assert.doesNotMatch(await page.evaluate(analyticsText), /Country/);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('the database deleted while playing: the next save writes back all the tab holds', async () => {
  const context = await browser.newContext({viewport: {width: 640, height: 360}});
  const {page, problems} = await open(context, url + '?trace');
  await waitScene(page, 0);
  await change(page, 'level', 4);
  // Deleting waits for the game to let go of the database.
  await page.evaluate(() => new Promise((resolve, reject) => {
    const r = indexedDB.deleteDatabase('/save');
    r.onsuccess = resolve;
    r.onerror = () => reject(r.error);
  }));
  await change(page, 'SoundOn', 1);
  const {page: after} = await open(context, url + '?trace');
  await waitScene(after, 0);
  assert.strictEqual(await settingOf(after, 'level'), 4);
  assert.strictEqual(await settingOf(after, 'SoundOn'), 1);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

// Tilt steering reads the screen's angle: a phone turned over (landscape the other way
// round) reports the same lean with the opposite sign along its own axes, and steers the
// same way.
test('a phone turned over in landscape steers the same way for the same lean', async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    window.__angle = 90;
    if (screen.orientation) Object.defineProperty(screen.orientation, 'angle', {get: () => window.__angle, configurable: true});
  });
  const {page, problems} = await level1(context);
  const touch = await fingers(page);
  const gear = await centre(page, 'SettingsButton');
  await page.touchscreen.tap(gear.x, gear.y);
  const tilt = await centre(page, 'TiltButton');
  await page.touchscreen.tap(tilt.x, tilt.y);
  await page.waitForFunction(() => window.excavator.rect('SettingsDialog') === null, null, {polling: 50});
  // The screen's right edge lowered: along the device's own axes that is +y at 90 and -y at 270.
  const lean = (angle, y) => page.evaluate(([a, gy]) => {
    clearInterval(window.__motion);
    window.__angle = a;
    const g = 9.81, push = () => window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
      accelerationIncludingGravity: {x: 0, y: g * gy, z: g * 0.87}, interval: 16,
    }));
    push();
    window.__motion = setInterval(push, 16);
  }, [angle, y]);
  const go = await centre(page, 'Throttle');
  await lean(90, 0.5);
  await touch.press(1, go);
  const oneWay = await movesAndTurns(page, await player(page));
  await lean(270, -0.5);
  const turnedOver = await movesAndTurns(page, await player(page));
  await touch.lift(1);
  await page.evaluate(() => clearInterval(window.__motion));
  assert.strictEqual(turnedOver, oneWay);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

// A pick, a tip and a won level's end each buzz the phone; with vibration off, none does.
test('picks, tips and a level end buzz the device, unless vibration is off', async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    window.buzzes = [];
    navigator.vibrate = (ms) => { window.buzzes.push(ms); return true; };
  });
  const {page, problems} = await open(context, url + '?level=1&autoplay=1&trace');
  await waitLine(page, /active LevelComplete 1/, 0, 90000);
  await page.waitForFunction(() => window.buzzes.includes(120), null, {polling: 50});
  const on = await page.evaluate(() => window.buzzes);
  assert.ok(on.filter((ms) => ms === 30).length >= 2, `a pick and a tip buzz: ${on}`);
  await change(page, 'Vibration', 0);
  await page.goto(url + '?level=1&autoplay=1&trace');
  await waitLine(page, /active LevelComplete 1/, 0, 90000);
  assert.deepStrictEqual(await page.evaluate(() => window.buzzes), []);
  assert.deepStrictEqual(problems, []);
  await context.close();
});

// A key of the player's choosing, stored in the browser: it drives after a reload, the
// shipped key does not, and the GO button names the new key.
test('a key of the player\'s own drives after a reload, and the GO button names it', async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  const {page, problems} = await open(context, url + '?trace');
  await waitScene(page, 0);
  await change(page, 'KeyDriveForward', 84);  // T
  await page.goto(url + '?level=1&trace');
  await waitScene(page, 2);
  await waitLine(page, /text Alert /);
  await waitLine(page, /text Label GO\|.*>T \/ /);
  const from = await player(page);
  await page.keyboard.down('w');
  for (let i = 0; i < 30; ++i) await page.evaluate(() => new Promise((r) => requestAnimationFrame(r)));
  await page.keyboard.up('w');
  const still = await player(page);
  assert.ok(Math.hypot(still.x - from.x, still.z - from.z) < 0.2, 'W no longer drives');
  await page.keyboard.down('t');
  await page.waitForFunction((p0) => {
    const p = window.excavator.player();
    return p && Math.hypot(p.x - p0.x, p.z - p0.z) > 1;
  }, from, {polling: 50, timeout: 40000});
  await page.keyboard.up('t');
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('leaving the page records the quit, as QUIT does, and saves it', async () => {
  const context = await browser.newContext({viewport: {width: 640, height: 360}});
  const {page, problems} = await open(context, url + '?trace');
  await waitScene(page, 0);
  const syncs = await page.evaluate(() => window.excavator.syncs);
  await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')));
  assert.match(await page.evaluate(analyticsText), /User left the game/);
  await until(page, (n) => window.excavator.syncs > n, syncs);
  assert.deepStrictEqual(problems, []);
  await page.close();
  // Saved: the next visit reads the line back from the page's storage.
  const next = await open(context, url);
  await waitScene(next.page, 0);
  assert.match(await next.page.evaluate(analyticsText), /User left the game/);
  await context.close();
});

test('a level file in the address is built and won by the built-in player; an address that is no level file starts the game as usual', async () => {
  const fs = require('node:fs');
  const path = require('node:path');
  const file = fs.readFileSync(path.join(__dirname, '..', '..', 'tests', 'fixtures', 'level_9.json'));
  const context = await browser.newContext(phone);
  const {page, problems} = await open(context, url + '?autoplay=all&trace&levelfile=' + file.toString('base64url'));
  await waitLine(page, /^\/played\/level\.json: won in /, 0, 240000);
  assert.deepStrictEqual(problems, []);
  await context.close();

  for (const bad of ['..%2F..%2Fassets%2Flevels%2Flevel_1.json', 'A'.repeat(100000), '%00%01', 'e30*']) {
    const c = await browser.newContext(phone);
    const {page: p, problems: seen} = await open(c, url + '?trace&levelfile=' + bad);
    await waitScene(p, 0);
    assert.ok(seen.some((s) => s.includes('levelfile: not a level file')), seen.join('\n'));
    assert.ok(!(await p.evaluate(() => FS.analyzePath('/played/level.json').exists)));
    await c.close();
  }
});
