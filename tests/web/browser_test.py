#!/usr/bin/python3
"""End-to-end tests of the web program in a desktop's browser (Chromium, Firefox or WebKit,
browser.py): the site served on 127.0.0.1, keys typed through the browser's own input, the
canvas read back into cells from screenshots by the program's cell reader. One case a run,
as CTest registers them:

    browser_test.py BUILD_DIR CASE [ENGINE]

Every wait is for something to show (a frame, a line, a page state) within a time limit,
never a fixed pause."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import (  # noqa: E402
    COUNT_CALLBACKS, PROMPT, TIMEOUT, Failure, check, current_engine, echo, ended_line, errors,
    main, open_browser, rows_when, summary, type_and_see, wait_for_frame, wait_until)


# ------------------------------------------------------------------------------- the cases

def frame(build, server):
    """The frame at the prompt, cell by cell, in the 800 x 600 canvas centred on the page at
    whole pixels; the program's title and icon; no console error."""
    with open_browser(build) as browser:
        browser.open(server.url)
        wait_for_frame(browser)
        left, top, width, height = browser.canvas_box()
        inner = browser.js("return [window.innerWidth, window.innerHeight];")
        check((width, height) == (800, 600), "canvas %dx%d" % (width, height))
        check((left, top) == ((inner[0] - 800) // 2, (inner[1] - 600) // 2),
              "canvas at %d,%d in %s" % (left, top, inner))
        check(browser.js("return document.title") == "combinaciones", "title")
        icon = browser.js_async("""
            fetch(document.querySelector('link[rel=icon]').href)
              .then(function (r) { done([r.status, r.headers.get('content-type')]); });""")
        check(icon[0] == 200 and icon[1].startswith("image/"), "icon %s" % icon)
        check(browser.js("return document.activeElement.id") == "canvas", "keyboard not taken")
        check(not errors(browser), "console errors: %s" % errors(browser))


def seven(build, server):
    """n = 7 to the summary, cell by cell; a key ends it, the last picture stays with the
    ended line under it, and starting again brings the frame back."""
    with open_browser(build) as browser:
        browser.open(server.url)
        wait_for_frame(browser)
        type_and_see(browser, ["7"], "7")
        browser.key("ENTER")
        check(rows_when(browser, lambda r: "TIEMPO INVERTIDO" in r[35]), "no summary")
        status, report = browser.cells("seven")
        check(status == 0, "n = 7's screen differs:\n" + report)
        browser.type("x")
        line = ended_line(browser)
        check(line and line.startswith("El programa ha terminado."), "ended line: %r" % line)
        status, report = browser.cells("seven")
        check(status == 0, "the last picture did not stay:\n" + report)
        check(not errors(browser), "console errors: %s" % errors(browser))
        browser.js("document.getElementById('again').click();")
        wait_for_frame(browser)
        type_and_see(browser, ["8"], "8")


def line_editing(build, server):
    """The prompt's line edited key by key: Home, Delete, End, Backspace, Left, Tab (which
    moves no focus), Escape; then n = 10 to its summary."""
    with open_browser(build) as browser:
        browser.open(server.url)
        wait_for_frame(browser)
        type_and_see(browser, ["1"], "1")
        type_and_see(browser, ["2"], "12")
        type_and_see(browser, ["3"], "123")
        type_and_see(browser, ["HOME", "DELETE"], "23")
        type_and_see(browser, ["END", "BACK_SPACE"], "2")
        type_and_see(browser, ["LEFT", "4"], "42")
        type_and_see(browser, ["ESCAPE"], "")
        type_and_see(browser, ["TAB", "5"], "")  # the 5 beyond the tab's spaces
        rows = browser.cells()
        check(rows[3][len(PROMPT) + 8] == "5", "Tab did not move the 5: %r" % rows[3])
        check(browser.js("return document.activeElement.id") == "canvas", "Tab moved the focus")
        type_and_see(browser, ["ESCAPE", "1", "0"], "10")
        browser.key("ENTER")
        rows = rows_when(browser, lambda r: "TIEMPO INVERTIDO" in r[35])
        check(rows and rows[33].startswith(summary(210, 10)), "n = 10's summary: %r" %
              (rows and rows[33]))


def space_bar(build, server):
    """The space bar ends a running listing at once; in a window just tall enough for the
    screen and the line under it (1024 x 657), nothing scrolls when the program ends and the
    line is on the page."""
    with open_browser(build) as browser:
        browser.set_viewport(1024, 657)
        browser.open(server.url)
        wait_for_frame(browser)
        box = browser.canvas_box()
        # n = 99: 1,120,529,256 entries, a listing that runs on however long a busy machine
        # takes to look at it (n = 49 can end before two screenshots have been read back).
        type_and_see(browser, ["9", "9"], "99")
        browser.key("ENTER")
        first = rows_when(browser, lambda r: r[5].strip() != "")
        check(first, "no listing")
        check(rows_when(browser, lambda r: r[5:32] != first[5:32]), "the listing does not run")
        browser.key("SPACE")
        line = ended_line(browser)
        check(line and line.startswith("El programa ha terminado."), "space did not end it")
        rows = browser.cells()
        check(rows and "TIEMPO" not in rows[35], "the listing ran to its end")
        check(browser.js("return [window.scrollX, window.scrollY, document.scrollingElement."
                         "scrollLeft, document.scrollingElement.scrollTop];") == [0, 0, 0, 0],
              "the page scrolled")
        check(browser.canvas_box() == box, "the canvas moved")
        check(browser.js("return document.getElementById('message').getBoundingClientRect()"
                         ".bottom <= document.documentElement.clientHeight;"),
              "the ended line is off the page")
        check(not errors(browser), "console errors: %s" % errors(browser))


def full_screen(build, server):
    """Alt+Enter gives the browser's full screen on the first press, the picture scaled to
    fill it with its 4:3 shape and crisp pixels; Alt+Enter again and the browser's own Esc
    bring the window form back with the whole picture. (The browser's own leaving, which Esc
    and F11 ask for, is asked of Chromium's window through the DevTools protocol: key events
    sent to a headless page reach the page, not the browser's keys.)"""
    with open_browser(build) as browser:
        browser.open(server.url)
        wait_for_frame(browser)
        leaves = ["alt_enter"]
        if hasattr(browser, "leave_full_screen_as_the_browser"):
            leaves.append("the browser")
        for leave in leaves:
            browser.alt_enter()
            check(wait_until(lambda: browser.js(
                "return document.fullscreenElement && document.fullscreenElement.id"), TIMEOUT)
                  == "screen", "no full screen on Alt+Enter")
            inner = browser.js("return [window.innerWidth, window.innerHeight];")
            box = wait_until(lambda: (lambda b: b if b[2] != 800 or inner == [800, 600] else None)(
                browser.canvas_box()), TIMEOUT)
            check(box, "the picture is not scaled")
            _, _, width, height = box
            check(abs(width * 3 - height * 4) <= 4 and (abs(width - inner[0]) <= 1 or
                                                        abs(height - inner[1]) <= 1),
                  "full-screen picture %dx%d in %s" % (width, height, inner))
            check(browser.js("return getComputedStyle(document.getElementById('canvas'))"
                             ".imageRendering") in ("pixelated", "crisp-edges"), "blurred pixels")
            if leave == "alt_enter":
                browser.alt_enter()
            else:
                browser.leave_full_screen_as_the_browser()
            check(wait_until(lambda: browser.js("return document.fullscreenElement === null"),
                             TIMEOUT), "full screen not left by " + leave)
            check(wait_until(lambda: browser.canvas_box()[2:] == [800, 600], TIMEOUT),
                  "the window form did not come back")
            wait_for_frame(browser)
        type_and_see(browser, ["7"], "7")
        check(not errors(browser), "console errors: %s" % errors(browser))


def service_worker(build, server_without_headers):
    """A server that sends no isolation headers: the site's service worker adds them, the
    page reloads once and the program runs."""
    with open_browser(build) as browser:
        browser.open(server_without_headers.url)
        wait_for_frame(browser)
        check(browser.js("return crossOriginIsolated && !!navigator.serviceWorker.controller"),
              "not isolated through the service worker")
        type_and_see(browser, ["7"], "7")
        check(not errors(browser), "console errors: %s" % errors(browser))


def bad_ground(browser, url, words):
    """The Spanish message naming what is missing, and the program's message in the
    console, within a few seconds, with no reload on the way."""
    start = time.monotonic()
    browser.open(url)
    line = ended_line(browser)
    check(line and words in line, "message: %r" % line)
    check(browser.js("return performance.getEntriesByType('navigation')[0].type") == "navigate"
          and not browser.js("return sessionStorage.length"), "the page loaded again for it")
    if browser.console() is not None:
        check(wait_until(lambda: any("Error setting video mode!" in text
                                     for _, text in browser.console()), 5),
              "no 'Error setting video mode!' in the console")
    check(time.monotonic() - start < 10, "took %.1f s" % (time.monotonic() - start))


def no_webassembly(build, server):
    with open_browser(build, before_load="delete window.WebAssembly;") as browser:
        bad_ground(browser, server.url, "WebAssembly")


def no_shared_memory(build, server):
    with open_browser(build) as browser:
        bad_ground(browser, "file://" + os.path.join(build, "site", "index.html"),
                   "memoria compartida")


def no_simd(build, server):
    """A browser without WebAssembly's 16-byte vectors (its check of a module with one
    answers no, as Safari's before 16.4 does)."""
    with open_browser(build, before_load="WebAssembly.validate = function () { return false; };"
                      ) as browser:
        bad_ground(browser, server.url, "WebAssembly SIMD")


def no_shared_memory_although_isolated(build, server):
    """An isolated page with no SharedArrayBuffer (stock WebKitGTK; in Chromium, taken away
    before the page's scripts): the message names it, with no reload for isolation."""
    options = {"shared_memory": False} if current_engine() == "webkit" else {
        "before_load": "delete window.SharedArrayBuffer;"}
    with open_browser(build, **options) as browser:
        bad_ground(browser, server.url, "SharedArrayBuffer")
        check(browser.js("return crossOriginIsolated"), "the page is not isolated")


def reload_twice(build, server):
    """The first visit (the program running, a digit typed, the service worker's copy kept
    and the page taken over by it), then the browser's own reload (its toolbar's, not the
    page's location.reload()), twice: each time the page loads again, isolated, with the
    prompt back and empty, and takes a key."""
    with open_browser(build) as browser:
        browser.open(server.url)
        wait_for_frame(browser)
        type_and_see(browser, ["4"], "4")
        # The first visit done: the service worker has the site's copy and the page.
        check(wait_until(lambda: browser.js("return !!navigator.serviceWorker.controller;"),
                         TIMEOUT), "no service worker took the page")
        for time_ in ("first", "second"):
            browser.js("window.beforeTheReload = true;")
            browser.reload()
            check(wait_until(lambda: browser.quietly(
                "return window.beforeTheReload === undefined && "
                "document.readyState === 'complete';"), 90),
                  "the %s reload brought no page back: %s" % (time_, reload_trouble(browser)))
            try:
                wait_for_frame(browser, timeout=60)
            except Failure as failure:
                raise Failure("after the %s reload: %s %s" % (time_, reload_trouble(browser),
                                                              failure))
            check(browser.js("return crossOriginIsolated"), "not isolated after the %s reload"
                  % time_)
            type_and_see(browser, [], "")
            type_and_see(browser, ["7"], "7")
        check(not errors(browser), "console errors: %s" % errors(browser))


def reload_trouble(browser):
    """What the page shows instead of the program, and what the browser said of its load."""
    said = getattr(browser, "navigation_errors", [])
    line = browser.quietly("var m = document.getElementById('message');"
                           "return m ? m.textContent : document.title;")
    return "the page shows %r; the browser: %s" % (line, said)


def browser_keys(build, server):
    """The browser's own keys stay the browser's: reload, a new tab or window, closing the
    tab, the address bar, full screen, the zoom keys and moving between tabs reach the page
    with nothing having kept the browser from acting on them (no default prevented); the
    program's keys (Tab, Backspace) are still the program's. Key events sent to a headless
    page reach the page only, so the browser does not act on them here."""
    record = """window.testKeys = [];
        window.addEventListener('keydown', function (event) {
          setTimeout(function () {
            testKeys.push([event.key, event.ctrlKey, event.defaultPrevented]);
          }, 0);
        }, true);"""
    with open_browser(build, before_load=record) as browser:
        browser.open(server.url)
        wait_for_frame(browser)
        type_and_see(browser, ["5"], "5")
        browser.js("testKeys = [];")
        keys = [("F5", False), ("r", True), ("t", True), ("n", True), ("w", True),
                ("l", True), ("F11", False), ("+", True), ("-", True), ("0", True)]
        for key, control in keys:
            if control:
                browser.chord("CONTROL", key)
            else:
                browser.key(key)
        browser.key("TAB")
        browser.key("BACK_SPACE")
        seen = wait_until(lambda: (lambda k: k if len(k) >= len(keys) + 2 else None)(
            browser.js("return testKeys.filter(function (k) { return k[0] !== 'Control'; });")),
            TIMEOUT)
        check(seen, "keys seen: %s" % browser.js("return testKeys;"))
        prevented = [k for k, control, kept in seen[:len(keys)] if kept]
        check(not prevented, "the page kept these from the browser: %s" % prevented)
        check([kept for _, _, kept in seen[len(keys):]] == [True, True],
              "Tab and Backspace are not the program's: %s" % seen[len(keys):])
        # None of the browser's keys typed anything: Tab's spaces and Backspace left "5".
        rows = rows_when(browser, lambda r: echo(r).strip() == "5")
        check(rows, "the line after the browser's keys")


def no_canvas(build, server):
    with open_browser(build, before_load=
                      "HTMLCanvasElement.prototype.getContext = function () { return null; };"
                      ) as browser:
        bad_ground(browser, server.url, "lienzo")


def at_rest(build, server):
    """Nothing of the page's runs while nothing changes: no timer and no animation frame at
    the prompt, nor at the summary, each soon after it shows; a key wakes the display."""
    def rests(browser, where):
        # The count still for 2 s on end, looked at every half second.
        counts = []

        def still():
            counts.append(browser.js("return window.callbacksRun;"))
            return len(counts) >= 5 and len(set(counts[-5:])) == 1
        check(wait_until(still, TIMEOUT, interval=0.5),
              "the page's callbacks still run at %s: %d in the last 2 s" %
              (where, counts[-1] - counts[-5]))

    with open_browser(build, before_load=COUNT_CALLBACKS) as browser:
        browser.open(server.url)
        wait_for_frame(browser)
        rests(browser, "the prompt")
        type_and_see(browser, ["7"], "7")
        browser.key("ENTER")
        check(rows_when(browser, lambda r: "TIEMPO INVERTIDO" in r[35]), "no summary")
        rests(browser, "the summary")
        copy = browser.js("return document.getElementById('shown').textContent")
        check(copy.startswith(summary(7, 7).strip()), "the text copy at the summary: %r" % copy)


def forty_nine(build, server):
    """n = 49 to its end, with the right count."""
    with open_browser(build) as browser:
        browser.open(server.url)
        wait_for_frame(browser)
        type_and_see(browser, ["4", "9"], "49")
        browser.key("ENTER")
        rows = rows_when(browser, lambda r: "TIEMPO INVERTIDO" in r[35], timeout=300)
        check(rows, "no summary")
        check(rows[33].startswith(summary(13983816, 49)), "summary: %r" % rows[33])
        check(rows[34].startswith(" > OK."), "row 35: %r" % rows[34])


CASES = {
    "Frame": frame, "SevenToTheSummary": seven, "LineEditing": line_editing,
    "SpaceBarEndsTheListing": space_bar, "FullScreenAndBack": full_screen,
    "ServiceWorkerAddsTheHeaders": service_worker, "NoWebAssembly": no_webassembly,
    "NoSimd": no_simd, "NoSharedMemory": no_shared_memory,
    "NoSharedMemoryAlthoughIsolated": no_shared_memory_although_isolated,
    "NoCanvas": no_canvas, "FortyNineToTheEnd": forty_nine,
    "ReloadWithHeaders": reload_twice, "ReloadWithoutHeaders": reload_twice,
    "BrowserKeys": browser_keys, "NothingRunsAtRest": at_rest,
}

# The cases whose server sends no isolation headers (the site's service worker adds them).
WITHOUT_HEADERS = ("ServiceWorkerAddsTheHeaders", "ReloadWithoutHeaders")

if __name__ == "__main__":
    sys.exit(main(CASES, isolate=lambda case: case not in WITHOUT_HEADERS))
