#!/usr/bin/python3
"""The web program against the native one, in one run (a benchmark, not a test):

  - n = 49: the time the program shows on its summary, in headless Chromium and natively
    (build/bench/e2e_bench, the real program under Xvfb), each `runs` times;
  - the page's weight: every file the page loads, as served and gzip-compressed (what a web
    host's compression sends);
  - the time to the frame: from the start of the page's loading to the first animation frame
    whose canvas shows the whole frame, from 127.0.0.1;
  - the page's thread: how long each display pass takes there (SDL's web path copies the
    whole canvas in JavaScript on every pass that presents), during the n = 49 listing;
  - a tap on a phone: the time from a tap during the listing to the listing's end, with the
    processor throttled 4 times in phone emulation.

usage: bench/web_bench.py [runs, default 3]   (after scripts/build web and
       scripts/build default e2e_bench combinaciones)"""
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
from browser import Browser, wait_until  # noqa: E402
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
})();
"""

TIME_LINE = re.compile(r" > TIEMPO INVERTIDO: (\S+) segundos\.")


def browser_run(server):
    """One n = 49 run in a fresh Chromium: (time to the frame in ms, the program's seconds,
    page pass times in ms, the files the page loaded)."""
    with Browser(WEB_BUILD, before_load=INSTRUMENT) as browser:
        browser.open(server.url)
        frame_at = wait_until(lambda: browser.js("return window.benchFrameAt"), 30)
        loaded = browser.js("return [location.pathname].concat(performance.getEntriesByType("
                            "'resource').map(function (e) { return e.name; }));")
        rows = wait_until(lambda: (lambda r: r if r and r[3].rstrip().endswith(
            "https://www.combinaciones.example/es") else None)(browser.cells()), 30)
        assert rows, "no prompt"
        browser.js("window.benchPasses = [];")
        browser.type("49")
        browser.key("ENTER")
        rows = wait_until(lambda: (lambda r: r if r and TIME_LINE.match(r[35]) else None)(
            browser.cells()), 300, interval=0.5)
        assert rows and rows[33].startswith(" > 13983816 COMBINACIONES"), "no summary"
        passes = browser.js("return window.benchPasses;")
        return frame_at, float(TIME_LINE.match(rows[35]).group(1)), passes, loaded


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


def native_runs(runs):
    """The native program's own n = 49 times, from e2e_bench (one listing a run)."""
    times = []
    program = os.path.join(root, "build", "bench", "e2e_bench")
    for _ in range(runs):
        out = subprocess.run([program, "1"], capture_output=True, text=True, cwd=root).stdout
        match = re.search(r"time shown by the program: ([0-9.e+-]+) s", out)
        if not match:
            sys.exit("e2e_bench printed no time for the program:\n" + out)
        times.append(float(match.group(1)))
    return times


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


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    web = []
    with SiteServer(SITE) as server:
        for _ in range(runs):
            web.append(browser_run(server))
        taps = [tap_latency(server) for _ in range(runs)]
    native = native_runs(runs)

    frames = [run[0] for run in web]
    browser_times = [run[1] for run in web]
    passes = [p for run in web for p in run[2]]
    print("n = 49, the time the program shows (s), %d runs each:" % runs)
    print("  browser (headless Chromium): %s   median %.3f" %
          (" ".join("%.3f" % t for t in browser_times), statistics.median(browser_times)))
    print("  native (Linux, Xvfb):        %s   median %.3f" %
          (" ".join("%.3f" % t for t in native), statistics.median(native)))
    print("  browser / native: %.2f (medians)" %
          (statistics.median(browser_times) / statistics.median(native)))
    print("time to the frame from the start of loading (ms): %s" %
          " ".join("%.0f" % f for f in frames))
    files = page_weight(web[0][3])
    print("page weight, every file the page loads (bytes as served / gzip -9):")
    for name, raw, packed in files:
        print("  %-26s %8d %8d" % (name, raw, packed))
    print("  %-26s %8d %8d  (%.0f KB compressed)" % ("all", sum(f[1] for f in files),
                                                    sum(f[2] for f in files),
                                                    sum(f[2] for f in files) / 1024))
    print("a tap during the listing to its end, phone emulation, processor 4x slower (ms): %s"
          % " ".join("%.0f" % t for t in taps))
    if passes:
        seconds = statistics.median(browser_times)
        print("display passes on the page's thread during the listings: %d, median %.2f ms, "
              "90th percentile %.2f ms, longest %.2f ms; %.0f%% of that thread's time" %
              (len(passes), statistics.median(passes), sorted(passes)[int(len(passes) * 0.9)],
               max(passes), 100 * sum(passes) / 1000 / (sum(browser_times) or seconds)))


if __name__ == "__main__":
    main()
