// Keeps the site for use with no network: once the page has loaded, it registers the site's
// service worker (isolation.js), which copies the site's files, whether or not the server
// sends the isolation headers itself. Registering again at every visit also has the browser
// look for a new build. A new build's worker takes over the page (and the old copy goes);
// the page then loads once more, to run the new build, and never more than once in a row.
'use strict';
(function () {
  var ReloadedKey = 'combinaciones: reloaded for a new build';
  if (!('serviceWorker' in navigator) || !window.isSecureContext ||
      (location.protocol !== 'http:' && location.protocol !== 'https:')) {
    return;
  }
  // A page that no worker served (the first visit) runs what the server sent: a worker that
  // takes it over brings nothing newer.
  var servedByWorker = !!navigator.serviceWorker.controller;
  var justReloaded = sessionStorage.getItem(ReloadedKey) !== null;
  sessionStorage.removeItem(ReloadedKey);
  navigator.serviceWorker.addEventListener('controllerchange', function () {
    if (!servedByWorker || justReloaded) return;
    justReloaded = true;
    sessionStorage.setItem(ReloadedKey, '1');
    location.reload();
  });
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('isolation.js').catch(function () {
      // No copy then: the page still runs while the server answers.
    });
  });
})();
