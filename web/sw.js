// The page's offline copy: every file of one build, cached under that build's version when the page
// is first visited, answered from the cache first, so a second visit loads and plays with the network
// gone. A new build is a new version: its worker installs beside the old one and takes over at the
// next visit (no skipWaiting), so a game in progress never runs on half of each build.
// scripts/web.sh writes the version and the file list when it assembles the page.
const VERSION = '@VERSION@';
const FILES = [@FILES@];
const CACHE = `spanwise-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) =>
    Promise.all(keys.filter((k) => k.startsWith('spanwise-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // "?level=3:7" opens the same page: a navigation is answered by the cached page whatever its query.
  const navigation = request.mode === 'navigate';
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const hit = await cache.match(navigation ? './' : request, { ignoreSearch: navigation });
    return hit || fetch(request);
  }));
});
