// Offline cache of one build. web/pack.js writes the build's hash and file list in;
// a new build therefore installs a new cache and drops the old one.
//
// On a first visit the page is downloading these very files while this worker
// installs, so installing fetches nothing: once the page has drawn its first frame
// it asks for the cache to be filled, and the files then come out of the browser's
// HTTP cache (force-cache), not over the network a second time. A new build that
// replaces an older cache fills itself at once (it is fetching files the page
// never loaded) and deletes the older cache only when it is complete.
'use strict';
var CACHE = 'excavator-@BUILD@';
var FILES = @FILES@;

function older(keys) {
  return keys.filter(function (k) { return k.indexOf('excavator-') === 0 && k !== CACHE; });
}

function fill() {
  return caches.open(CACHE).then(function (c) {
    return Promise.all(FILES.map(function (f) {
      return c.match(f).then(function (hit) {
        if (hit) return;
        return fetch(new Request(f, {cache: 'force-cache'})).then(function (r) {
          if (!r.ok) throw new Error(f + ': ' + r.status);
          return c.put(f, r);
        });
      });
    }));
  }).then(function () {
    return caches.keys().then(function (keys) { return Promise.all(older(keys).map(function (k) { return caches.delete(k); })); });
  });
}

var filling = null;
function fillOnce() {
  if (!filling) filling = fill().then(function () { filling = null; }, function (e) { filling = null; throw e; });
  return filling;
}

self.addEventListener('install', function (e) {
  e.waitUntil(self.skipWaiting());
});

self.addEventListener('activate', function (e) {
  e.waitUntil(self.clients.claim().then(function () {
    return caches.keys().then(function (keys) { if (older(keys).length) return fillOnce(); });
  }));
});

self.addEventListener('message', function (e) {
  if (e.data !== 'fill') return;
  var source = e.source;
  e.waitUntil(fillOnce().then(function () {
    if (source) source.postMessage({offline: CACHE});
  }, function (err) {
    if (source) source.postMessage({offlineError: String(err)});
  }));
});

// This build's files come from its cache (the query, such as ?level=3, does not
// matter); anything else, or a file the cache lacks yet, from the network, and
// with the network gone from an older build's cache.
self.addEventListener('fetch', function (e) {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.open(CACHE).then(function (c) {
    return c.match(e.request, {ignoreSearch: true}).then(function (hit) {
      return hit || fetch(e.request).catch(function (err) {
        return caches.match(e.request, {ignoreSearch: true}).then(function (old) {
          if (old) return old;
          throw err;
        });
      });
    });
  }));
});
