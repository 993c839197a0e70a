// The service worker: keeps every file of this build (FILES, written in at build
// time with the build's VERSION) so that the game starts with no network, and
// adds the two cross-origin isolation headers the game's threads need to what
// it serves, for hosts that cannot send them. The connectivity probe always
// goes to the network: offline, the game must see that it is offline.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
// Fetched only when the game first wants them (the Bengali and Devanagari
// faces); kept from then on: the fetch below keeps them as they come, and a
// new version fetches again those the one before it kept.
const WHEN_WANTED = @WHEN_WANTED@;
const CACHE = 'ludo-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES).then(() => Promise.all(WHEN_WANTED.map((name) =>
    caches.match(name).then((kept) => kept && cache.add(name).catch(() => {})))))).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('ludo-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

function isolated(response) {
  if (!response || response.status === 0 || response.type === 'opaque') return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (url.pathname.endsWith('/probe')) return;   // the network's own answer
  // The page itself under any query (?seed=...) is the one page of the build.
  const key = request.mode === 'navigate' ? new URL('./', self.location).href : request;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(key, { ignoreSearch: request.mode === 'navigate' })
    .then((hit) => hit || fetch(request).then((response) => {
      if (response.ok && request.mode !== 'navigate') cache.put(request, response.clone());
      return response;
    }))
    .then(isolated)));
});
