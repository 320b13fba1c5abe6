"""Headless Chromium for the web program's tests and benchmark: Debian's chromium driven by
chromedriver through selenium, screenshots of the canvas read back into cells by the
program's own cell reader (screen_cells, run under node)."""
import base64
import faulthandler
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.common.exceptions import TimeoutException, WebDriverException
from selenium.webdriver.common.keys import Keys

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


def run_case(case, limit_seconds=240):
    """Runs one case, case(), and prints how it ended ("passed", or "FAILED: " and why);
    returns the exit status for it. A case that hangs shows where, and ends, before
    CTest's own limit ends it unseen."""
    faulthandler.dump_traceback_later(limit_seconds, exit=True)
    try:
        case()
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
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


class Browser:
    """One headless Chromium with a fresh profile, ended when the `with` block ends."""

    def __init__(self, build_dir, before_load=None):
        self.build_dir = build_dir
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

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, url):
        try:
            self.driver.get(url)
        except TimeoutException:
            pass

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def console(self):
        """Every console message so far: (level, text)."""
        self.log += [(entry["level"], entry["message"]) for entry in self.driver.get_log("browser")]
        return self.log

    # Keys, as a person types them: real key events through the browser's input.
    def type(self, text):
        ActionChains(self.driver).send_keys(text).perform()

    def key(self, name):
        ActionChains(self.driver).send_keys(getattr(Keys, name)).perform()

    def alt_enter(self):
        ActionChains(self.driver).key_down(Keys.ALT).send_keys(Keys.ENTER).key_up(Keys.ALT).perform()

    def leave_full_screen_as_the_browser(self):
        """What the browser does on Esc or F11 in full screen: its window leaves it."""
        window = self.driver.execute_cdp_cmd("Browser.getWindowForTarget", {})["windowId"]
        self.driver.execute_cdp_cmd("Browser.setWindowBounds",
                                    {"windowId": window, "bounds": {"windowState": "normal"}})

    def canvas_box(self):
        box = self.js("var r = document.getElementById('canvas').getBoundingClientRect();"
                      "return [r.left, r.top, r.width, r.height];")
        return [round(v) for v in box]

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

    def cells(self, mode="rows", rgb=None):
        """The canvas read back into cells: the 37 rows (mode rows), or screen_cells' check of
        the frame or of n = 7's finished screen: (status, what it printed)."""
        rgb = rgb if rgb is not None else self.screenshot()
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
