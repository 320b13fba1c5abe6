#!/usr/bin/python3
"""The web program against the native one, in one run (a benchmark, not a test):

  - n = 49: the time the program shows on its summary, in headless Chromium, in Firefox
    ESR and WebKitGTK (tests/web/browser.py; WebKit with its shared memory switched on)
    and natively (build/bench/e2e_bench, the real program under Xvfb), each `runs` times;
  - the page's weight: every file the page loads, as served and gzip-compressed (what a web
    host's compression sends);
  - the time to the frame: from the start of the page's loading to the first animation frame
    whose canvas shows the whole frame, from 127.0.0.1;
  - the page's thread: how long each display pass takes there (SDL's web path copies the
    whole canvas in JavaScript on every pass that presents), during the n = 49 listing;
  - a phone: the same n = 49 in Chromium emulating one (390 x 844 CSS pixels at 3 device
    pixels each, touch, a phone's user agent) with its processor slowed 4 times
    (Emulation.setCPUThrottlingRate), with the longest pass of the page's thread and the
    page's long tasks (over 50 ms) during the listing. Chromium slows the page's own thread
    only: it refuses the command for workers ("Operation is only supported for pages, not
    workers"), so the listing itself, on the program's worker, runs at the machine's speed
    and only the display's passes are slowed;
  - a first visit's downloads: the page's own files, and the service worker's copy of the
    site for use with no network (both as the server counted the bytes it sent), beside
    the site folder's bytes.
  - a tap on a phone: the time from a tap during the listing to the listing's end, with the
    processor throttled 4 times in phone emulation;
  - the page at rest (alone with --rest): at the prompt and at the summary, the page's timer
    and animation-frame callbacks a second and its thread's busy share of a core, as
    Chromium counts its tasks (Performance.getMetrics).

The end of a listing is watched through a few pixels of the canvas's summary line (not
screenshots, which would take the page's thread and the machine's processors away from
the listing), and the summary is then read from the canvas's own pixels.

usage: bench/web_bench.py [runs, default 3] [--no-phone] [--rest] [--site DIR] [--engines LIST]
       (after scripts/build web and scripts/build default e2e_bench combinaciones; --site
       serves another site folder than build-web/site, a build of other flags; --engines,
       the other engines whose n = 49 runs beside Chromium's, default firefox,webkit, may
       be empty)"""
import base64
import functools
import gzip
import os
import re
import statistics
import subprocess
import sys
import time
from urllib.parse import urlparse

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
sys.path.insert(0, os.path.join(root, "tests", "web"))
from browser import (  # noqa: E402
    COUNT_CALLBACKS, Browser, decode_png, open_browser, rows_when, type_and_see, wait_for_frame,
    wait_until)
from site_server import SiteServer  # noqa: E402

WEB_BUILD = os.path.join(root, "build-web")
SITE = os.path.join(WEB_BUILD, "site")

# Before the page's own scripts: the time of the first animation frame whose canvas shows
# the frame (the bars of rows 3 and 33 in their first cell's colour), and the length of
# each run of the page's interval timers, the display's passes.
INSTRUMENT = r"""
(function () {
  window.benchPasses = [];
  var setIntervalOfPage = window.setInterval;
  window.setInterval = function (callback, period) {
    return setIntervalOfPage(function () {
      var start = performance.now();
      callback();
      window.benchPasses.push(performance.now() - start);
    }, period);
  };
  function looksLikeFrame() {
    var canvas = document.getElementById('canvas');
    if (!canvas || !canvas.width) return false;
    var context = canvas.getContext('2d');
    var bar = function (y) {
      var p = context.getImageData(4, y, 1, 1).data;
      return p[0] < 16 && p[1] > 200 && p[2] > 100;
    };
    return bar(40) && bar(520);
  }
  function watch() {
    if (looksLikeFrame()) { window.benchFrameAt = performance.now(); return; }
    requestAnimationFrame(watch);
  }
  document.addEventListener('DOMContentLoaded', function () { requestAnimationFrame(watch); });
  // Tasks of the page's thread longer than 50 ms, as the browser itself counts them.
  window.benchLongTasks = [];
  try {
    new PerformanceObserver(function (list) {
      list.getEntries().forEach(function (entry) { window.benchLongTasks.push(entry.duration); });
    }).observe({type: 'longtask', buffered: true});
  } catch (error) {
    window.benchLongTasks = null;
  }
  // Whether the summary's last line (row 36, " > TIEMPO INVERTIDO...") has any ink yet: its
  // first 20 cells against its first pixel, read from the canvas's own pixels.
  window.benchSummaryShown = function () {
    var canvas = document.getElementById('canvas');
    var pixels = canvas.getContext('2d').getImageData(0, 35 * 16, 160, 16).data;
    for (var i = 4; i < pixels.length; i += 4) {
      if (pixels[i] !== pixels[0] || pixels[i + 1] !== pixels[1] ||
          pixels[i + 2] !== pixels[2]) return true;
    }
    return false;
  };
})();
"""

# A phone, as the browser's DevTools emulate one.
PHONE_METRICS = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
PHONE_AGENT = ("Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
               "Chrome/156.0.0.0 Mobile Safari/537.36")
PHONE_SLOWDOWN = 4

TIME_LINE = re.compile(r" > TIEMPO INVERTIDO: (\S+) segundos\.")


def canvas_rows(browser):
    """The canvas's own pixels (whatever size the page shows it at) read into rows."""
    url = browser.js("return document.getElementById('canvas').toDataURL('image/png');")
    width, height, rgb = decode_png(base64.b64decode(url.split(",", 1)[1]))
    return browser.cells(rgb=rgb) if (width, height) == (800, 600) else None


def browser_run(server, phone=False):
    """One n = 49 run in a fresh Chromium (a phone's, slowed, when told): (time to the frame
    in ms, the program's seconds, page pass times in ms, the files the page loaded, the
    page's long tasks during the listing in ms)."""
    with Browser(WEB_BUILD, before_load=INSTRUMENT) as browser:
        if phone:
            cdp = browser.driver.execute_cdp_cmd
            cdp("Emulation.setDeviceMetricsOverride", PHONE_METRICS)
            cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
            cdp("Emulation.setUserAgentOverride", {"userAgent": PHONE_AGENT, "platform": "Linux"})
            cdp("Emulation.setCPUThrottlingRate", {"rate": PHONE_SLOWDOWN})
        browser.open(server.url)
        frame_at = wait_until(lambda: browser.js("return window.benchFrameAt"), 60)
        loaded = browser.js("return [location.pathname].concat(performance."
                            "getEntriesByType('resource').map(function (e) { "
                            "return e.name; }));")
        rows = wait_until(lambda: (lambda r: r if r and r[3].rstrip().endswith(
            "https://www.combinaciones.example/es") else None)(canvas_rows(browser)), 60)
        assert rows, "no prompt"
        assert not browser.js("return window.benchSummaryShown();"), "a summary already"
        browser.js("window.benchPasses = []; window.benchLongTasks = "
                   "window.benchLongTasks && [];")
        browser.type("49")
        browser.key("ENTER")
        assert wait_until(lambda: browser.js("return window.benchSummaryShown();"), 600,
                          interval=0.25), "no summary"
        passes = browser.js("return window.benchPasses;")
        long_tasks = browser.js("return window.benchLongTasks;")
        rows = wait_until(lambda: (lambda r: r if r and TIME_LINE.match(r[35]) else None)(
            canvas_rows(browser)), 30)
        assert rows and rows[33].startswith(" > 13983816 COMBINACIONES"), "no summary"
        return frame_at, float(TIME_LINE.match(rows[35]).group(1)), passes, loaded, long_tasks


# The summary's last line has ink (as INSTRUMENT's benchSummaryShown), set up after the
# page has loaded, for the engines that run no script before the page's.
SUMMARY_SHOWN = INSTRUMENT[INSTRUMENT.index("  window.benchSummaryShown"):
                           INSTRUMENT.rindex("})();")]


def engine_run(server, engine):
    """One n = 49 run in a fresh browser of another engine (firefox, webkit; browser.py): the
    program's seconds."""
    with open_browser(WEB_BUILD, from_canvas=True, engine_name=engine) as browser:
        browser.open(server.url)
        rows = wait_until(lambda: (lambda r: r if r and r[3].rstrip().endswith(
            "https://www.combinaciones.example/es") else None)(browser.cells()), 60)
        assert rows, "no prompt in %s" % engine
        browser.js(SUMMARY_SHOWN)
        browser.type("49")
        browser.key("ENTER")
        assert wait_until(lambda: browser.js("return window.benchSummaryShown();"), 600,
                          interval=0.25), "no summary in %s" % engine
        rows = wait_until(lambda: (lambda r: r if r and TIME_LINE.match(r[35]) else None)(
            browser.cells()), 30)
        assert rows and rows[33].startswith(" > 13983816 COMBINACIONES"), "no summary"
        return float(TIME_LINE.match(rows[35]).group(1))


# Before the page's own scripts: when the last touch began, and when the ended line showed.
TAP_INSTRUMENT = r"""
window.addEventListener('touchstart', function () { window.benchTapAt = performance.now(); },
                        true);
document.addEventListener('DOMContentLoaded', function () {
  new MutationObserver(function () {
    if (!document.getElementById('message').hidden && !window.benchEndedAt)
      window.benchEndedAt = performance.now();
  }).observe(document.getElementById('message'), {attributes: true});
});
"""


def tap_latency(server, throttle=4):
    """The time from a tap during the n = 49 listing to the listing's end (the program ended
    and the page's ended line shown), in ms, on an emulated phone with the processor
    throttled `throttle` times."""
    from phone_test import emulate, enter, insert, tap  # noqa: E402
    with Browser(WEB_BUILD, before_load=TAP_INSTRUMENT) as browser:
        emulate(browser, 390, 844)
        browser.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": throttle})
        browser.open(server.url)
        assert wait_until(lambda: browser.js("return !!(window.Module && Module.shownText "
                                             "!== undefined)"), 60), "no program"
        tap(browser)
        insert(browser, "49")
        enter(browser)
        assert wait_until(lambda: browser.js("return (document.getElementById('shown')"
                                             ".textContent || '').length === 12"), 60), \
            "no listing"
        tap(browser)
        ended = wait_until(lambda: browser.js("return window.benchEndedAt"), 60)
        assert ended, "the tap did not end the listing"
        return ended - browser.js("return window.benchTapAt")


def page_at_rest(server, seconds=10):
    """The page's thread at rest in Chromium, at the prompt and at n = 7's summary, each for
    `seconds` from 2 s after it shows: (place, timer and animation-frame callbacks a second,
    the thread's busy share of a core as Chromium counts its tasks, in %)."""
    with Browser(WEB_BUILD, before_load=COUNT_CALLBACKS) as browser:
        cdp = browser.driver.execute_cdp_cmd
        cdp("Performance.enable", {})

        def look():
            metrics = {m["name"]: m["value"] for m in cdp("Performance.getMetrics", {})["metrics"]}
            return browser.js("return window.callbacksRun;"), metrics["TaskDuration"]

        figures = []
        browser.open(server.url)
        wait_for_frame(browser)
        for place in ("the prompt", "the summary"):
            time.sleep(2)
            callbacks, busy = look()
            time.sleep(seconds)
            callbacks_after, busy_after = look()
            figures.append((place, (callbacks_after - callbacks) / seconds,
                            100 * (busy_after - busy) / seconds))
            if place == "the prompt":
                type_and_see(browser, ["7"], "7")
                browser.key("ENTER")
                assert rows_when(browser, lambda r: "TIEMPO INVERTIDO" in r[35]), "no summary"
        return figures


def native_run():
    """The native program's own n = 49 time, from e2e_bench (one listing)."""
    program = os.path.join(root, "build", "bench", "e2e_bench")
    out = subprocess.run([program, "1"], capture_output=True, text=True, cwd=root).stdout
    match = re.search(r"time shown by the program: ([0-9.e+-]+) s", out)
    if not match:
        sys.exit("e2e_bench printed no time for the program:\n" + out)
    return float(match.group(1))


def page_weight(loaded):
    files = []
    for url in loaded:
        name = urlparse(url).path.lstrip("/") or "index.html"
        if name.endswith("/"):
            name += "index.html"
        path = os.path.join(SITE, name)
        if os.path.isfile(path) and name not in [f[0] for f in files]:
            data = open(path, "rb").read()
            files.append((name, len(data), len(gzip.compress(data, 9))))
    return files


class CountingServer(SiteServer):
    """The site server, counting the bytes of every answer it sends: (path, bytes). With
    `caching` it lets the browser keep what it loads for ten minutes, as a host would,
    where the tests' server has it load everything afresh."""

    def __init__(self, folder, isolate=True, caching=False):
        super().__init__(folder, isolate=isolate)
        sent = self.sent = []
        base = self.httpd.RequestHandlerClass

        class Counting(base.func):
            def send_header(self, name, value):
                if name.lower() == "content-length":
                    sent.append((self.path, int(value)))
                if caching and name.lower() == "cache-control":
                    value = "max-age=600"
                super().send_header(name, value)

        self.httpd.RequestHandlerClass = functools.partial(Counting, *base.args,
                                                           **base.keywords)


def first_visit(caching):
    """A first visit in a fresh Chromium, until the service worker keeps the site: what the
    server sent, [(path, bytes)]."""
    with CountingServer(SITE, caching=caching) as server, Browser(WEB_BUILD) as browser:
        browser.open(server.url)
        kept = wait_until(lambda: browser.js(
            "return !!navigator.serviceWorker.controller;"), 60)
        assert kept, "no service worker took the page"
        return list(server.sent)


def site_folder():
    """The site folder's files: [(name, bytes, gzip -9 bytes)]."""
    files = []
    for name in sorted(os.listdir(SITE)):
        data = open(os.path.join(SITE, name), "rb").read()
        files.append((name, len(data), len(gzip.compress(data, 9))))
    return files


def spread(values, unit="%.3f"):
    return "%s   median %s" % (" ".join(unit % v for v in values),
                               unit % statistics.median(values))


def main():
    global SITE
    arguments = sys.argv[1:]
    phone = "--no-phone" not in arguments
    arguments = [a for a in arguments if a != "--no-phone"]
    if "--site" in arguments:
        at = arguments.index("--site")
        SITE = os.path.abspath(arguments[at + 1])
        del arguments[at:at + 2]
    engines = ["firefox", "webkit"]
    if "--engines" in arguments:
        at = arguments.index("--engines")
        engines = [e for e in arguments[at + 1].split(",") if e]
        del arguments[at:at + 2]
    rest_only = "--rest" in arguments
    arguments = [a for a in arguments if a != "--rest"]
    runs = int(arguments[0]) if arguments else 3
    if rest_only:
        with SiteServer(SITE) as server:
            print_rest(page_at_rest(server))
        return
    web, phones, native = [], [], []
    others = {engine: [] for engine in engines}
    # Alternating, so that the machine's load falls alike on each.
    with SiteServer(SITE) as server:
        for _ in range(runs):
            web.append(browser_run(server))
            for engine in engines:
                others[engine].append(engine_run(server, engine))
            if phone:
                phones.append(browser_run(server, phone=True))
            native.append(native_run())
        taps = [tap_latency(server) for _ in range(runs)] if phone else []
        rest = page_at_rest(server)

    frames = [run[0] for run in web]
    browser_times = [run[1] for run in web]
    passes = [p for run in web for p in run[2]]
    print("n = 49, the time the program shows (s), %d runs each:" % runs)
    print("  browser (headless Chromium): %s" % spread(browser_times))
    for engine, times in others.items():
        print("  %-28s %s" % ({"firefox": "Firefox ESR (headless):",
                               "webkit": "WebKitGTK (Xvfb):"}[engine], spread(times)))
    if phones:
        print("  phone (4x slower processor): %s" % spread([run[1] for run in phones]))
    print("  native (Linux, Xvfb):        %s" % spread(native))
    print("  browser / native: %.2f (medians)" %
          (statistics.median(browser_times) / statistics.median(native)))
    for engine, times in others.items():
        print("  %s / native: %.2f (medians)" % (engine, statistics.median(times) /
                                                 statistics.median(native)))
    if phones:
        print("  phone / native: %.2f, phone / browser: %.2f (medians)" % (
            statistics.median([run[1] for run in phones]) / statistics.median(native),
            statistics.median([run[1] for run in phones]) / statistics.median(browser_times)))
    print("time to the frame from the start of loading (ms): %s" %
          " ".join("%.0f" % f for f in frames))
    if phones:
        print("  phone: %s" % " ".join("%.0f" % run[0] for run in phones))
    files = page_weight(web[0][3])
    print("page weight, every file the page loads (bytes as served / gzip -9):")
    for name, raw, packed in files:
        print("  %-30s %8d %8d" % (name, raw, packed))
    print("  %-30s %8d %8d  (%.0f KB compressed)" % ("all", sum(f[1] for f in files),
                                                    sum(f[2] for f in files),
                                                    sum(f[2] for f in files) / 1024))
    folder = site_folder()
    print("the site folder: %d files, %d bytes (%d gzip -9)" % (
        len(folder), sum(f[1] for f in folder), sum(f[2] for f in folder)))
    for caching, host in ((False, "a host that lets nothing be kept (the tests' server)"),
                          (True, "a host that lets the browser keep files for 10 minutes")):
        sent = first_visit(caching)
        print("a first visit, until the service worker keeps the site, from %s: %d answers, "
              "%d bytes" % (host, len(sent), sum(size for _, size in sent)))
        print("  " + ", ".join("%s %d" % (path, size) for path, size in sent))
    if taps:
        print("a tap during the listing to its end, phone emulation, processor 4x slower (ms): %s"
              % " ".join("%.0f" % t for t in taps))
    if passes:
        seconds = statistics.median(browser_times)
        print("display passes on the page's thread during the listings: %d, median %.2f ms, "
              "90th percentile %.2f ms, longest %.2f ms; %.0f%% of that thread's time" %
              (len(passes), statistics.median(passes), sorted(passes)[int(len(passes) * 0.9)],
               max(passes), 100 * sum(passes) / 1000 / (sum(browser_times) or seconds)))
    for name, group in (("browser", web), ("phone", phones)):
        tasks = [t for run in group for t in (run[4] or [])]
        if group and group[0][4] is not None:
            print("  %s: long tasks of the page's thread (over 50 ms) during the listings: %d%s"
                  % (name, len(tasks), ", longest %.0f ms" % max(tasks) if tasks else ""))
    if phones:
        phone_passes = [p for run in phones for p in run[2]]
        print("  phone: display passes %d, median %.2f ms, 90th percentile %.2f ms, "
              "longest %.2f ms (each run's longest: %s)" % (
                  len(phone_passes), statistics.median(phone_passes),
                  sorted(phone_passes)[int(len(phone_passes) * 0.9)], max(phone_passes),
                  " ".join("%.1f" % max(run[2]) for run in phones)))

    print_rest(rest)


def print_rest(figures):
    print("the page at rest in Chromium (10 s each):")
    for place, callbacks, busy in figures:
        print("  at %s: %.1f timer and animation-frame callbacks a second, the page's thread "
              "busy %.3f %% of a core" % (place, callbacks, busy))


if __name__ == "__main__":
    main()
