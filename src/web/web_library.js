// The page-side halves of the browser build's services and input. The page
// (index.html) provides Module.page with its own hooks.
mergeInto(LibraryManager.library, {
  exc_web_open_url: function (url) {
    // A new tab, never this one: the game keeps running behind it. With 'noopener' the
    // call answers null whether or not a tab opened, so the tab opens blank, loses its
    // opener, and only then loads the link: the page it shows cannot reach this one.
    var w = window.open('', '_blank');
    if (!w) return 0;
    try {
      w.opener = null;
      w.location.href = UTF8ToString(url);
    } catch (e) {
      w.close();
      return 0;
    }
    return 1;
  },
  exc_web_vibrate: function (ms) {
    // Browsers without a motor (or that refuse before the first tap) say no quietly.
    if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') {
      try { navigator.vibrate(ms); } catch (e) {}
      if (window.excavator) window.excavator.vibrations = (window.excavator.vibrations || 0) + 1;
    }
  },
  exc_web_online: function () {
    return typeof navigator === 'undefined' || navigator.onLine ? 1 : 0;
  },
  exc_web_geolocation_available: function () {
    return typeof navigator !== 'undefined' && 'geolocation' in navigator ? 1 : 0;
  },
  exc_web_geolocation_start: function () {
    var answer = Module['_exc_web_location_answer'];
    // 1 a position, 2 refused by the player (location switched off for this site), 0 none to be had.
    navigator.geolocation.getCurrentPosition(function (p) {
      var c = p.coords;
      answer(1, c.latitude, c.longitude, c.altitude || 0, c.accuracy || 0, p.timestamp / 1000);
    }, function (err) {
      answer(err && err.code === 1 ? 2 : 0, 0, 0, 0, 0, 0);
    }, {maximumAge: 600000, timeout: 20000});
  },
  exc_web_download: function (path, name) {
    var data = FS.readFile(UTF8ToString(path));
    var url = URL.createObjectURL(new Blob([data], {type: 'image/png'}));
    var a = document.createElement('a');
    a.href = url;
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  },
  exc_web_navigator_text: function (what) {
    var s = '';
    if (what === 2) {
      if (typeof Module.timeZone === 'string') {
        s = Module.timeZone;  // the page read it before its first paint
      } else {
        try { s = Intl.DateTimeFormat().resolvedOptions().timeZone || ''; } catch (e) { s = ''; }
      }
    } else if (typeof navigator !== 'undefined') {
      s = what === 0 ? navigator.userAgent : (navigator.language || '');
    }
    return allocateUTF8(s);
  },
  exc_web_navigator_number: function (what) {
    if (typeof navigator === 'undefined') return 0;
    if (what === 0) return navigator.hardwareConcurrency || 1;
    return navigator.deviceMemory ? Math.round(navigator.deviceMemory * 1024) : 0;
  },
  exc_web_start_step: function (what, ms) {
    if (Module.page && Module.page.startStep) Module.page.startStep(UTF8ToString(what), ms);
  },
  exc_web_started: function () {
    if (Module.page && Module.page.started) Module.page.started();
  },
  exc_web_frame_done: function (frames) {
    if (Module.page && Module.page.frame) Module.page.frame(frames);
  },
  exc_web_stopped: function (code) {
    if (Module.page && Module.page.stopped) Module.page.stopped(code);
  },
});
