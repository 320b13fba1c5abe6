#!/usr/bin/python3
"""The web program on a phone, in headless Chromium emulating one through the DevTools
protocol (390 x 844 CSS pixels at three device pixels each, touch, a phone's user agent):
the screen fits, a tap brings the page's own keyboard element, what a phone's keyboard
inserts becomes the program's keys, taps where the program waits for a key, the page hidden
and shown again, the text copy for screen readers. The screen is read from the canvas's own
pixels (toDataURL), which do not depend on how large the page shows it. The page's script
comes a second after the page, so the browser lays the page out before the script places
the screen, as on a phone's slow network. One case a run:

    phone_test.py BUILD_DIR CASE

Every wait is for something to show within a time limit, never a fixed pause."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import (  # noqa: E402
    PROMPT, TIMEOUT, Browser, check, echo, ended_line, errors, main, rows_when,
    wait_for_frame, wait_until)
PHONE_AGENT = ("Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
               "Chrome/156.0.0.0 Mobile Safari/537.36")


# ------------------------------------------------------------------------- the phone itself

def emulate(browser, width, height, phone=True):
    """The viewport, and a phone's screen, touch and user agent (or a desktop's window)."""
    upright = height >= width
    browser.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": 3 if phone else 1,
        "mobile": phone,
        "screenOrientation": {"type": "portraitPrimary" if upright else "landscapePrimary",
                              "angle": 0 if upright else 90}})
    browser.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                   {"enabled": phone, "maxTouchPoints": 5 if phone else 1})
    if phone:
        browser.driver.execute_cdp_cmd("Emulation.setUserAgentOverride",
                                       {"userAgent": PHONE_AGENT, "platform": "Android"})


def phone(build, server):
    """A fresh Chromium as a phone from its start (the metrics set before the site's first
    load), the site loaded, the frame up."""
    browser = Browser(build, from_canvas=True)
    try:
        emulate(browser, 390, 844)
        browser.open(server.url)
        wait_for_frame(browser)
    except BaseException:
        browser.__exit__(None, None, None)
        raise
    return browser


def see_typed(browser, shown, what):
    rows = rows_when(browser, lambda r: r[3].startswith(PROMPT) and echo(r) == shown)
    check(rows, "%s: the prompt does not show %r but %r" %
          (what, shown, echo(browser.cells() or [""] * 4)))


def tap(browser, x=None, y=None):
    """A finger on the page and off again, at (x, y) or the screen's middle."""
    if x is None:
        left, top, width, height = browser.js(
            "var r = document.getElementById('canvas').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height];")
        x, y = left + width / 2, top + height / 2
    browser.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
    browser.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd",
                                                                "touchPoints": []})


def insert(browser, text):
    """Text as a phone's keyboard types it: inserted, with no key event."""
    browser.driver.execute_cdp_cmd("Input.insertText", {"text": text})


def key_event(browser, kind, key, code="", key_code=0, text=None, commands=None):
    event = {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": key_code,
             "nativeVirtualKeyCode": key_code}
    if text is not None:
        event["text"] = event["unmodifiedText"] = text
    if commands:
        event["commands"] = commands
    browser.driver.execute_cdp_cmd("Input.dispatchKeyEvent", event)


def enter(browser):
    """Enter as a phone's keyboard sends it: a key event of its own."""
    key_event(browser, "keyDown", "Enter", "Enter", 13, "\r")
    key_event(browser, "keyUp", "Enter", "Enter", 13)


def focused(browser):
    return browser.js("return document.activeElement && document.activeElement.id")


def screen_box(browser):
    """The screen's box, and what the person sees of the page: the visual viewport (its
    place and size, in the page's pixels) and the layout's widths."""
    return browser.js("""var r = document.getElementById('canvas').getBoundingClientRect();
        var v = window.visualViewport;
        return {left: r.left, top: r.top, width: r.width, height: r.height,
                viewLeft: v.offsetLeft, viewTop: v.offsetTop, viewWidth: v.width,
                viewHeight: v.height, scale: v.scale, innerWidth: innerWidth,
                clientWidth: document.documentElement.clientWidth,
                scrollWidth: document.documentElement.scrollWidth,
                bodyScrollWidth: document.body.scrollWidth};""")


def fits(box):
    """The screen inside the visual viewport at 4:3, the page unzoomed, and nothing wider
    than the device: not the layout (which a wider first layout widens) nor its content."""
    return (box["left"] >= box["viewLeft"] and box["top"] >= box["viewTop"] and
            box["left"] + box["width"] <= box["viewLeft"] + box["viewWidth"] + 0.5 and
            box["top"] + box["height"] <= box["viewTop"] + box["viewHeight"] + 0.5 and
            abs(box["width"] * 3 - box["height"] * 4) <= 2 and box["scale"] == 1 and
            box["innerWidth"] <= box["clientWidth"] and
            box["scrollWidth"] <= box["clientWidth"] and
            box["bodyScrollWidth"] <= box["clientWidth"])


# ------------------------------------------------------------------------------- the cases

def fits_the_phone(build, server):
    """Upright, the screen fills the phone's width at 4:3; turned, its height, leaving room
    for the line under it; nothing scrolls sideways. At 1024 x 800 (a desktop's window) it
    is 800 x 600 again, pixel for pixel, in the middle at whole pixels."""
    with phone(build, server) as browser:
        box = screen_box(browser)
        check(fits(box) and box["width"] >= 389, "upright: %s" % box)
        emulate(browser, 844, 390)
        box = wait_until(lambda: (lambda b: b if b["viewWidth"] == 844 and fits(b) else None)(
            screen_box(browser)), TIMEOUT)
        check(box and box["height"] >= 300, "turned: %s" % screen_box(browser))
        line = browser.js("return parseFloat(getComputedStyle(document.documentElement)"
                          ".getPropertyValue('--line-top'));")
        check(line + 24 <= 390, "the line under the screen is off the page: %s" % line)
        emulate(browser, 1024, 800, phone=False)
        box = wait_until(lambda: (lambda b: b if b["width"] == 800 else None)(
            screen_box(browser)), TIMEOUT)
        check(box and (box["left"], box["top"], box["height"]) == (112, 100, 600),
              "desktop: %s" % screen_box(browser))
        status, report = browser.cells("frame", rgb=browser.screenshot())  # what it shows
        check(status == 0, "not pixel for pixel at 1024 x 800:\n" + report)
        check(not errors(browser), "console errors: %s" % errors(browser))


def phone_types_seven(build, server):
    """A tap gives the page's keyboard element the focus, set up for a phone's keyboard
    (digits, Enter says go, nothing corrected); 7 inserted as a phone's keyboard types it and
    Enter list n = 7, cell for cell; the element holds no text; a tap at the summary ends the
    program, and the ended line is on the page where a tap reaches its link."""
    with phone(build, server) as browser:
        check(focused(browser) != "keys", "the keyboard came up before any tap")
        tap(browser)
        check(wait_until(lambda: focused(browser) == "keys", TIMEOUT), "a tap brought no keyboard")
        attributes = browser.js("""var k = document.getElementById('keys');
            return [k.isContentEditable || k.tagName, k.inputMode, k.enterKeyHint,
                    k.getAttribute('autocapitalize'), k.getAttribute('autocorrect'),
                    k.getAttribute('autocomplete'), k.spellcheck];""")
        check(attributes == ["TEXTAREA", "numeric", "go", "none", "off", "off", False],
              "the element: %s" % attributes)
        insert(browser, "7")
        see_typed(browser, "7", "7 inserted")
        check(browser.js("return document.getElementById('keys').value") == " ",
              "the element piles up text")
        enter(browser)
        check(rows_when(browser, lambda r: "TIEMPO INVERTIDO" in r[35]), "no summary")
        status, report = browser.cells("seven")
        check(status == 0, "n = 7's screen differs:\n" + report)
        check(focused(browser) != "keys", "the keyboard stayed up past the prompt")
        tap(browser)
        line = ended_line(browser)
        check(line and line.startswith("El programa ha terminado."), "a tap at the summary: %r" %
              line)
        reachable = browser.js("""var a = document.getElementById('again');
            var r = a.getBoundingClientRect();
            return r.bottom <= innerHeight && r.right <= innerWidth &&
                   document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === a;""")
        check(reachable, "Volver a empezar is not on the page")
        check(not errors(browser), "console errors: %s" % errors(browser))


# How keyboards deliver keys to the line input, each ending with the line it must give. Each
# step is (what, arguments); the line is cleared with Escape between cases.
KEYBOARD_CASES = [
    # Android: a keydown with key code 229 ("Unidentified"), then the insertion.
    ("android-229", [("key", ("rawKeyDown", "Unidentified", "", 229)), ("insert", "5"),
                     ("key", ("keyUp", "Unidentified", "", 229))], "5"),
    # Backspace where the element holds nothing of the line: as an input method sends it
    # (key code 229 and the deletion), and as a key of its own.
    ("backspace-empty-field", [("insert", "12"),
                               ("key", ("rawKeyDown", "Unidentified", "", 229, None,
                                        ["deleteBackward"])),
                               ("key", ("keyUp", "Unidentified", "", 229))], "1"),
    ("backspace-key", [("insert", "34"), ("key", ("rawKeyDown", "Backspace", "Backspace", 8)),
                       ("key", ("keyUp", "Backspace", "Backspace", 8))], "3"),
    # An input method's composition, then its commit: the committed text once.
    ("composition", [("compose", "4"), ("compose", "45"), ("insert", "45")], "45"),
    # A key event and the insertion of the same character for one press: once.
    ("keydown-and-insertion", [("key", ("keyDown", "8", "Digit8", 56, "8")), ("insert", "8"),
                               ("key", ("keyUp", "8", "Digit8", 56))], "8"),
    ("raw-keydown-and-insertion", [("key", ("rawKeyDown", "9", "Digit9", 57)),
                                   ("insert", "9"), ("key", ("keyUp", "9", "Digit9", 57))],
     "9"),
    # Enter as the element's own line break, once.
    ("line-break", [("insert", "6"), ("key", ("rawKeyDown", "Unidentified", "", 229, None,
                                              ["insertNewline"]))], None),
]


def keyboard_cases(build, server):
    """Each way a keyboard delivers keys gives the right line (KEYBOARD_CASES)."""
    with phone(build, server) as browser:
        tap(browser)
        check(wait_until(lambda: focused(browser) == "keys", TIMEOUT), "a tap brought no keyboard")
        failures = []
        for name, steps, line in KEYBOARD_CASES:
            for what, argument in steps:
                if what == "insert":
                    insert(browser, argument)
                elif what == "compose":
                    browser.driver.execute_cdp_cmd("Input.imeSetComposition", {
                        "text": argument, "selectionStart": len(argument),
                        "selectionEnd": len(argument)})
                else:
                    key_event(browser, *argument)
            if line is None:
                # The line ended: the listing of n = 6 has its one entry.
                if not rows_when(browser, lambda r: "TIEMPO INVERTIDO" in r[35]):
                    failures.append("%s: the line did not end" % name)
                continue
            rows = rows_when(browser, lambda r: echo(r) == line, timeout=10)
            if not rows:
                failures.append("%s: %r, not %r" % (name, echo(browser.cells()), line))
            value = browser.js("return document.getElementById('keys').value")
            if value != " ":
                failures.append("%s: the element holds %r" % (name, value))
            key_event(browser, "rawKeyDown", "Escape", "Escape", 27)
            key_event(browser, "keyUp", "Escape", "Escape", 27)
            if not rows_when(browser, lambda r: echo(r) == ""):
                failures.append("%s: Escape did not clear the line" % name)
        check(not failures, "; ".join(failures))
        summary = browser.cells()[33]
        check(summary.startswith(" > 1 COMBINACIONES POSIBLES DE 6 "), "summary: %r" % summary)


def tap_ends_the_listing(build, server):
    """A tap during the listing of n = 99 ends it, as the space bar does."""
    with phone(build, server) as browser:
        tap(browser)
        insert(browser, "99")
        see_typed(browser, "99", "99 inserted")
        enter(browser)
        first = rows_when(browser, lambda r: r[5].strip() != "")
        check(first, "no listing")
        check(rows_when(browser, lambda r: r[5:32] != first[5:32]), "the listing does not run")
        tap(browser)
        line = ended_line(browser)
        check(line and line.startswith("El programa ha terminado."), "a tap did not end it")
        check("TIEMPO" not in browser.cells()[35], "the listing ran to its end")


def hidden_and_shown(build, server):
    """The page hidden behind another tab during the n = 49 listing and shown again: the
    picture is whole (the frame's bars and banner as drawn, no cell unread), the listing ends
    as it should, with the right count."""
    with phone(build, server) as browser:
        tap(browser)
        insert(browser, "49")
        see_typed(browser, "49", "49 inserted")
        enter(browser)
        check(rows_when(browser, lambda r: r[5].strip() != ""), "no listing")
        # The listing's page tells how it stands, ten times a second, to the tab that hides it.
        browser.js("""var told = new BroadcastChannel('phone-test');
            setInterval(function () { told.postMessage(document.visibilityState); }, 100);""")
        listing = browser.driver.current_window_handle
        browser.driver.switch_to.new_window("tab")
        browser.driver.get(server.url + "page.css")
        browser.js("""window.heard = [];
            new BroadcastChannel('phone-test').onmessage = function (e) { heard.push(e.data); };""")
        hidden = wait_until(lambda: browser.js(
            "return heard.filter(function (s) { return s === 'hidden'; }).length >= 10"), TIMEOUT)
        browser.driver.switch_to.window(listing)
        check(hidden, "the listing's page was never hidden")
        browser.driver.execute_cdp_cmd("Page.bringToFront", {})
        # Frozen and resumed, as a phone does with a page in the background.
        browser.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "frozen"})
        browser.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "active"})
        rows = rows_when(browser, lambda r: "TIEMPO INVERTIDO" in r[35], timeout=240)
        check(rows, "the listing did not end")
        check(rows[33].startswith(" > 13983816 COMBINACIONES POSIBLES DE 49 "), "summary: %r" %
              rows[33])
        check(all("?" not in row for row in rows), "cells unread:\n" + "\n".join(rows))
        check(rows[1].startswith("**************************  VARIACIONES DE n ELEMENTOS") and
              rows[3].startswith(PROMPT + "49"), "the frame is not whole:\n" + "\n".join(rows))
        check(rows[5].startswith(" 444546474849") or "444546474849" in "".join(rows[5:32]),
              "the last entry is not on the page")


def text_copy(build, server):
    """The text copy for screen readers: the prompt as typed; during the n = 49 listing it
    changes at most once a second; after the listing's end it holds the count 13983816."""
    with phone(build, server) as browser:
        browser.js("""window.copyChanges = [];
            new MutationObserver(function () {
              copyChanges.push([performance.now(),
                                document.getElementById('shown').textContent]);
            }).observe(document.getElementById('shown'),
                       {childList: true, characterData: true, subtree: true});""")
        tap(browser)
        insert(browser, "4")
        insert(browser, "9")
        copy = wait_until(lambda: browser.js(
            "var t = document.getElementById('shown').textContent;"
            "return t.endsWith('(7-49): 49') && t;"), TIMEOUT)
        check(copy, "the prompt as typed: %r" % browser.js(
            "return document.getElementById('shown').textContent"))
        live = browser.js("var s = document.getElementById('shown');"
                          "return [s.getAttribute('aria-live'), s.getBoundingClientRect().width];")
        check(live[0] == "polite" and live[1] <= 1, "the copy is not a hidden live region: %s" %
              live)
        browser.js("copyChanges = [];")
        enter(browser)
        copy = wait_until(lambda: browser.js(
            "var t = document.getElementById('shown').textContent;"
            "return t.indexOf('13983816') >= 0 && t;"), 240)
        check(copy, "no count in the copy: %r" % browser.js(
            "return document.getElementById('shown').textContent"))
        check("TIEMPO INVERTIDO" in copy, "no time in the copy: %r" % copy)
        changes = browser.js("return copyChanges;")
        listing = [c for c in changes if "13983816" not in c[1]]
        gaps = [b[0] - a[0] for a, b in zip(listing, listing[1:])]
        check(len(listing) >= 1, "the copy never showed the listing")
        check(all(gap >= 900 for gap in gaps), "the copy changed faster than once a second: %s" %
              gaps)
        check(len([c for c in changes if "13983816" in c[1]]) == 1, "the summary came more "
              "than once")


CASES = {
    "FitsThePhone": fits_the_phone, "PhoneTypesSeven": phone_types_seven,
    "KeyboardCases": keyboard_cases, "TapEndsTheListing": tap_ends_the_listing,
    "HiddenAndShownAgain": hidden_and_shown, "TextCopy": text_copy,
}


if __name__ == "__main__":
    # page.js comes a second late, as on a phone's slow network: the browser lays the page
    # out before the script places the screen.
    sys.exit(main(CASES, isolate=lambda case: True, limit_seconds=280,
                  delays={"page.js": 1.0}))
