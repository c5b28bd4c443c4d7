// Keeps every file of the page so the game starts offline once it has loaded. The cache's name
// carries a hash of the files: a new build installs beside the old one and then replaces it.
'use strict';
const VERSION = '%FC_VERSION%';
const CACHE = 'farcorner-' + VERSION;
// The page itself by its plain address; the rest as the page asks for them, version attached.
const FILES = %FC_FILES%;
// Files only some browsers ask for (the music for those without Ogg): kept once fetched.
const LATER = %FC_LATER%;
const KEPT = new Set([...FILES, ...LATER].map((f) => new URL(f, self.location).href));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('farcorner-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // The page from the network while there is one, so a new build shows at once; its files
    // are named by version, so an old page never meets new files or the other way round.
    event.respondWith(fetch(request).catch(() => caches.open(CACHE).then((c) => c.match('./'))
      .then((r) => r || Response.error())));
    return;
  }
  // A file of this build missing from the cache (a failed load dropped it) is kept again once
  // it comes whole; an error answer is passed on and never kept.
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request).then((hit) => hit || fetch(request)
    .then((response) => {
      if (response.status === 200 && KEPT.has(request.url)) cache.put(request, response.clone()).catch(() => {});
      return response;
    }))));
});
