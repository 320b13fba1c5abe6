#!/usr/bin/python3
"""End-to-end tests of the web program in real headless Chromium: the site served on
127.0.0.1, keys typed through the browser's own input, the canvas read back into cells from
screenshots by the program's cell reader. One case a run, as CTest registers them:

    browser_test.py BUILD_DIR CASE

Every wait is for something to show (a frame, a line, a page state) within a time limit,
never a fixed pause."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Failure, check, run_case, wait_until  # noqa: E402
from site_server import SiteServer  # noqa: E402

PROMPT = " > NUMERO DE ELEMENTOS A COMBINAR EN GRUPOS DE 6 (7-49): "
TIMEOUT = 30  # seconds for anything a person would see at once (on a loaded machine)


def rows_when(browser, condition, timeout=TIMEOUT):
    """The screen's rows once condition(rows) holds; None on timeout."""
    def look():
        rows = browser.cells()
        return rows if rows and condition(rows) else None
    return wait_until(look, timeout)


def wait_for_frame(browser):
    status = wait_until(lambda: browser.cells("frame")[0] == 0, TIMEOUT)
    if not status:
        raise Failure("no frame; the screen reads:\n" + browser.cells("frame")[1])


def echo(rows):
    """What is typed at the prompt (up to where the web address starts)."""
    return rows[3][len(PROMPT):62].rstrip()


def type_and_see(browser, keys, shown):
    """Presses each key, then waits for the prompt to show `shown`."""
    for key in keys:
        if len(key) == 1:
            browser.type(key)
        else:
            browser.key(key)
    rows = rows_when(browser, lambda r: r[3].startswith(PROMPT) and echo(r) == shown)
    check(rows, "after %s the prompt does not show %r" % (keys, shown))


def ended_line(browser):
    return wait_until(lambda: browser.js(
        "var m = document.getElementById('message'); return !m.hidden && m.textContent"), TIMEOUT)


def errors(browser):
    return [text for level, text in browser.console() if level == "SEVERE"]


def summary(count, n):
    return " > %d COMBINACIONES POSIBLES DE %d ELEMENTOS TOMADOS DE 6 EN 6" % (count, n)


# ------------------------------------------------------------------------------- the cases

def frame(build, server):
    """The frame at the prompt, cell by cell, in the 800 x 600 canvas centred on the page at
    whole pixels; the program's title and icon; no console error."""
    with Browser(build) as browser:
        browser.open(server.url)
        wait_for_frame(browser)
        left, top, width, height = browser.canvas_box()
        inner = browser.js("return [window.innerWidth, window.innerHeight];")
        check((width, height) == (800, 600), "canvas %dx%d" % (width, height))
        check((left, top) == ((inner[0] - 800) // 2, (inner[1] - 600) // 2),
              "canvas at %d,%d in %s" % (left, top, inner))
        check(browser.js("return document.title") == "combinaciones", "title")
        icon = browser.driver.execute_async_script("""var done = arguments[0];
            fetch(document.querySelector('link[rel=icon]').href)
              .then(function (r) { done([r.status, r.headers.get('content-type')]); });""")
        check(icon[0] == 200 and icon[1].startswith("image/"), "icon %s" % icon)
        check(browser.js("return document.activeElement.id") == "canvas", "keyboard not taken")
        check(not errors(browser), "console errors: %s" % errors(browser))


def seven(build, server):
    """n = 7 to the summary, cell by cell; a key ends it, the last picture stays with the
    ended line under it, and starting again brings the frame back."""
    with Browser(build) as browser:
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
    with Browser(build) as browser:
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
    """The space bar ends a running listing at once; the page does not scroll."""
    with Browser(build) as browser:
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
        check(browser.js("return [window.scrollX, window.scrollY];") == [0, 0], "the page scrolled")
        check(browser.canvas_box() == box, "the canvas moved")
        check(not errors(browser), "console errors: %s" % errors(browser))


def full_screen(build, server):
    """Alt+Enter gives the browser's full screen on the first press, the picture scaled to
    fill it with its 4:3 shape and crisp pixels; Alt+Enter again and the browser's own Esc
    bring the window form back with the whole picture. (The browser's own leaving, which Esc
    and F11 ask for, is asked of the browser's window through the DevTools protocol: key
    events sent to a headless page reach the page, not the browser's keys.)"""
    with Browser(build) as browser:
        browser.open(server.url)
        wait_for_frame(browser)
        for leave in ("alt_enter", "the browser"):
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
    with Browser(build) as browser:
        browser.open(server_without_headers.url)
        wait_for_frame(browser)
        check(browser.js("return crossOriginIsolated && !!navigator.serviceWorker.controller"),
              "not isolated through the service worker")
        type_and_see(browser, ["7"], "7")
        check(not errors(browser), "console errors: %s" % errors(browser))


def bad_ground(browser, url, words):
    """The Spanish message naming what is missing, and the program's message in the
    console, within a few seconds."""
    start = time.monotonic()
    browser.open(url)
    line = ended_line(browser)
    check(line and words in line, "message: %r" % line)
    check(wait_until(lambda: any("Error setting video mode!" in text
                                 for _, text in browser.console()), 5),
          "no 'Error setting video mode!' in the console")
    check(time.monotonic() - start < 10, "took %.1f s" % (time.monotonic() - start))


def no_webassembly(build, server):
    with Browser(build, before_load="delete window.WebAssembly;") as browser:
        bad_ground(browser, server.url, "WebAssembly")


def no_shared_memory(build, server):
    with Browser(build) as browser:
        bad_ground(browser, "file://" + os.path.join(build, "site", "index.html"),
                   "memoria compartida")


def no_canvas(build, server):
    with Browser(build, before_load=
                 "HTMLCanvasElement.prototype.getContext = function () { return null; };") as browser:
        bad_ground(browser, server.url, "lienzo")


def forty_nine(build, server):
    """n = 49 to its end, with the right count."""
    with Browser(build) as browser:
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
    "NoSharedMemory": no_shared_memory, "NoCanvas": no_canvas, "FortyNineToTheEnd": forty_nine,
}


def main():
    build, case = sys.argv[1], sys.argv[2]
    isolate = case != "ServiceWorkerAddsTheHeaders"

    def run():
        with SiteServer(os.path.join(build, "site"), isolate=isolate) as server:
            CASES[case](build, server)
    return run_case(run)


if __name__ == "__main__":
    sys.exit(main())
