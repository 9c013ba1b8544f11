// The page around the game: canvas size, touches, the motion sensor, sound
// unlocking, fullscreen, the saved data folder (IndexedDB), the page's
// visibility and the offline cache. Loaded before excavator.js.
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var loadingText = document.getElementById('loading-text');
  var noteBox = document.getElementById('note');
  var contexts = [];
  var trace = params.has('trace');

  // What tests and curious players can read: frames drawn, the trace, saves.
  var state = window.excavator = {
    started: false, frames: 0, firstFrameMs: null, startSteps: [], offline: null, contextLost: 0, contextRestored: 0, lines: [], errors: [], syncs: 0, stopped: null,
    scene: function () { return started() ? Module._exc_web_scene() : -1; },
    // Test hooks: a widget's rectangle in page pixels, the driven vehicle, a stored value.
    rect: function (name) {
      var t = started() ? Module.ccall('exc_web_rect', 'string', ['string'], [name]) : '';
      if (!t) return null;
      var r = JSON.parse(t), box = canvas.getBoundingClientRect();
      var sx = box.width / canvas.width, sy = box.height / canvas.height;
      return {x0: box.left + r.x0 * sx, y0: box.top + r.y0 * sy, x1: box.left + r.x1 * sx, y1: box.top + r.y1 * sy};
    },
    player: function () {
      var t = started() ? Module.ccall('exc_web_player', 'string', [], []) : '';
      return t ? JSON.parse(t) : null;
    },
    widgets: function () {
      if (!started()) return [];
      var box = canvas.getBoundingClientRect(), sx = box.width / canvas.width, sy = box.height / canvas.height;
      return JSON.parse(Module.ccall('exc_web_widgets', 'string', [], [])).map(function (r) {
        return {name: r.name, x0: box.left + r.x0 * sx, y0: box.top + r.y0 * sy, x1: box.left + r.x1 * sx, y1: box.top + r.y1 * sy};
      });
    },
    setting: function (key) { return started() ? Module.ccall('exc_web_setting', 'number', ['string'], [key]) : -1; },
    setSetting: function (key, v) { if (started()) Module.ccall('exc_web_set_setting', null, ['string', 'number'], [key, v]); },
    saving: function () { return io.syncing || io.queued || io.again; },
    timeScale: function () { return started() ? Module._exc_web_time_scale() : -1; },
    sceneScale: function () { return started() ? Module._exc_web_scene_scale() : 1; },
    text: function (name) { return started() ? Module.ccall('exc_web_text', 'string', ['string'], [name]) : ''; },
    note: function () { return noteBox.style.display === 'block' ? noteBox.textContent : ''; }
  };
  function started() { return state.started && !state.stopped; }

  function note(text, ms) {
    noteBox.textContent = text;
    noteBox.style.display = 'block';
    clearTimeout(note.timer);
    note.timer = setTimeout(function () { noteBox.style.display = 'none'; }, ms || 4000);
  }

  // ---- sound: browsers keep audio locked until the first tap or key ----
  ['AudioContext', 'webkitAudioContext'].forEach(function (name) {
    var Original = window[name];
    if (!Original) return;
    var Kept = function (options) {
      var c = new Original(options);
      contexts.push(c);
      return c;
    };
    Kept.prototype = Original.prototype;
    window[name] = Kept;
  });
  // The game opens its sound after the first tap or key (a context made before one would
  // only wait, suspended); those made since are resumed at each, where the browser asks.
  var soundAllowed = false;
  function unlockAudio() {
    soundAllowed = true;
    if (started()) Module._exc_web_sound_allowed();
    contexts.forEach(function (c) { if (c.state === 'suspended') c.resume(); });
  }

  // ---- fullscreen and landscape on the first tap, where the browser allows ----
  var tapped = false;
  function firstTap() {
    if (tapped) return;
    tapped = true;
    var el = document.documentElement;
    if (!el.requestFullscreen || document.fullscreenElement) return;
    el.requestFullscreen({navigationUI: 'hide'}).then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(function () {});
  }

  // ---- canvas size: the window's, in device pixels, capped where frame rate needs it ----
  var kMaxPixelRatio = 2;
  var kMaxPixels = 2600000;  // a 2340 x 1080 phone at full size; larger screens draw fewer pixels
  function resize() {
    if (!started()) return;
    var w = canvas.clientWidth, h = canvas.clientHeight;
    if (!w || !h) return;
    var ratio = Math.min(window.devicePixelRatio || 1, kMaxPixelRatio);
    var pixels = w * h * ratio * ratio;
    if (pixels > kMaxPixels) ratio *= Math.sqrt(kMaxPixels / pixels);
    Module._exc_web_resize(Math.max(1, Math.round(w * ratio)), Math.max(1, Math.round(h * ratio)));
    // The notch and rounded corners, in the canvas's pixels, for the game's layout.
    var safe = getComputedStyle(document.getElementById('safe'));
    var inset = function (side) { return (parseFloat(safe['padding' + side]) || 0) * ratio; };
    Module._exc_web_safe_area(inset('Left'), inset('Top'), inset('Right'), inset('Bottom'));
  }
  state.resize = resize;
  window.addEventListener('resize', resize);
  window.addEventListener('orientationchange', resize);

  function canvasPoint(x, y) {
    var r = canvas.getBoundingClientRect();
    return [(x - r.left) * canvas.width / r.width, (y - r.top) * canvas.height / r.height];
  }

  // ---- touches: each finger is its own pointer (ids from 1; 0 is the mouse) ----
  var fingers = new Map();
  function fingerId(identifier) {
    if (fingers.has(identifier)) return fingers.get(identifier);
    var used = new Set(fingers.values());
    var id = 1;
    while (used.has(id)) ++id;
    fingers.set(identifier, id);
    return id;
  }
  function onTouch(e) {
    // Nothing scrolls, zooms or selects; the game's GLFW layer never sees touches as a mouse.
    if (e.cancelable) e.preventDefault();
    e.stopPropagation();
    if (!started()) return;
    var phase = e.type === 'touchstart' ? 0 : e.type === 'touchmove' ? 1 : 2;
    for (var i = 0; i < e.changedTouches.length; ++i) {
      var t = e.changedTouches[i];
      var p = canvasPoint(t.clientX, t.clientY);
      var id = fingerId(t.identifier);
      Module._exc_web_touch(id, phase, p[0], p[1]);
      if (phase === 2) {
        fingers.delete(t.identifier);
        if (Module._exc_web_is_tilt_choice(p[0], p[1])) askForMotion();
      }
    }
    if (phase === 2) {
      unlockAudio();
      firstTap();
    }
  }
  ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
    window.addEventListener(type, onTouch, {capture: true, passive: false});
  });
  window.addEventListener('pointerup', function (e) {
    if (e.pointerType !== 'mouse') return;
    unlockAudio();
    if (!started()) return;
    var p = canvasPoint(e.clientX, e.clientY);
    if (Module._exc_web_is_tilt_choice(p[0], p[1])) askForMotion();
  }, true);
  window.addEventListener('keydown', unlockAudio, true);
  // Key hints ("W / Up" on GO) only once a keyboard has been used.
  var keyboardSeen = false;
  window.addEventListener('keydown', function () {
    if (keyboardSeen) return;
    keyboardSeen = true;  // a key while loading counts too: started() hands it over
    if (started()) Module._exc_web_key_hints(1);
  }, true);
  // Pinch zoom on iOS comes as gesture events.
  document.addEventListener('gesturestart', function (e) { e.preventDefault(); });

  // ---- tilt steering from the motion sensor ----
  var motionSeen = false;
  function screenAngle() {
    if (screen.orientation && typeof screen.orientation.angle === 'number') return screen.orientation.angle;
    return typeof window.orientation === 'number' ? window.orientation : 0;
  }
  window.addEventListener('devicemotion', function (e) {
    var a = e.accelerationIncludingGravity;
    if (!a || a.x === null || a.y === null || a.z === null) return;
    motionSeen = true;
    if (started()) Module._exc_web_motion(a.x, a.y, a.z, screenAngle());
  });
  function noMotion() {
    note('This device has no motion sensor the game may use, so steering stays on the arrow buttons.');
    if (started()) Module._exc_web_no_motion();
  }
  // Called inside the tap that chose tilt steering: iOS only asks for permission then.
  function askForMotion() {
    var Motion = window.DeviceMotionEvent;
    if (!Motion) return noMotion();
    var watch = function () {
      setTimeout(function () { if (!motionSeen) noMotion(); }, 1500);
    };
    if (typeof Motion.requestPermission === 'function') {
      Motion.requestPermission().then(function (answer) {
        if (answer === 'granted') watch(); else noMotion();
      }, noMotion);
    } else {
      watch();
    }
  }

  // ---- the saved data folder: IndexedDB under /save ----
  // Tabs of the game share one database. A save takes turns with the other tabs (a
  // Web Lock), first takes in what another tab stored since (the settings merge: progress
  // only grows, a plain setting the last tab that changed it wins), then copies /save to
  // IndexedDB and tells the other tabs, which take the new values in at once. What
  // could not be read at start is never written over; a save that fails stays
  // pending and is tried again at the next change and every few seconds.
  var kSettings = '/save/settings.json';
  var kRetryMs = 5000;
  var io = {held: false, syncing: false, again: false, queued: false, pending: false, quiet: false,
    stamp: 0, finish: null, retry: null};
  var told = state.storageTold = {};
  // Plain words for each cause, said once each.
  var kStorageWords = {
    read: 'Progress cannot be kept in this browser: its saved data could not be read (private mode or blocked storage). ' +
      'You can play on; progress lasts until this page closes, and what was saved before is left as it is.',
    security: 'Progress cannot be kept in this browser: it does not let the game store data (private mode or blocked storage). ' +
      'You can play on; progress lasts until this page closes.',
    quota: 'Progress cannot be kept in this browser right now: its storage for the game is full. ' +
      'You can play on; the game keeps trying to save.',
    other: 'Progress cannot be kept in this browser right now: saving failed. You can play on; the game keeps trying to save.'
  };
  function causeOf(err) {
    var name = err && err.name;
    return name === 'QuotaExceededError' ? 'quota' : name === 'SecurityError' ? 'security' : 'other';
  }
  function tell(cause) {
    if (told[cause]) return;
    told[cause] = true;
    note(kStorageWords[cause], 12000);
  }
  function stampOf(path) {
    try { return FS.stat(path).mtime.getTime(); } catch (e) { return 0; }
  }
  // The database may be deleted while the game runs (another tab, the browser's own
  // "clear data"): let go of it, so the next save makes a new one and writes back
  // everything this tab holds.
  function watch(db, name) {
    if (db.excWatched) return;
    db.excWatched = true;
    var dropped = function () {
      try { db.close(); } catch (e) {}
      if (IDBFS.dbs[name] === db) delete IDBFS.dbs[name];
      io.stamp = 0;
      io.pending = true;
      saveSoon(kSettings);
    };
    db.onversionchange = dropped;
    db.onclose = dropped;
    // A transaction the browser aborts (quota) calls back nothing: end the save here.
    var transaction = db.transaction;
    db.transaction = function () {
      var t = transaction.apply(db, arguments);
      t.addEventListener('abort', function () { if (io.finish) io.finish(t.error || new Error('aborted')); });
      return t;
    };
  }
  function turn(fn) {
    if (navigator.locks && navigator.locks.request) {
      navigator.locks.request('excavator-save', function () { return new Promise(fn); }).catch(function () {});
    } else {
      fn(function () {});
    }
  }
  // Puts the stored settings into /save when another tab wrote them since, and lets
  // the game take them in (writing back what it holds beyond them, to be stored).
  function takeIn(then) {
    IDBFS.getDB('/save', function (err, db) {
      if (err) return then();  // the copy that follows meets it too, and says so
      var req;
      try {
        req = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME).get(kSettings);
      } catch (e) {
        return then();
      }
      req.onsuccess = function () {
        var entry = req.result;
        if (entry && entry.contents && entry.timestamp && entry.timestamp.getTime() !== io.stamp && started()) {
          io.stamp = entry.timestamp.getTime();
          io.quiet = true;
          try {
            FS.writeFile(kSettings, entry.contents);
            FS.utime(kSettings, io.stamp, io.stamp);
          } finally {
            io.quiet = false;
          }
          Module._exc_web_settings_reload();
        }
        then();
      };
      req.onerror = function (e) { e.preventDefault(); then(); };
    });
  }
  function saveFailed(err) {
    io.pending = true;
    state.errors.push('saving: ' + err);
    tell(causeOf(err));
    clearTimeout(io.retry);
    io.retry = setTimeout(function () { if (io.pending) save(); }, kRetryMs);
  }
  function save() {
    if (io.held) return;
    if (io.syncing) { io.again = true; return; }
    io.syncing = true;
    turn(function (release) {
      takeIn(function () {
        var serial = started() ? Module._exc_web_settings_serial() : 0;
        var before = io.stamp, mine = stampOf(kSettings);
        var done = false;
        io.finish = function (err) {
          if (done) return;
          done = true;
          io.finish = null;
          if (err) {
            saveFailed(err);
          } else {
            io.pending = false;
            state.syncs++;
            if (started()) Module._exc_web_settings_stored(serial);
            io.stamp = mine;
            if (mine && mine !== before && channel) channel.postMessage('saved');
          }
          io.syncing = false;
          release();
          if (io.again) { io.again = false; save(); }
        };
        try {
          FS.syncfs(false, io.finish);
        } catch (e) {
          io.finish(e);
        }
      });
    });
  }
  function saveSoon(path) {
    if (path.indexOf('/save/') !== 0 || io.queued || io.quiet) return;
    io.queued = true;
    setTimeout(function () { io.queued = false; save(); }, 0);
  }
  // Another tab saved: its unlocks show here at once.
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('excavator-save') : null;
  if (channel) {
    channel.onmessage = function () {
      if (io.held || !started()) return;
      if (io.syncing) { io.again = true; return; }
      takeIn(function () {});
    };
  }
  function mountSave() {
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    var getDB = IDBFS.getDB;
    IDBFS.getDB = function (name, callback) {
      getDB(name, function (err, db) {
        if (db) watch(db, name);
        callback(err, db);
      });
    };
    addRunDependency('save');
    // Copying the saved files in writes them too: that is no reason to save.
    io.syncing = true;
    var loaded = function (err) {
      io.syncing = io.again = false;
      if (err) {
        // Nothing read is nothing to write over: this page never saves.
        io.held = true;
        state.errors.push('loading saved data: ' + err);
        tell(causeOf(err) === 'security' ? 'security' : 'read');
      } else {
        io.stamp = stampOf(kSettings);
      }
      removeRunDependency('save');
    };
    try {
      FS.syncfs(true, loaded);
    } catch (e) {
      loaded(e);
    }
    // Settings are written to a temporary file and renamed over the old one;
    // analytics lines are appended. Either way: saved right after.
    var rename = FS.rename, close = FS.close;
    FS.rename = function (from, to) {
      var r = rename.apply(this, arguments);
      saveSoon(to);
      return r;
    };
    FS.close = function (stream) {
      var written = stream && stream.path && (stream.flags & 3) !== 0;
      var r = close.apply(this, arguments);
      if (written) saveSoon(stream.path);
      return r;
    };
  }

  // ---- the WebGL context: lost on an app switch or a GPU reset, given back later ----
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();  // without this the browser never gives it back
    state.contextLost++;
    if (!started()) return;
    Module._exc_web_context_lost();
    save();
  });
  canvas.addEventListener('webglcontextrestored', function () {
    state.contextRestored++;
    if (started() && !Module._exc_web_context_restored()) {
      note('The graphics could not be set up again. Reload the page to play on: your progress is saved.');
    }
  });

  // ---- long press: no context menu anywhere on the page ----
  window.addEventListener('contextmenu', function (e) { e.preventDefault(); }, true);

  // ---- the back key or gesture: a guard entry in the history, so back stays in the game ----
  // Browsers skip entries pushed without a user gesture when going back, so the guard
  // is (re)placed on the next tap or key after each back.
  var guarded = false;
  function guardHistory() {
    if (guarded || !started()) return;
    guarded = true;
    history.pushState({excavatorGuard: true}, '');
  }
  ['pointerdown', 'keydown', 'touchend'].forEach(function (type) { window.addEventListener(type, guardHistory, true); });
  window.addEventListener('popstate', function () {
    guarded = false;
    // What Escape does on the desktop: pauses a level or closes its window, leaves level select.
    if (started()) Module._exc_web_back();
  });

  // ---- the screen stays on while a level runs ----
  var wake = {wanted: false, lock: null, asking: false};
  function holdScreen(want) {
    wake.wanted = want;
    if (!navigator.wakeLock) return;
    if (!want) {
      if (wake.lock) wake.lock.release().catch(function () {});
      return;
    }
    if (wake.lock || wake.asking || document.visibilityState !== 'visible') return;
    wake.asking = true;
    navigator.wakeLock.request('screen').then(function (lock) {
      wake.asking = false;
      wake.lock = lock;
      lock.addEventListener('release', function () { if (wake.lock === lock) wake.lock = null; });
      if (!wake.wanted) lock.release().catch(function () {});
    }, function () { wake.asking = false; });  // refused (battery saver, no permission): the screen may dim
  }
  // The browser lets go of the lock when the page is hidden; it is taken again on return.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible' && wake.wanted) holdScreen(true);
  });
  var lastScene = -1;
  function sceneChanged(scene) {
    holdScreen(scene === 2);
  }

  // ---- hidden page: the level pauses through its own pause menu, data is saved ----
  function hidden() {
    if (!started()) return;
    Module._exc_web_hidden();
    save();
  }
  document.addEventListener('visibilitychange', function () { if (document.hidden) hidden(); });
  // Leaving the page (the tab closed, another page opened in it): the quit is recorded as
  // the QUIT button records it and saved at once, through the same turn-taking and merge
  // as every save. A save already under way (the page was hidden a moment before) may not
  // end in time for the one queued behind it.
  window.addEventListener('pagehide', function () {
    if (!started()) return;
    Module._exc_web_hidden();
    Module._exc_web_leaving();
    save();
  });

  // ---- a level file from the address or the player's disk ----
  // ?levelfile= carries the file's text in URL-safe base64. The address is anyone's: it never
  // names a path (the page writes the text to a place of its own), and anything over a level
  // file's size or that is not base64 is refused before the game sees it; the game then checks
  // the file as any level file.
  var kLevelFileBytes = 65536, kPlayedLevel = '/played/level.json';
  function levelBytes(text) {
    if (text.length > Math.ceil(kLevelFileBytes / 3) * 4 + 2 || !/^[A-Za-z0-9_-]+={0,2}$/.test(text)) return null;
    var bin;
    try {
      bin = atob(text.replace(/=+$/, '').replace(/-/g, '+').replace(/_/g, '/'));
    } catch (e) {
      return null;
    }
    if (bin.length > kLevelFileBytes) return null;
    var bytes = new Uint8Array(bin.length);
    for (var i = 0; i < bin.length; ++i) bytes[i] = bin.charCodeAt(i);
    return bytes;
  }
  function levelLink(bytes) {
    var bin = '';
    for (var i = 0; i < bytes.length; ++i) bin += String.fromCharCode(bytes[i]);
    return btoa(bin).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  var playedLevel = null;
  if (params.has('levelfile')) {
    playedLevel = levelBytes(params.get('levelfile'));
    if (!playedLevel) console.error('levelfile: not a level file in URL-safe base64 of at most ' + kLevelFileBytes + ' bytes; the game starts as usual');
  }
  // A picked or dropped file plays through its own link, so it can be shared as one.
  function openLevelFile(file) {
    if (!file || file.size > kLevelFileBytes) return;
    file.arrayBuffer().then(function (buf) {
      var q = new URLSearchParams(location.search);
      q.set('levelfile', levelLink(new Uint8Array(buf)));
      location.search = q.toString();
    });
  }
  var picker = document.getElementById('level-pick');
  // The picker shows on ?pick; a file dropped on the page works always.
  if (picker && params.has('pick')) document.getElementById('level-open').hidden = false;
  if (picker) picker.addEventListener('change', function () { openLevelFile(picker.files[0]); });
  window.addEventListener('dragover', function (e) { e.preventDefault(); });
  window.addEventListener('drop', function (e) {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length) openLevelFile(e.dataTransfer.files[0]);
  });
  function writePlayedLevel() {
    if (!playedLevel) return;
    FS.mkdir('/played');
    FS.writeFile(kPlayedLevel, playedLevel);
  }
  state.levelLink = levelLink;

  // ---- the program ----
  var args = ['--data-dir', '/save'];
  if (playedLevel) args.push('--level-file', kPlayedLevel);
  ['level', 'autoplay'].forEach(function (name) {
    var v = params.get(name);
    if (v !== null && /^(\d{1,2}|all)$/.test(v) && !(playedLevel && name === 'level')) args.push('--' + name, v);
  });
  if (trace) args.push('--trace');
  if (params.has('devtools')) args.push('--dev-tools');

  // What the start-up does after each step, in the order it takes them.
  var kNextStep = {settings: 'Drawing the letters…', fonts: 'Painting the ground…', textures: 'Building the site…',
    scene: 'Starting the engine…', window: 'Starting the engine…'};
  var Module = window.Module = {
    canvas: canvas,
    // Read here, before the first paint, where it holds nothing up: the first question
    // about time zones costs the browser a long moment.
    timeZone: (function () {
      try { return Intl.DateTimeFormat().resolvedOptions().timeZone || ''; } catch (e) { return ''; }
    })(),
    arguments: args,
    preRun: [mountSave, writePlayedLevel],
    print: function (line) {
      state.lines.push(line);
      if (trace) console.log(line);
    },
    printErr: function (line) {
      state.errors.push(line);
      console.error(line);
    },
    setStatus: function (text) {
      if (text) loadingText.textContent = text.replace(/\(.*\)/, '').trim() || 'Loading…';
    },
    onAbort: function (what) {
      state.stopped = 'abort';
      loading.style.display = 'flex';
      loadingText.textContent = 'The game stopped: ' + what;
    },
    page: {
      // A step of the start-up done (after the download): the loading screen says what comes next.
      startStep: function (what, ms) {
        state.startSteps.push([what, performance.now(), ms]);
        var next = kNextStep[what];
        if (next && loadingText.textContent !== next) loadingText.textContent = next;
      },
      started: function () {
        state.started = true;
        if (params.has('scale')) Module._exc_web_pin_scale(Number(params.get('scale')));
        Module._exc_web_key_hints(keyboardSeen ? 1 : 0);
        if (soundAllowed) Module._exc_web_sound_allowed();
        resize();
      },
      frame: function (n) {
        state.frames = n;
        var scene = Module._exc_web_scene();
        if (scene !== lastScene) sceneChanged(lastScene = scene);
        if (n === 1) {
          state.firstFrameMs = performance.now();  // since the page was asked for
          loading.style.display = 'none';
          fillOfflineCache();
        }
      },
      stopped: function (code) {
        // The player chose QUIT (or a run limit was reached): say how to come back.
        state.stopped = code;
        save();
        loading.style.display = 'flex';
        loadingText.textContent = 'Reload the page to play again.';
      }
    }
  };

  // ---- without WebGL 2 there is nothing to draw with: say so before downloading anything ----
  // The context is made on the game's canvas with what the game asks for (GLFW: 8 alpha
  // bits, 24 depth, no stencil, no samples), so the game is handed this one: a context
  // costs a phone a long moment, and this way it is paid once, before the first paint.
  function hasWebGL2() {
    try {
      return !!canvas.getContext('webgl2', {alpha: true, depth: true, stencil: false, antialias: false,
        premultipliedAlpha: true, preserveDrawingBuffer: false});
    } catch (e) {
      return false;
    }
  }
  var kNoWebGL2 = 'This browser cannot draw the game: it needs WebGL 2, which is missing or switched off here. ' +
    'Try an up-to-date Chrome, Firefox, Edge or Safari, or turn on hardware acceleration in the browser\'s settings.';
  function cannotStart(text, why) {
    state.stopped = why;
    document.getElementById('bar').style.display = 'none';
    loading.style.display = 'flex';
    loadingText.textContent = text;
  }
  // The program ended before its first frame (no context, a failed start): never "Loading…" forever.
  Module.onExit = function (code) {
    if (state.started) return;
    if (hasWebGL2()) cannotStart('The game could not start (code ' + code + '). Reload the page to try again.', code);
    else cannotStart(kNoWebGL2, 'no-webgl2');
  };
  if (!hasWebGL2()) {
    cannotStart(kNoWebGL2, 'no-webgl2');
    return;
  }

  // ---- the download: the program and its data, counted for the loading bar ----
  var build = JSON.parse(document.getElementById('build').textContent);
  var bar = document.getElementById('bar'), received = 0;
  var total = build.wasmSize + build.dataSize;
  function showProgress() {
    var percent = Math.min(100, Math.floor(received * 100 / total));
    bar.firstElementChild.style.width = percent + '%';
    bar.setAttribute('aria-valuenow', String(percent));
  }
  // The body of `url` as a Response of `type` whose bytes are counted as they arrive.
  function counted(url, type) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ': ' + r.status);
      var reader = r.body.getReader();
      var body = new ReadableStream({
        pull: function (c) {
          return reader.read().then(function (step) {
            if (step.done) return c.close();
            received += step.value.length;
            showProgress();
            c.enqueue(step.value);
          });
        }
      });
      return new Response(body, {headers: {'Content-Type': type}});
    });
  }
  function failed(e) {
    if (state.stopped) return;
    state.stopped = 'download';
    loading.style.display = 'flex';
    loadingText.textContent = 'The game could not be downloaded. Check the connection and reload the page.';
    state.errors.push('download: ' + e);
  }
  // The wasm compiles while it streams in, before the program's script has run.
  var compiled = WebAssembly.compileStreaming(counted(build.wasm, 'application/wasm'));
  Module.locateFile = function (name) { return build.files[name] || name; };
  Module.instantiateWasm = function (imports, done) {
    compiled.then(function (m) {
      return WebAssembly.instantiate(m, imports).then(function (instance) { done(instance, m); });
    }).catch(failed);
    return {};
  };
  // The data package is handed over whole, so the script comes once it is here.
  counted(build.data, 'application/octet-stream').then(function (r) { return r.arrayBuffer(); }).then(function (data) {
    Module.getPreloadedPackage = function () { return data; };
    var script = document.createElement('script');
    script.src = build.js;
    script.onerror = function () { failed(build.js); };
    document.body.appendChild(script);
  }).catch(failed);
  compiled.catch(failed);

  // ---- the offline cache: filled from what this visit downloaded, after the first frame ----
  function fillOfflineCache() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.ready.then(function (reg) { if (reg.active) reg.active.postMessage('fill'); });
  }
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.addEventListener('message', function (e) {
      if (e.data && e.data.offline) state.offline = e.data.offline;
      if (e.data && e.data.offlineError) state.errors.push('offline cache: ' + e.data.offlineError);
    });
    navigator.serviceWorker.register('sw.js').catch(function (e) { state.errors.push('offline cache: ' + e); });
  }
})();
