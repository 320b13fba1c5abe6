// The page of combinaciones: checks that the browser can run the program, has the site's
// service worker add the isolation headers where the server sends none, then loads the
// program (combinaciones.js), which draws into the canvas. Alt+Enter switches the browser's
// full screen here, inside the key's own handler, the only place a browser grants it; the
// program's form follows the page's. On a touch screen the page also fits the screen to the
// viewport, brings up the phone's keyboard and turns what it types into the program's keys,
// and offers full screen with a control of its own.
'use strict';
(function () {
  var canvas = document.getElementById('canvas');
  var screenBox = document.getElementById('screen');
  var message = document.getElementById('message');
  var keys = document.getElementById('keys');
  var controls = document.getElementById('controls');
  var fullButton = document.getElementById('full');
  var keyboardButton = document.getElementById('keyboard');
  var shown = document.getElementById('shown');
  var insets = document.getElementById('insets');
  // What the build tells the page through its script element (web/site.cmake): the
  // threads' own file, and whether the program needs WebAssembly SIMD.
  var built = document.currentScript ? document.currentScript.dataset : {};
  var threadsFile = built.threadsFile;
  var needsSimd = built.simd !== 'no';
  var pictureShown = false;
  var running = false;  // from the program's first picture to its end
  // The program's line input, as the program tells it (Module.lineInput).
  var lineInput = {reading: false, everRead: false, line: '', row: 0, column: 0};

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

  // The browser's own keys, which the program does not use: reload (F5, Ctrl+R), a new tab
  // or window, closing the tab, the address bar, full screen (F11), the zoom and moving
  // between tabs. They never reach the program's keyboard (SDL's), which would keep the
  // browser from acting on them.
  var BrowserLetters = 'rtnwlq';
  var BrowserZoomKeys = ['+', '-', '=', '0', 'Add', 'Subtract'];
  function browsersKey(event) {
    if (/^F([1-9]|1[0-2])$/.test(event.key)) return true;
    if (!(event.ctrlKey || event.metaKey) || event.altKey) return false;
    if (event.key.length === 1 && BrowserLetters.indexOf(event.key.toLowerCase()) >= 0) {
      return true;
    }
    return BrowserZoomKeys.indexOf(event.key) >= 0 ||
        ['Tab', 'PageUp', 'PageDown'].indexOf(event.key) >= 0;
  }

  function onKey(event) {
    if (browsersKey(event)) event.stopImmediatePropagation();
  }

  // Alt+Enter asks for the browser's full screen, or leaves it; the keys that would only
  // scroll the page do nothing; the browser's own keys are left to the browser.
  function onKeyDown(event) {
    if (browsersKey(event)) {
      event.stopImmediatePropagation();
    } else if (event.key === 'Enter' && event.altKey) {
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

  // The line under the screen: its gap and one line of text.
  var LineRoom = 8 + 24;

  function pixels(value) {
    return parseFloat(value) || 0;
  }

  // The room the page has: the width of its initial containing block (the device's width
  // on a phone, whatever a wider first layout made of innerWidth) and the smaller of its
  // height and the window's (on a phone the small viewport: the browser's bars shown).
  function viewport() {
    var root = document.documentElement;
    var width = root.clientWidth || window.innerWidth;
    var height = Math.min(root.clientHeight || window.innerHeight, window.innerHeight);
    return {width: width, height: height};
  }

  // Where the viewport holds the 800 x 600 screen, it stands in the middle at whole pixels,
  // as in the desktop's window, raised where the line under it would fall off the page. In
  // a smaller one it is scaled to the largest 4:3 rectangle that fits the safe area with
  // room for the line under it. The line goes under the screen.
  function place() {
    var room = viewport();
    var width = room.width;
    var height = room.height;
    var root = document.documentElement.style;
    var box;
    if (width >= 800 && height >= 600) {
      var middle = Math.floor((height - 600) / 2);
      box = {left: Math.floor((width - 800) / 2),
             top: Math.max(0, Math.min(middle, height - 600 - LineRoom)), width: 800, height: 600};
    } else {
      var safe = getComputedStyle(insets);
      var left = pixels(safe.paddingLeft);
      var top = pixels(safe.paddingTop);
      var inside = {width: width - left - pixels(safe.paddingRight),
                    height: height - top - pixels(safe.paddingBottom) - 40};
      var w = Math.max(0, Math.min(inside.width, inside.height * 4 / 3));
      box = {left: left + (inside.width - w) / 2,
             top: top + Math.max(0, (inside.height - w * 3 / 4) / 2), width: w, height: w * 3 / 4};
    }
    root.setProperty('--screen-left', box.left + 'px');
    root.setProperty('--screen-top', box.top + 'px');
    root.setProperty('--screen-width', box.width + 'px');
    root.setProperty('--screen-height', box.height + 'px');
    root.setProperty('--line-top', (box.top + box.height + 8) + 'px');
  }

  function setUpScreen() {
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('keyup', onKey, true);
    window.addEventListener('keypress', onKey, true);
    place();
    window.addEventListener('resize', place);
    window.addEventListener('orientationchange', place);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', place);
    canvas.addEventListener('mousedown', function () { canvas.focus(); });
    canvas.focus();
  }

  // ---------------------------------------------------------------- a touch screen

  function touchScreen() {
    return navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  }

  // The controls under the screen: full screen where the browser grants it, and the choice
  // of the phone's keyboard while the program reads its line.
  function showControls() {
    var touch = touchScreen() && running;
    fullButton.hidden = !(touch && document.fullscreenEnabled && !document.fullscreenElement);
    keyboardButton.hidden = !(touch && lineInput.reading);
    keyboardButton.textContent = keys.inputMode === 'numeric' ? 'Teclado ABC' : 'Teclado 123';
    controls.hidden = fullButton.hidden && keyboardButton.hidden;
  }

  // Full screen from the control, in the browser's way, turned to landscape where the browser
  // allows it. Leaving it by the phone's own means (back, a swipe) gives the window form, as
  // Esc does: the program's form follows the page's.
  function enterFullScreen() {
    if (!screenBox.requestFullscreen) return;
    screenBox.requestFullscreen({navigationUI: 'hide'}).then(function () {
      if (screen.orientation && screen.orientation.lock) {
        screen.orientation.lock('landscape').catch(function () {});
      }
    }).catch(function () {});
  }

  // The phone's keyboard comes up for the page's own editable element, which holds the focus
  // while the program reads its line. A tap anywhere else on the screen is the program's: the
  // space bar during the listing, the key that ends it at the summary (the platform makes it
  // one, screen/display/display.cpp).
  function bringKeyboard() {
    if (!lineInput.reading) return;
    keys.focus({preventScroll: true});
  }

  function setUpTouch() {
    screenBox.addEventListener('touchend', bringKeyboard, {passive: true});
    fullButton.addEventListener('click', enterFullScreen);
    keyboardButton.addEventListener('click', function () {
      keys.inputMode = keys.inputMode === 'numeric' ? 'text' : 'numeric';
      // A keyboard that is up changes only when the element takes the focus again.
      keys.blur();
      bringKeyboard();
      showControls();
    });
    document.addEventListener('fullscreenchange', function () {
      place();
      showControls();
    });
  }

  // ---------------------------------------------------------------- what the keyboard types

  // The element holds one space and the caret after it: a keyboard then always has something
  // to delete, so that Backspace reaches the page on an empty line too. Whatever is typed
  // goes to the program and the element is set back, so that it never piles up text.
  var Resting = ' ';
  var composing = false;
  // What the program takes from the key press under way through its key events (SDL's, the
  // path of every physical key): 'Enter', 'Backspace', or the character its keypress typed.
  // The same press's insertion into the element is then not a second key.
  var pressTaken = null;
  // The text a composition has just committed; an insertion of it right after is the same.
  var committed = null;

  function rest() {
    if (composing) return;
    if (keys.value !== Resting) keys.value = Resting;
    keys.setSelectionRange(Resting.length, Resting.length);
  }

  function typeText(text) {
    if (!running) return;
    for (var i = 0; i < text.length; ++i) {
      var c = text.codePointAt(i);
      if (c > 0xFFFF) ++i;
      if (c === 10 || c === 13) {
        Module._combinacionesPress(13);
      } else if (c >= 32) {
        Module._combinacionesType(c);
      }
    }
  }

  function press(key) {
    if (running) Module._combinacionesPress(key === 'Enter' ? 13 : 8);
  }

  // One insertion into the element: what it adds, or the key it is.
  function inserted(type, data) {
    if (type === 'insertLineBreak' || type === 'insertParagraph') {
      if (pressTaken === 'Enter') pressTaken = null; else press('Enter');
    } else if (/^delete.*Backward$/.test(type)) {
      if (pressTaken === 'Backspace') pressTaken = null; else press('Backspace');
    } else if (/^insert/.test(type) && data) {
      if (data === pressTaken || data === committed) {
        pressTaken = null;
        committed = null;
      } else {
        typeText(data);
      }
    }
  }

  function setUpKeys() {
    rest();
    keys.addEventListener('focus', rest);
    keys.addEventListener('keydown', function (event) {
      pressTaken = null;
      // An input method's keys (code 229, "Unidentified") type through insertions only.
      if (event.isComposing || event.keyCode === 229) return;
      if (event.key === 'Enter' || event.key === 'Backspace') pressTaken = event.key;
    });
    keys.addEventListener('keypress', function (event) {
      if (event.key.length === 1 || event.key.length === 2) pressTaken = event.key;
    });
    keys.addEventListener('keyup', function () { pressTaken = null; });
    keys.addEventListener('compositionstart', function () { composing = true; });
    keys.addEventListener('compositionend', function (event) {
      composing = false;
      typeText(event.data || '');
      committed = event.data || null;
      setTimeout(function () { committed = null; rest(); }, 0);
    });
    keys.addEventListener('beforeinput', function (event) {
      if (composing || event.isComposing || event.inputType === 'insertCompositionText') return;
      var data = event.data;
      if (!data && event.dataTransfer) data = event.dataTransfer.getData('text/plain');
      inserted(event.inputType, data);
      keys.beforeInputSeen = true;
      if (event.cancelable) event.preventDefault();
    });
    keys.addEventListener('input', function (event) {
      if (composing || event.isComposing) return;
      // A browser without beforeinput: what changed is read from the element.
      if (!keys.beforeInputSeen) {
        var value = keys.value;
        if (value.indexOf(Resting) === 0) {
          typeText(value.slice(Resting.length));
        } else if (value.length < Resting.length) {
          press('Backspace');
        }
      }
      rest();
    });
  }

  // ---------------------------------------------------------------- the text copy

  // The screen in words for assistive technology, in the element #shown, which the eye does
  // not see: the prompt and the line as typed while it is read; during the listing the first
  // entry of the page, at most once a second; the summary, once.
  var describing = 0;  // the copy's interval timer, which runs while the display's does
  var displayResting = false;
  var listingToldAt = -Infinity;  // when the copy last changed to show the listing

  // `due`: the second since the listing was last told has passed (a timer may come a little
  // early).
  function describe(due) {
    if (!running) return;
    var listing = !lineInput.reading && lineInput.everRead;
    if (listing && due !== true && performance.now() - listingToldAt < 1000) return;
    Module._combinacionesDescribe();
    var rows = (Module.shownText || '').split('\n');
    var text = '';
    var summary = rows.slice(33, 36).map(function (row) { return row.trim(); })
                      .filter(function (row) { return row; });
    if (lineInput.reading && rows.length > lineInput.row) {
      text = (rows[lineInput.row - 1].slice(0, lineInput.column - 1).trim() + ' ' +
              lineInput.line).trim();
    } else if (summary.length === 3) {
      text = summary.join(' ');
    } else if (lineInput.everRead && rows.length > 5) {
      text = rows[5].slice(1, 14).trim();
    }
    if (shown.textContent === text) return;
    shown.textContent = text;
    if (listing && summary.length !== 3) listingToldAt = performance.now();
  }

  // ---------------------------------------------------------------- hidden and shown again

  // A page hidden and shown again, or frozen and resumed, may have lost its canvas's pixels:
  // the whole picture is drawn again from the program's own copy, once.
  function showAgain() {
    if (running && !document.hidden) Module._combinacionesShowAgain();
  }

  function setUpShowingAgain() {
    document.addEventListener('visibilitychange', showAgain);
    document.addEventListener('resume', showAgain);
    window.addEventListener('pageshow', showAgain);
    canvas.addEventListener('contextrestored', showAgain);
  }

  // ---------------------------------------------------------------- the checks

  // The smallest module with one WebAssembly SIMD instruction (i8x16.splat): the build's
  // painting is written in 16-byte vectors, which a browser without them cannot compile.
  var SimdModule = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3,
                                   2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);

  // Whether the browser runs WebAssembly, with its 16-byte vectors; if not, says which of
  // the two it lacks.
  function browserCanRun() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      cannotRun('Este navegador no ejecuta WebAssembly: combinaciones no puede funcionar en él.');
      return false;
    }
    var simd = !needsSimd;
    try {
      simd = simd || WebAssembly.validate(SimdModule);
    } catch (e) {
      simd = false;
    }
    if (!simd) {
      cannotRun('Este navegador no tiene las instrucciones vectoriales de WebAssembly ' +
                '(WebAssembly SIMD), que combinaciones necesita: hace falta un navegador más ' +
                'reciente (Chrome o Edge 91, Firefox 89, Safari 16.4 o posteriores).');
      return false;
    }
    return true;
  }

  // ---------------------------------------------------------------- the isolation

  // The page's load that follows its own reload for isolation carries a mark, the time of
  // that reload, in the tab's sessionStorage. The mark is read and dropped as each load
  // starts, so it never outlives the one load it was set for: a later reload (the browser's
  // own, a hard one past the service worker) starts afresh.
  var ReloadedKey = 'combinaciones: reloaded for isolation';
  var ReloadMarkSeconds = 30;

  function takeReloadMark() {
    var mark = Number(sessionStorage.getItem(ReloadedKey));
    sessionStorage.removeItem(ReloadedKey);
    var since = Date.now() - mark;
    return mark > 0 && since >= 0 && since < ReloadMarkSeconds * 1000;
  }

  // Whether the page is cross-origin isolated, and so has the shared memory the program's two
  // threads need. When it is not, the site's service worker (isolation.js) adds the headers
  // that make it so where the server does not send them, and the page loads once more
  // through it; where that cannot be, or has been tried already, the page says why.
  function isolated() {
    var justReloaded = takeReloadMark();
    if (window.crossOriginIsolated) {
      if (typeof SharedArrayBuffer === 'function') return true;
      // Isolated, and still no shared memory: the browser lacks it (WebKit's without its
      // switch), and no reload brings it.
      cannotRun('Este navegador no tiene memoria compartida (SharedArrayBuffer), aunque la ' +
                'página está aislada: combinaciones no puede funcionar en él.');
      return false;
    }
    var canIsolate = 'serviceWorker' in navigator && window.isSecureContext &&
        (location.protocol === 'http:' || location.protocol === 'https:');
    if (!canIsolate) {
      cannotRun('Esta página no puede usar memoria compartida (hace falta servirla por ' +
                'http o https, con las cabeceras de aislamiento o con su service worker): ' +
                'combinaciones no puede funcionar aquí.');
      return false;
    }
    if (justReloaded) {
      // Loaded again through the service worker a moment ago, and still not isolated.
      say('Este navegador no aísla la página con las cabeceras que le pone su service ' +
          'worker (no tiene memoria compartida): combinaciones no puede funcionar aquí sin ' +
          'un servidor que envíe las cabeceras de aislamiento.', 'Volver a cargar');
      console.log('Error setting video mode!');
      return false;
    }
    reloadThroughServiceWorker();
    return false;
  }

  function reloadThroughServiceWorker() {
    function failed() {
      say('No se ha podido preparar la página (su service worker no ha arrancado): ' +
          'combinaciones no puede funcionar aquí.', 'Volver a cargar');
      console.log('Error setting video mode!');
    }
    function reloadOnce() {
      sessionStorage.setItem(ReloadedKey, String(Date.now()));
      location.reload();
      // A reload that never comes (a browser busy with a navigation of its own) leaves no
      // black page and no mark behind: the line says so, with the way to load again.
      setTimeout(function () {
        sessionStorage.removeItem(ReloadedKey);
        failed();
      }, ReloadMarkSeconds * 1000 / 2);
    }
    navigator.serviceWorker.register('isolation.js').then(function (registration) {
      var worker = registration.installing || registration.waiting || registration.active;
      if (worker.state === 'activated') return reloadOnce();
      worker.addEventListener('statechange', function () {
        if (worker.state === 'activated') {
          reloadOnce();
        } else if (worker.state === 'redundant') {
          failed();
        }
      });
    }).catch(function () {
      cannotRun('Esta página no puede usar memoria compartida (el navegador no deja ' +
                'registrar su service worker): combinaciones no puede funcionar aquí.');
    });
  }

  // ---------------------------------------------------------------- the start

  // Loads the program, with what it calls on the page.
  function start() {
    window.Module = {
      canvas: canvas,
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      // Called by the program (screen/platform/web/web_screen.cpp, screen/system/program_web.cpp).
      pictureShown: function () {
        pictureShown = true;
        running = true;
        if (!describing && !displayResting) describing = setInterval(describe, 1000);
        showControls();
      },
      lineInput: function (reading, everRead, line, row, column) {
        var began = reading && !lineInput.reading;
        lineInput = {reading: reading, everRead: everRead, line: line, row: row, column: column};
        if (began) keys.inputMode = 'numeric';
        if (!reading && document.activeElement === keys) {
          keys.blur();
          canvas.focus();
        }
        describe();
        showControls();
      },
      // The display's timer has stopped, nothing changing on the picture, or runs again
      // (screen/system/display_thread_web.cpp): so does the text copy's, which at a rest
      // takes one last look at the picture as it stays, as soon as the copy may change.
      displayRests: function (resting) {
        displayResting = resting;
        clearInterval(describing);
        describing = 0;
        if (!resting) {
          if (running) describing = setInterval(describe, 1000);
          return;
        }
        setTimeout(function () { describe(true); },
                   Math.max(0, listingToldAt + 1000 - performance.now()));
      },
      programEnded: function () {
        running = false;
        clearInterval(describing);
        if (document.activeElement === keys) keys.blur();
        showControls();
        if (!pictureShown) {
          say('Este navegador no deja dibujar en la página (no hay lienzo): combinaciones no ' +
              'puede funcionar en él.');
          return;
        }
        say('El programa ha terminado.', 'Volver a empezar');
        // Enter starts again; the page does not move for it.
        document.getElementById('again').focus({preventScroll: true});
      },
      onAbort: function () {
        running = false;
        clearInterval(describing);
        showControls();
        say('El programa se ha detenido por un error.', 'Volver a empezar');
      },
    };
    programCopies().then(function (copies) {
      // Each thread's worker starts from these copies rather than from the files' addresses.
      Module.mainScriptUrlOrBlob = copies.program;
      if (copies.worker) {
        var workerUrl = URL.createObjectURL(copies.worker);
        Module.locateFile = function (path, prefix) {
          return path === threadsFile ? workerUrl : prefix + path;
        };
      }
      var program = document.createElement('script');
      program.src = 'combinaciones.js';
      program.onerror = function () {
        cannotRun('No se ha podido cargar el programa (combinaciones.js).');
      };
      document.body.appendChild(program);
    }, function () {
      cannotRun('No se ha podido cargar el programa (combinaciones.js): ' +
                (navigator.onLine === false ? 'no hay red.' : 'el servidor no responde.'));
    });
  }

  // The program's files that its threads' workers load. WebKit fetches a worker's scripts
  // past the page's service worker, from the network, so with no network they would fail:
  // the page fetches them itself, from the service worker's copy where there is one, and
  // the workers start from those copies. The threads' start-up has a file of its own
  // (combinaciones.worker.js) only in builds of Emscripten before 3.1.58: the page's
  // script element names it (web/site.cmake).
  function programCopies() {
    function copy(name) {
      return fetch(name).then(function (response) {
        if (!response.ok) throw new Error(name + ': ' + response.status);
        return response.blob();
      });
    }
    var worker = threadsFile ? copy(threadsFile) : Promise.resolve(null);
    return Promise.all([copy('combinaciones.js'), worker]).then(function (both) {
      return {program: both[0], worker: both[1]};
    });
  }

  setUpScreen();
  setUpTouch();
  setUpKeys();
  setUpShowingAgain();
  if (browserCanRun() && isolated()) start();
})();
