"""The browsers of the web program's tests and benchmark, each with a fresh profile, and
what the test scripts share:

  - Chromium (Debian's chromium), headless, driven by chromedriver through selenium, with
    the DevTools protocol for what WebDriver lacks (phones, the window's full screen);
  - Firefox (Debian's firefox-esr), headless, driven through WebDriver BiDi, which it
    speaks itself (bidi.py);
  - WebKit (WebKitGTK's MiniBrowser, the engine of Safari and GNOME Web), driven by
    WebKitWebDriver through selenium, in a window on an Xvfb server of its own; its
    shared memory (JavaScriptCore's switch) on unless told.

Each reads the canvas back into cells with the program's own cell reader (screen_cells,
run under node), from a screenshot of what the page shows or from the canvas's own pixels.
Every wait is for something to show within a time limit, never a fixed pause."""
import base64
import faulthandler
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.common.exceptions import TimeoutException, WebDriverException
from selenium.webdriver.common.keys import Keys

import bidi
from site_server import SiteServer

ENGINES = ("chromium", "firefox", "webkit")
# The engine open_browser opens unless told: the test script's own (main).
engine = "chromium"

PROMPT = " > NUMERO DE ELEMENTOS A COMBINAR EN GRUPOS DE 6 (7-49): "
TIMEOUT = 30  # seconds for anything a person would see at once (on a loaded machine)

# As root the sandbox cannot start; the rest keeps Chromium from reaching for the network
# (its background services) and from slowing pages it thinks are hidden.
CHROMIUM_FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-renderer-backgrounding", "--disable-background-timer-throttling",
    "--autoplay-policy=no-user-gesture-required", "--window-size=1024,900",
    "--force-device-scale-factor=1",
]


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


class OutOfTime(Exception):
    pass


def run_case(case, limit_seconds=240):
    """Runs one case, case(), and prints how it ended ("passed", or "FAILED: " and why);
    returns the exit status for it. A case that hangs shows where, and ends, its browsers
    and their servers with it, before CTest's own limit ends it unseen."""
    def out_of_time(*_):
        faulthandler.dump_traceback()
        raise OutOfTime()
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(limit_seconds)
    # Should even the browsers' ending hang: the process ends all the same.
    faulthandler.dump_traceback_later(limit_seconds + 40, exit=True)
    try:
        case()
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    except OutOfTime:
        print("FAILED: the case took longer than %d s" % limit_seconds)
        return 1
    finally:
        signal.alarm(0)
    print("passed")
    return 0


def wait_until(condition, timeout, interval=0.05):
    """condition() until it returns something true; that, or None after timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= end:
            return None
        time.sleep(interval)


def decode_png(data):
    """8-bit RGB or RGBA, not interlaced (what Chromium's screenshots are): (width, height,
    RGB bytes)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + predictor) & 255
        previous = line
        if channels == 3:
            out += line
        else:
            for x in range(0, stride, 4):
                out += line[x:x + 3]
    return width, height, bytes(out)


class Engine:
    """What every engine's browser does the same way, on top of its own: js(), screenshot()
    and the rest."""

    name = None
    from_canvas = False  # read the cells from the canvas's own pixels, not a screenshot

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def canvas_box(self):
        box = self.js("var r = document.getElementById('canvas').getBoundingClientRect();"
                      "return [r.left, r.top, r.width, r.height];")
        return [round(v) for v in box]

    def canvas_pixels(self):
        """The canvas's own 800 x 600 pixels (toDataURL), whatever size the page shows it at:
        RGB bytes, or None before there is a canvas."""
        url = self.js("var c = document.getElementById('canvas');"
                      "return c && c.width ? c.toDataURL('image/png') : null;")
        if not url:
            return None
        width, height, rgb = decode_png(base64.b64decode(url.split(",", 1)[1]))
        check((width, height) == (800, 600), "canvas %dx%d" % (width, height))
        return rgb

    def cells(self, mode="rows", rgb=None):
        """The canvas read back into cells: the 37 rows (mode rows), or screen_cells' check of
        the frame or of n = 7's finished screen: (status, what it printed)."""
        if rgb is None:
            rgb = self.canvas_pixels() if self.from_canvas else self.screenshot()
        if rgb is None:
            return None if mode == "rows" else (2, "no canvas")
        with tempfile.NamedTemporaryFile(suffix=".rgb") as picture:
            picture.write(rgb)
            picture.flush()
            run = subprocess.run(
                ["node", "--no-experimental-fetch",
                 os.path.join(self.build_dir, "tests", "web", "screen_cells.js"), mode,
                 picture.name],
                capture_output=True, text=True, timeout=60)
        if mode == "rows":
            return run.stdout.split("\n")[:37] if run.returncode == 0 else None
        return run.returncode, run.stdout + run.stderr

    def quietly(self, script, *args):
        """The script's value, or None while the page is between two loads."""
        try:
            return self.js(script, *args)
        except Exception:  # each driver has its own error for a page that is going
            return None


class Selenium(Engine):
    """Chromium's and WebKit's common part: a WebDriver session through selenium."""

    def open(self, url):
        try:
            self.driver.get(url)
        except TimeoutException:
            pass

    def reload(self):
        """The browser's own reload, as its toolbar's button does (not location.reload())."""
        try:
            self.driver.refresh()
        except TimeoutException:
            pass

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def js_async(self, script, *args):
        """The value the script passes to done(value), its last argument."""
        return self.driver.execute_async_script(
            "var done = arguments[arguments.length - 1];" + script, *args)

    # Keys, as a person types them: real key events through the browser's input.
    def type(self, text):
        ActionChains(self.driver).send_keys(text).perform()

    def key(self, name):
        ActionChains(self.driver).send_keys(getattr(Keys, name)).perform()

    def chord(self, modifier, key):
        """A key with a modifier held (names as selenium's Keys, or a character)."""
        key = getattr(Keys, key, key)
        modifier = getattr(Keys, modifier)
        ActionChains(self.driver).key_down(modifier).send_keys(key).key_up(modifier).perform()

    def alt_enter(self):
        self.chord("ALT", "ENTER")


class Browser(Selenium):
    """One headless Chromium with a fresh profile, ended when the `with` block ends."""

    name = "chromium"

    def __init__(self, build_dir, before_load=None, from_canvas=False):
        self.build_dir = build_dir
        self.from_canvas = from_canvas
        self.profile = tempfile.mkdtemp(prefix="combinaciones-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in CHROMIUM_FLAGS:
            options.add_argument(flag)
        options.add_argument("--user-data-dir=" + self.profile)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        # Chromium on a loaded machine now and then misses chromedriver's start-up time;
        # a failed start is tried again, the test's own waits never are.
        for attempt in range(3):
            try:
                self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"),
                                               options=options)
                break
            except WebDriverException:
                if attempt == 2:
                    raise
                shutil.rmtree(self.profile, ignore_errors=True)
                os.makedirs(self.profile)
        # Opening a page never waits longer than this for it to load: a page that loads
        # again on its own (the service worker's reload) must not hold the test at the
        # driver; the test's own waits then say what the page shows.
        self.driver.set_page_load_timeout(60)
        self.log = []
        if before_load:
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": before_load})

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def reload(self):
        # The DevTools protocol's reload is the toolbar's; it does not wait for the load.
        self.driver.execute_cdp_cmd("Page.reload", {})

    def console(self):
        """Every console message so far: (level, text), errors as SEVERE."""
        self.log += [(entry["level"], entry["message"]) for entry in self.driver.get_log("browser")]
        return self.log

    def set_viewport(self, width, height):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def leave_full_screen_as_the_browser(self):
        """What the browser does on Esc or F11 in full screen: its window leaves it."""
        window = self.driver.execute_cdp_cmd("Browser.getWindowForTarget", {})["windowId"]
        self.driver.execute_cdp_cmd("Browser.setWindowBounds",
                                    {"windowId": window, "bounds": {"windowState": "normal"}})

    def screenshot(self, left=None, top=None, width=800, height=600):
        """The page as shown, at (left, top) (the canvas's place unless told): RGB bytes."""
        if left is None:
            left, top = self.canvas_box()[:2]
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png",
            "clip": {"x": left, "y": top, "width": width, "height": height, "scale": 1},
        })
        w, h, rgb = decode_png(base64.b64decode(shot["data"]))
        assert (w, h) == (width, height), (w, h)
        return rgb


# Firefox's preferences for a test: no first-run pages, no updates, no reaching out for
# its services (there is no network but 127.0.0.1), a page in the background not slowed.
# The remote agent adds its own recommended ones for automation.
FIREFOX_PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "app.normandy.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "extensions.update.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "dom.min_background_timeout_value": 0,
    "full-screen-api.warning.timeout": 0,
    "full-screen-api.transition-duration.enter": "0 0",
    "full-screen-api.transition-duration.leave": "0 0",
}

# WebDriver's key values (selenium's Keys) for the keys the tests press.
KEY_VALUES = {name: getattr(Keys, name) for name in dir(Keys) if name.isupper()}


class Firefox(Engine):
    """One headless Firefox with a fresh profile, driven through WebDriver BiDi."""

    name = "firefox"

    def __init__(self, build_dir, before_load=None, from_canvas=False):
        self.build_dir = build_dir
        self.from_canvas = from_canvas
        self.profile = tempfile.mkdtemp(prefix="combinaciones-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            for name, setting in FIREFOX_PREFERENCES.items():
                prefs.write("user_pref(%s, %s);\n" % (_js(name), _js(setting)))
        self.output = open(os.path.join(self.profile, "firefox.log"), "w+")
        self.process = subprocess.Popen(
            ["/usr/bin/firefox-esr", "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port", "0", "about:blank"],
            stdout=self.output, stderr=subprocess.STDOUT, start_new_session=True,
            env=dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1"))
        self.session = None
        try:
            address = wait_until(self._bidi_address, 90, interval=0.1)
            if not address:
                raise Failure("Firefox did not start:\n" + self._output())
            self.session = bidi.Session(address + "/session")
            self.context = self.session.command("browsingContext.getTree", {})[
                "contexts"][0]["context"]
            self.session.command("session.subscribe", {"events": ["log.entryAdded"]})
            self.set_viewport(1024, 900)
            if before_load:
                self.session.command("script.addPreloadScript", {
                    "functionDeclaration": "function () {" + before_load + "}"})
        except BaseException:
            self.close()
            raise
        self.log = []
        self.navigation_errors = []

    def _output(self):
        self.output.seek(0)
        return self.output.read()

    def _bidi_address(self):
        found = re.search(r"WebDriver BiDi listening on (ws://\S+)", self._output())
        return found and found.group(1)

    def close(self):
        try:
            if self.session:
                self.session.close()
        finally:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(20)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            self.output.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, url):
        """Navigates and waits for the load (at most 60 s); a failed navigation is kept in
        navigation_errors (Firefox's NS_ERROR_..., which its error page shows)."""
        try:
            self.session.command("browsingContext.navigate", {
                "context": self.context, "url": url, "wait": "complete"}, timeout=60)
        except bidi.BidiError as error:
            self.navigation_errors.append(str(error))

    def reload(self):
        try:
            self.session.command("browsingContext.reload", {"context": self.context,
                                                            "wait": "none"})
        except bidi.BidiError as error:
            self.navigation_errors.append(str(error))

    def _call(self, declaration, args):
        result = self.session.command("script.callFunction", {
            "functionDeclaration": declaration, "awaitPromise": True,
            "target": {"context": self.context},
            "arguments": [bidi.argument(a) for a in args],
            "resultOwnership": "none"})
        if result.get("type") == "exception":
            details = result["exceptionDetails"]
            raise bidi.BidiError("script: %s" % details.get("text"))
        return bidi.value(result["result"])

    def js(self, script, *args):
        return self._call("function () {" + script + "\n}", args)

    def js_async(self, script, *args):
        return self._call("""function () {
            var args = Array.prototype.slice.call(arguments);
            return new Promise(function (resolve) {
              args.push(resolve);
              (function () {
                var done = arguments[arguments.length - 1];""" + script + "\n}).apply(null, args);\n});\n}", args)

    def console(self):
        """Every console message so far: (level, text), errors as SEVERE."""
        self.session.command("session.status", {})  # brings in the events sent before it
        for entry in self.session.take_events("log.entryAdded"):
            level = "SEVERE" if entry.get("level") == "error" else entry.get("level", "")
            self.log.append((level, entry.get("text") or ""))
        return self.log

    def set_viewport(self, width, height):
        self.session.command("browsingContext.setViewport", {
            "context": self.context, "viewport": {"width": width, "height": height}})

    def _keys(self, presses):
        actions = []
        for kind, value in presses:
            actions.append({"type": kind, "value": value})
        self.session.command("input.performActions", {"context": self.context, "actions": [
            {"type": "key", "id": "keyboard", "actions": actions}]})
        self.session.command("input.releaseActions", {"context": self.context})

    def type(self, text):
        presses = []
        for character in text:
            presses += [("keyDown", character), ("keyUp", character)]
        self._keys(presses)

    def key(self, name):
        value = KEY_VALUES[name]
        self._keys([("keyDown", value), ("keyUp", value)])

    def chord(self, modifier, key):
        modifier = KEY_VALUES[modifier]
        key = KEY_VALUES.get(key, key)
        self._keys([("keyDown", modifier), ("keyDown", key), ("keyUp", key),
                    ("keyUp", modifier)])

    def alt_enter(self):
        self.chord("ALT", "ENTER")

    def screenshot(self, left=None, top=None, width=800, height=600):
        if left is None:
            left, top = self.canvas_box()[:2]
        def capture():
            try:
                return self.session.command("browsingContext.captureScreenshot", {
                    "context": self.context, "origin": "viewport",
                    "clip": {"type": "box", "x": left, "y": top, "width": width,
                             "height": height}})
            except bidi.BidiError as error:
                # Between two loads of the page (its own reload to become isolated, a
                # reload) Firefox has no picture to give; the next load will have one.
                if "Unable to capture screenshot" not in str(error):
                    raise
                capture.error = error
                return None
        shot = wait_until(capture, 10, interval=0.2)
        if shot is None:
            raise capture.error
        w, h, rgb = decode_png(base64.b64decode(shot["data"]))
        assert (w, h) == (width, height), (w, h)
        return rgb


def _js(python):
    if isinstance(python, bool):
        return "true" if python else "false"
    if isinstance(python, str):
        return '"%s"' % python.replace("\\", "\\\\").replace('"', '\\"')
    return str(python)


class Xvfb:
    """An X server of its own, on a display it picks."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip():
            self.close()
            raise Failure("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


MINIBROWSER = "/usr/lib/%s/webkit2gtk-4.1/MiniBrowser" % (
    subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True,
                   text=True).stdout.strip() or "x86_64-linux-gnu")


class WebKit(Selenium):
    """One WebKitGTK MiniBrowser, driven by WebKitWebDriver, in a window on an Xvfb of its
    own. WebKitGTK keeps SharedArrayBuffer off even in an isolated page; JavaScriptCore's
    own switch (the environment's JSC_useSharedArrayBuffer) turns it on, as Safari has it,
    unless shared_memory is False. Its console is not read (console()). Its screenshots never come on Xvfb (WebKitWebDriver waits for a rendering
    update that a window there does not get): the screen is read from the canvas's own
    pixels."""

    name = "webkit"

    def __init__(self, build_dir, before_load=None, from_canvas=False, shared_memory=True):
        from selenium.webdriver.webkitgtk.options import Options as WebKitOptions
        from selenium.webdriver.webkitgtk.service import Service as WebKitService
        check(before_load is None, "WebKit's driver runs no script before a page's own")
        self.build_dir = build_dir
        self.from_canvas = True
        self.profile = tempfile.mkdtemp(prefix="combinaciones-webkit-")
        self.x = Xvfb()
        self.driver = None
        self.service = None
        self.logfile = os.path.join(self.profile, "webkit.log")
        environment = dict(os.environ, DISPLAY=self.x.display, HOME=self.profile,
                           XDG_CACHE_HOME=os.path.join(self.profile, "cache"),
                           XDG_DATA_HOME=os.path.join(self.profile, "data"),
                           WEBKIT_DISABLE_DMABUF_RENDERER="1")
        environment.pop("WAYLAND_DISPLAY", None)
        if shared_memory:
            environment["JSC_useSharedArrayBuffer"] = "1"
        options = WebKitOptions()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")
        options.add_argument("--enable-fullscreen=true")
        options.overlay_scrollbars_enabled = True
        try:
            # The driver, started here with the browser's environment (selenium's own
            # WebKitGTK class passes none), and a session of it.
            self.service = WebKitService("/usr/bin/WebKitWebDriver", log_path=self.logfile,
                                         env=environment)
            self.service.start()
            self.driver = webdriver.Remote(command_executor=self.service.service_url,
                                           options=options)
            self.driver.set_page_load_timeout(60)
            self.driver.set_window_size(1024, 900)
        except BaseException:
            self.close()
            raise
        self.log = []

    def close(self):
        try:
            if self.driver:
                self.driver.quit()
        finally:
            if self.service:
                self.service.stop()
            self.x.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def console(self):
        """None: neither WebKitWebDriver nor the browser's own switch (which writes the
        console to its output, but not for the windows the driver opens) gives the console
        here."""
        return None

    def set_viewport(self, width, height):
        """The window sized so that its page has width x height (the window's size counts
        its frame and bars)."""
        window = self.driver.get_window_size()
        inner = self.js("return [window.innerWidth, window.innerHeight];")
        self.driver.set_window_size(width + window["width"] - inner[0],
                                    height + window["height"] - inner[1])


BROWSERS = {"chromium": Browser, "firefox": Firefox, "webkit": WebKit}


def current_engine():
    return engine


def open_browser(build_dir, before_load=None, from_canvas=False, engine_name=None, **options):
    """A fresh browser of the engine named (the test script's, unless told)."""
    return BROWSERS[engine_name or engine](build_dir, before_load=before_load,
                                           from_canvas=from_canvas, **options)


# ------------------------------------------------------------------ what the scripts share

# Before the page's own scripts: a count of the page's timer and animation-frame callbacks
# as they run, the display's passes among them.
COUNT_CALLBACKS = r"""
  window.callbacksRun = 0;
  ['setInterval', 'setTimeout', 'requestAnimationFrame'].forEach(function (name) {
    var original = window[name];
    window[name] = function (callback) {
      var args = Array.prototype.slice.call(arguments);
      if (typeof callback === 'function') {
        args[0] = function () {
          window.callbacksRun++;
          return callback.apply(this, arguments);
        };
      }
      return original.apply(window, args);
    };
  });
"""


def rows_when(browser, condition, timeout=TIMEOUT):
    """The screen's rows once condition(rows) holds; None on timeout."""
    def look():
        rows = browser.cells()
        return rows if rows and condition(rows) else None
    return wait_until(look, timeout)


def wait_for_frame(browser, timeout=TIMEOUT):
    if not wait_until(lambda: (browser.cells("frame") or (1,))[0] == 0, timeout):
        raise Failure("no frame; the screen reads:\n" + str(browser.cells("frame")[1]))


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
    check(rows, "after %s the prompt does not show %r but %r" %
          (keys, shown, echo(browser.cells() or [""] * 4)))


def ended_line(browser, timeout=TIMEOUT):
    """The line under the screen once it shows."""
    return wait_until(lambda: browser.quietly(
        "var m = document.getElementById('message'); return !m.hidden && m.textContent"),
        timeout)


def errors(browser):
    """The console's errors so far (none where the browser's console cannot be read)."""
    return [text for level, text in browser.console() or [] if level == "SEVERE"]


def summary(count, n):
    return " > %d COMBINACIONES POSIBLES DE %d ELEMENTOS TOMADOS DE 6 EN 6" % (count, n)


def main(cases, isolate=None, limit_seconds=240, delays=None):
    """A test script's main: `SCRIPT BUILD_DIR CASE [ENGINE]` runs one case in that engine's
    browser (Chromium unless told) and prints how it ended and how long it took. With
    isolate (the case's name to whether the server sends the isolation headers) the site is
    served for the case (each file of delays that many seconds late), which is called as
    case(build, server); without, case(build)."""
    global engine
    build, case = sys.argv[1], sys.argv[2]
    engine = sys.argv[3] if len(sys.argv) > 3 else "chromium"
    check(engine in ENGINES, "no engine %s" % engine)

    def run():
        if isolate is None:
            cases[case](build)
            return
        with SiteServer(os.path.join(build, "site"), isolate=isolate(case),
                        delays=delays) as server:
            cases[case](build, server)
    start = time.monotonic()
    status = run_case(run, limit_seconds)
    print("%s, %.1f s" % (engine, time.monotonic() - start))
    return status
