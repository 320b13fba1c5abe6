// The site's service worker. It does two things:
//
// - It adds the two headers that make the page cross-origin isolated (and so gives it shared
//   memory, which the program's threads need) to every answer it gives, for servers that do
//   not send them.
// - It keeps a copy of the site's files, taken when it installs, and answers from that copy,
//   so that the page opens and runs with no network (and installed on a phone's home
//   screen, opens like an app).
//
// The copy is kept by build: the build writes its id and every file's SHA-256 into this file
// (web/stamp_site.cmake), so a new build is a new worker, which the browser finds when it
// checks this file at the next visit. The new worker takes its own copy, checking each
// file's hash (a copy older than the build, from the browser's own cache or a host half way
// through an upload, is fetched again, and failing that the new worker gives up and the
// old one stays), then takes over from the old one and drops the old copy; the page loads
// again once (web/offline.js) to run the new build.
'use strict';
var Build = '@BUILD_ID@';
// "name:sha256" for each file of the site, separated by spaces.
var SiteFiles = '@SITE_FILES@'.split(' ');
var CachePrefix = 'combinaciones-';
var CacheName = CachePrefix + Build;

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (byte) {
    return ('0' + byte.toString(16)).slice(-2);
  }).join('');
}

// One file of the build into the copy, as the build made it: from the browser's cache when
// that holds this build's file, else from the server.
function keep(cache, entry) {
  var name = entry.split(':')[0];
  var hash = entry.split(':')[1];
  var url = new URL(name, self.registration.scope).href;
  function take(mode) {
    return fetch(new Request(url, {cache: mode})).then(function (response) {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      return response.arrayBuffer().then(function (body) {
        return crypto.subtle.digest('SHA-256', body).then(function (digest) {
          if (hex(digest) !== hash) return null;
          return cache.put(url, new Response(body, {
            status: response.status,
            statusText: response.statusText,
            headers: response.headers,
          })).then(function () { return true; });
        });
      });
    });
  }
  return take('default').then(function (kept) {
    if (kept) return;
    return take('reload').then(function (keptNow) {
      if (!keptNow) throw new Error(name + ' is not the one of build ' + Build);
    });
  });
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CacheName).then(function (cache) {
    return Promise.all(SiteFiles.map(function (entry) { return keep(cache, entry); }));
  }).then(function () {
    return self.skipWaiting();
  }).catch(function (error) {
    // A copy that is not the whole build is no copy: the worker fails to install, the one
    // before it (if any) stays, and the next visit tries again.
    return caches.delete(CacheName).then(function () { throw error; });
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(CachePrefix) === 0 && name !== CacheName;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () {
    return self.clients.claim();
  }));
});

// The answer with the isolation headers added.
function isolated(response) {
  if (response.status === 0) return response;
  var headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, {
    status: response.status,
    statusText: response.statusText,
    headers: headers,
  });
}

// What the copy holds for a request: the page itself for the site's address with or without
// index.html (and whatever query follows it), else the file of that exact address.
function fromCopy(request) {
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  var key = request;
  if (request.mode === 'navigate' &&
      (url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html')) {
    key = new URL('index.html', scope).href;
  }
  return caches.open(CacheName).then(function (cache) { return cache.match(key); });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (new URL(request.url).origin !== self.location.origin) return;
  if (request.cache === 'only-if-cached' && request.mode !== 'same-origin') return;
  function fromServer() { return fetch(request).then(isolated); }
  if (request.method !== 'GET') {
    event.respondWith(fromServer());
    return;
  }
  event.respondWith(fromCopy(request).then(function (kept) {
    return kept ? isolated(kept) : fromServer();
  }, fromServer));
});
