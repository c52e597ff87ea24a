// The page's service worker: it keeps the folder's few files, so that once opened the
// page starts with no network and can be added to a home screen. The files come from the
// cache it filled when installed; anything else goes to the network. make_site.mjs puts in
// the version, a digest of the files: a new build is a new worker, which fills a cache of
// its own, takes over at once and drops the old cache, so the next start is the new page.
'use strict';
const CACHE = 'kvarbunya-@VERSION@';
const FILES = ['./', 'index.html', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('kvarbunya-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
