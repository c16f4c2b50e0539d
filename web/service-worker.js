// Keeps the site's files for play without a network. The network comes first, so that an
// update to the site is taken on the next visit; the kept copy answers when it fails.
'use strict';

var cacheName = 'skrandel-site';
var siteFiles = ['./', 'index.html', 'skrandel.js', 'skrandel.wasm',
  'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    return cache.addAll(siteFiles.map(function (file) {
      return new Request(file, { cache: 'reload' });
    }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

function fromCache(request) {
  return caches.open(cacheName).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (kept) {
      if (kept || request.mode !== 'navigate') return kept || Response.error();
      return cache.match('./');
    });
  });
}

// The board's answers are the server's of the moment: never kept, never answered from a copy.
function isBoardApi(url) { return url.pathname.indexOf('/api/') === 0; }

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin || isBoardApi(url)) return;
  event.respondWith(fetch(request, { cache: 'no-cache' }).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(cacheName).then(function (cache) { return cache.put(request, copy); });
    }
    return response;
  }).catch(function () { return fromCache(request); }));
});
