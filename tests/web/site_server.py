"""A static server for the web program's site folder on 127.0.0.1, with or without the
cross-origin isolation headers (without them the site's service worker adds them). Used by
scripts/serve-web, the browser tests and the web benchmark."""
import functools
import http.server
import threading
import time

ISOLATION_HEADERS = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
}


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map)
    extensions_map.update({".wasm": "application/wasm", ".js": "text/javascript"})
    isolate = True
    quiet = True

    delays = {}

    def do_GET(self):
        # A file served late, as a slow network serves it.
        time.sleep(self.delays.get(self.path.split("?")[0].lstrip("/"), 0))
        super().do_GET()

    def end_headers(self):
        if self.isolate:
            for name, value in ISOLATION_HEADERS.items():
                self.send_header(name, value)
        # Each run loads what the build made last.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


class SiteServer:
    """Serves `folder` on 127.0.0.1 at a port the system picks (or `port`); each file named
    in delays that many seconds late."""

    def __init__(self, folder, isolate=True, port=0, quiet=True, delays=None):
        handler = type("Handler", (_Handler,), {"isolate": isolate, "quiet": quiet,
                                                "delays": delays or {}})
        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", port), functools.partial(handler, directory=str(folder)))
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()
