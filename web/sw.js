// Offline cache of one build. scripts/web.sh writes the build's content hash and
// file list in; a new build therefore installs a new cache and drops the old one.
'use strict';
var CACHE = 'excavator-@BUILD@';
var FILES = @FILES@;

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(FILES); }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('excavator-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// This build's files come from the cache (the query, such as ?level=3, does not
// matter); anything else goes to the network.
self.addEventListener('fetch', function (e) {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.open(CACHE).then(function (c) {
    return c.match(e.request, {ignoreSearch: true}).then(function (hit) { return hit || fetch(e.request); });
  }));
});
