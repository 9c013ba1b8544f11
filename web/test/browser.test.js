// The page in headless Chromium. Every wait is on the game's own state (its
// scene, trace lines, the driven vehicle, stored values), never on elapsed time.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {serve, launch, open, waitScene, waitLine, lineCount, distinctColours} = require('./site.js');

let server, replaced, url, browser;
test.before(async () => {
  ({server, replaced, url} = await serve());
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
  await click('SoundOnButton');
  const sound = Number((await waitLine(page, /setting SoundOn \d/)).split(' ').pop());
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
    return reg.active.state === 'activated' && navigator.serviceWorker.controller !== null;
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
  await context.route(/example\.com/, (r) => r.fulfill({status: 200, body: 'ok'}));
  const {page, problems} = await open(context, url + '?devtools&trace');
  await waitScene(page, 0);
  const privacy = await centre(page, 'PrivacyButton');
  const [tab] = await Promise.all([context.waitForEvent('page'), page.mouse.click(privacy.x, privacy.y)]);
  assert.match(tab.url(), /^https:\/\/www\.example\.com\/privacy/);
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

test('the position comes from the browser once the consent flow asks, and outside the EU consent is stored', async () => {
  const context = await browser.newContext({viewport: {width: 640, height: 360}, geolocation: {latitude: 40.7, longitude: -74.0},
    permissions: ['geolocation']});
  const {page, problems} = await open(context, url + '?trace');
  await waitLine(page, /log Location: 40\.7 -74 /);
  await waitLine(page, /setting TC_Consent 1/);
  assert.deepStrictEqual(problems, []);
  await context.close();
});
