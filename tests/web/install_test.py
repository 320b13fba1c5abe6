#!/usr/bin/python3
"""The web program installed and offline, in a desktop's browser (Chromium, Firefox or
WebKit, browser.py): the copy the site's service worker keeps (the page opens and runs with
the server gone), a new build reaching the next visit, and the web app manifest with its
icons (Chromium's reading of it). One case a run, as CTest registers them:

    install_test.py BUILD_DIR CASE [ENGINE]

Every wait is for something to show within a time limit, never a fixed pause."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import (  # noqa: E402
    TIMEOUT, Browser, Failure, check, errors, main, open_browser, rows_when, type_and_see,
    wait_for_frame, wait_until)
from site_server import SiteServer  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Counts the page's loads in this tab (a reload included), before the page's own scripts.
COUNT_LOADS = """
sessionStorage.setItem('test: loads', String(Number(sessionStorage.getItem('test: loads')) + 1));
"""


def kept_copies(browser):
    """The names of the copies the site's service worker keeps."""
    return browser.js_async("caches.keys().then(done, function () { done(null); });")


def served_by_worker(browser):
    return browser.quietly("return crossOriginIsolated && !!navigator.serviceWorker.controller;")


def build_id(site):
    with open(os.path.join(site, "isolation.js")) as worker:
        return re.search(r"var Build = '([0-9a-f]{16})';", worker.read()).group(1)


def visit_and_keep(browser, server, site):
    """A first visit: the frame, then the worker in charge with the copy of this build."""
    browser.open(server.url)
    wait_for_frame(browser)
    check(wait_until(lambda: served_by_worker(browser), TIMEOUT),
          "no service worker took the page")
    copies = wait_until(lambda: kept_copies(browser) == ["combinaciones-" + build_id(site)],
                        TIMEOUT)
    check(copies, "the copies kept: %s" % kept_copies(browser))


def seven_to_the_summary(browser):
    type_and_see(browser, ["7"], "7")
    browser.key("ENTER")
    check(rows_when(browser, lambda r: "TIEMPO INVERTIDO" in r[35]), "no summary")
    status, report = browser.cells("seven")
    check(status == 0, "n = 7's screen differs:\n" + report)


# ------------------------------------------------------------------------------- the cases

def offline(build, isolate):
    """Visit once, stop the server, load again: the page opens from the worker's copy,
    isolated (the headers come from the copy too), and lists n = 7 cell for cell."""
    site = os.path.join(build, "site")
    with open_browser(build) as browser:
        with SiteServer(site, isolate=isolate) as server:
            visit_and_keep(browser, server, site)
            url = server.url
        try:
            urllib.request.urlopen(url, timeout=5)
            raise Failure("the server still answers")
        except urllib.error.URLError:
            pass
        browser.open(url)
        wait_for_frame(browser)
        check(browser.js("return crossOriginIsolated"), "not isolated from the copy")
        seven_to_the_summary(browser)
        check(not errors(browser), "console errors: %s" % errors(browser))


def stamp(site, html_change):
    """The site's page changed by html_change(html), and its worker stamped for it as the
    build stamps it: a build of its own, whose id is returned."""
    with open(os.path.join(site, "index.html")) as page:
        html = page.read()
    with open(os.path.join(site, "index.html"), "w") as page:
        page.write(html_change(html))
    with open(os.path.join(site, "isolation.js")) as worker:
        names = [entry.split(":")[0] for entry in re.search(
            r"var SiteFiles = '([^']*)'", worker.read()).group(1).split(" ")]
    subprocess.run([shutil.which("cmake") or "/usr/bin/cmake", "-DSITE_DIR=" + site,
                    "-DTEMPLATE=" + os.path.join(SOURCE, "web", "isolation.js"),
                    "-DFILES=" + ",".join(names),
                    "-P", os.path.join(SOURCE, "web", "stamp_site.cmake")], check=True)
    return build_id(site)


def new_build(build):
    """A second build served in place of the first (its page marked, the worker stamped
    again, so a new build id): the next visit runs the new build, after at most one reload,
    and only the new build's copy is kept. Both builds' pages count their loads in the
    tab, before their own scripts."""
    folder = tempfile.mkdtemp(prefix="combinaciones-site-")
    try:
        site = os.path.join(folder, "site")
        shutil.copytree(os.path.join(build, "site"), site)
        first = stamp(site, lambda html: html.replace(
            "<head>", "<head>\n<script>%s</script>" % COUNT_LOADS.strip()))
        with open_browser(build) as browser, SiteServer(site, isolate=False) as server:
            visit_and_keep(browser, server, site)
            second = stamp(site, lambda html: html.replace(
                "<head>", '<head>\n<meta name="build" content="second">'))
            check(second != first, "the second build has the first one's id %s" % first)

            browser.js("sessionStorage.setItem('test: loads', '0');")
            browser.open(server.url)
            check(wait_until(lambda: browser.quietly(
                "return !!document.querySelector('meta[name=build]');"), TIMEOUT),
                  "the next visit does not show the new build's page")
            wait_for_frame(browser)
            copies = wait_until(lambda: kept_copies(browser) == ["combinaciones-" + second],
                                TIMEOUT)
            check(copies, "the copies kept: %s (the new build is %s)" %
                  (kept_copies(browser), second))
            seven_to_the_summary(browser)
            loads = int(browser.js("return sessionStorage.getItem('test: loads');"))
            check(1 <= loads <= 2, "the next visit loaded the page %d times" % loads)
            check(not errors(browser), "console errors: %s" % errors(browser))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def manifest(build):
    """The web app manifest as Chromium reads it (no error, nothing that keeps it from being
    installed), its fields, and its icons fetched and decoded by the browser as PNGs of the
    sizes it states."""
    with open(os.path.join(SOURCE, "lister", "lister.h")) as lister:
        background = "#" + re.search(r"ScreenBackground = 0x([0-9A-Fa-f]{6});",
                                     lister.read()).group(1).upper()
    with Browser(build) as browser, SiteServer(os.path.join(build, "site")) as server:
        browser.open(server.url)
        wait_for_frame(browser)
        check(wait_until(lambda: served_by_worker(browser), TIMEOUT),
              "no service worker took the page")
        read = browser.driver.execute_cdp_cmd("Page.getAppManifest", {})
        check(read["url"] == server.url + "manifest.webmanifest", "manifest at %s" % read["url"])
        check(not read["errors"], "manifest errors: %s" % read["errors"])
        data = json.loads(read["data"])
        for field, value in [("name", "combinaciones"), ("short_name", "combinaciones"),
                             ("lang", "es"), ("start_url", "./"), ("display", "fullscreen"),
                             ("theme_color", background), ("background_color", "#000000")]:
            check(str(data.get(field)).upper() == value.upper(),
                  "manifest %s: %r" % (field, data.get(field)))
        installable = browser.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        check(not installable["installabilityErrors"], "not installable: %s" % installable)

        icons = {(icon["sizes"], icon.get("purpose", "any")): icon for icon in data["icons"]}
        check(sorted(icons) == [("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")],
              "icons: %s" % sorted(icons))
        for (sizes, purpose), icon in sorted(icons.items()):
            decoded = browser.js_async("""
                var source = arguments[0], type = '';
                fetch(source).then(function (response) {
                  type = response.headers.get('content-type');
                  return response.blob();
                }).then(function (blob) {
                  return Promise.all([blob.slice(0, 8).arrayBuffer(), createImageBitmap(blob)]);
                }).then(function (both) {
                  done([type, Array.from(new Uint8Array(both[0])), both[1].width,
                        both[1].height]);
                }).catch(function (error) { done(String(error)); });""", icon["src"])
            check(isinstance(decoded, list), "%s: %s" % (icon["src"], decoded))
            kind, signature, width, height = decoded
            check(kind == "image/png" == icon["type"] and
                  bytes(signature) == b"\x89PNG\r\n\x1a\n", "%s: %s" % (icon["src"], decoded))
            check("%dx%d" % (width, height) == sizes,
                  "%s (%s) is %dx%d" % (icon["src"], purpose, width, height))
        check(not errors(browser), "console errors: %s" % errors(browser))


CASES = {
    "Offline": lambda build: offline(build, isolate=True),
    "OfflineWithoutHeaders": lambda build: offline(build, isolate=False),
    "NewBuildAtTheNextVisit": new_build,
    "ManifestAndIcons": manifest,
}


if __name__ == "__main__":
    sys.exit(main(CASES))
