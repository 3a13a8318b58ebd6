#!/usr/bin/env python3
"""The loopback HTTP server of the Windows fetch test: prints its port, then
serves until stopped."""

import http.server
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        status, body = 200, b""
        if self.path == "/text":
            body = b"plain text"
        elif self.path == "/zero":
            body = b"before\0after"
        elif self.path == "/agent":
            body = self.headers.get("User-Agent", "").encode()
        elif self.path == "/long":
            body = b"k" * 10000
        elif self.path.startswith("/echo/"):
            body = self.path.encode()
        else:
            status, body = 404, b"no such page"
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    sys.exit(0)
