// The page of combinaciones: checks that the browser can run the program, has the site's
// service worker add the isolation headers where the server sends none, then loads the
// program (combinaciones.js), which draws into the canvas. Alt+Enter switches the browser's
// full screen here, inside the key's own handler, the only place a browser grants it; the
// program's form follows the page's.
'use strict';
(function () {
  var canvas = document.getElementById('canvas');
  var screenBox = document.getElementById('screen');
  var message = document.getElementById('message');
  var ReloadedKey = 'combinaciones: reloaded for isolation';
  var pictureShown = false;

  // ---------------------------------------------------------------- the line under the screen

  function say(text, againText) {
    message.textContent = text;
    if (againText) {
      var again = document.createElement('a');
      again.href = location.pathname;
      again.id = 'again';
      again.textContent = againText;
      again.addEventListener('click', function (event) {
        event.preventDefault();
        location.reload();
      });
      message.appendChild(document.createTextNode(' '));
      message.appendChild(again);
    }
    message.hidden = false;
  }

  // What the program itself writes when it finds no screen.
  function cannotRun(text) {
    say(text);
    console.log('Error setting video mode!');
  }

  // ---------------------------------------------------------------- the screen and its keys

  // Alt+Enter asks for the browser's full screen, or leaves it; the keys that would only
  // scroll the page do nothing.
  function onKeyDown(event) {
    if (event.key === 'Enter' && event.altKey) {
      event.preventDefault();
      if (event.repeat) return;
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(function () {});
      } else if (screenBox.requestFullscreen) {
        screenBox.requestFullscreen().catch(function () {});
      }
    } else if (['Home', 'End', 'PageUp', 'PageDown'].indexOf(event.key) >= 0) {
      // Not the program's text, so nothing waits for their keypress: only the page would
      // scroll. Space, the arrows, Backspace and Tab are the program's (SDL keeps the page
      // from acting on them, and there is nothing to scroll).
      event.preventDefault();
    }
  }

  // The screen in the middle of the page at whole pixels, the line under it.
  function place() {
    var left = Math.max(0, Math.floor((window.innerWidth - 800) / 2));
    var top = Math.max(0, Math.floor((window.innerHeight - 600) / 2));
    screenBox.style.left = left + 'px';
    screenBox.style.top = top + 'px';
    message.style.top = (top + 608) + 'px';
  }

  function setUpScreen() {
    window.addEventListener('keydown', onKeyDown, true);
    place();
    window.addEventListener('resize', place);
    canvas.addEventListener('mousedown', function () { canvas.focus(); });
    canvas.focus();
  }

  // ---------------------------------------------------------------- the checks

  // Whether the browser runs WebAssembly at all; if not, says so.
  function browserCanRun() {
    if (typeof WebAssembly === 'object' && typeof WebAssembly.instantiate === 'function') {
      return true;
    }
    cannotRun('Este navegador no ejecuta WebAssembly: combinaciones no puede funcionar en él.');
    return false;
  }

  // ---------------------------------------------------------------- the isolation

  // Whether the page is cross-origin isolated, and so has the shared memory the program's two
  // threads need. When it is not, the site's service worker (isolation.js) adds the headers
  // that make it so where the server does not send them, and the page loads once more
  // through it; where that cannot be, or has been tried already, the page says so.
  function isolated() {
    if (window.crossOriginIsolated && typeof SharedArrayBuffer !== 'undefined') {
      sessionStorage.removeItem(ReloadedKey);
      return true;
    }
    var canIsolate = 'serviceWorker' in navigator && window.isSecureContext &&
        (location.protocol === 'http:' || location.protocol === 'https:');
    if (!canIsolate || sessionStorage.getItem(ReloadedKey)) {
      sessionStorage.removeItem(ReloadedKey);
      cannotRun('Esta página no puede usar memoria compartida (hace falta servirla por ' +
                'http o https, con las cabeceras de aislamiento o con su service worker): ' +
                'combinaciones no puede funcionar aquí.');
      return false;
    }
    reloadThroughServiceWorker();
    return false;
  }

  function reloadThroughServiceWorker() {
    navigator.serviceWorker.register('isolation.js').then(function (registration) {
      var worker = registration.installing || registration.waiting || registration.active;
      function reloadOnce() {
        sessionStorage.setItem(ReloadedKey, '1');
        location.reload();
      }
      if (worker.state === 'activated') return reloadOnce();
      worker.addEventListener('statechange', function () {
        if (worker.state === 'activated') reloadOnce();
      });
    }).catch(function () {
      cannotRun('Esta página no puede usar memoria compartida: combinaciones no puede ' +
                'funcionar aquí.');
    });
  }

  // ---------------------------------------------------------------- the start

  // Loads the program, with what it calls on the page.
  function start() {
    window.Module = {
      canvas: canvas,
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      // Called by the program (screen/platform/web_screen.cpp, screen/system/program_web.cpp).
      pictureShown: function () { pictureShown = true; },
      programEnded: function () {
        if (!pictureShown) {
          say('Este navegador no deja dibujar en la página (no hay lienzo): combinaciones no ' +
              'puede funcionar en él.');
          return;
        }
        say('El programa ha terminado.', 'Volver a empezar');
        document.getElementById('again').focus();
      },
      onAbort: function () {
        say('El programa se ha detenido por un error.', 'Volver a empezar');
      },
    };
    var program = document.createElement('script');
    program.src = 'combinaciones.js';
    program.onerror = function () {
      cannotRun('No se ha podido cargar el programa (combinaciones.js).');
    };
    document.body.appendChild(program);
  }

  setUpScreen();
  if (browserCanRun() && isolated()) start();
})();
