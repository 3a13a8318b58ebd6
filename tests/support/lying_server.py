#!/usr/bin/env python3
"""A loopback HTTP server that serves one file and lies or fails on purpose.

Usage: lying_server.py MODE SIZE. Prints its port on the first line, then
serves until killed. The file's bytes are i * 7 % 251 for i in 0..SIZE-1.

Modes:
  good              honest: HEAD with length and Accept-Ranges, 206 for ranges
  wrong_offset      206 for a range, but its bytes (and Content-Range) start 7 later
  wrong_range       206 whose Content-Range names a shorter range than was asked
  full_to_range     200 and the whole file to every ranged GET
  head_405          HEAD refused with 405; GET honest
  head_501          HEAD refused with 501; GET honest
  no_accept_ranges  HEAD without Accept-Ranges; GET honest
  short_body        HEAD announces SIZE; GET sends 100 bytes less (and says so)
  extra_bytes       HEAD announces SIZE; GET sends 50 bytes more (and says so)
  stall             sends a quarter of the body, then nothing
  drop              announces the whole body, sends a quarter, closes
  silent_head       HEAD accepted but never answered
"""
import re
import socketserver
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MODE = sys.argv[1]
SIZE = int(sys.argv[2])
BODY = bytes(i * 7 % 251 for i in range(SIZE))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def head_common(self, length, ranges=True):
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(length))
        if ranges:
            self.send_header("Accept-Ranges", "bytes")
        self.send_header("Connection", "close")
        self.end_headers()

    def do_HEAD(self):
        if MODE == "head_405":
            self.send_response(405)
            self.head_common(0, False)
            return
        if MODE == "head_501":
            self.send_response(501)
            self.head_common(0, False)
            return
        if MODE == "silent_head":
            time.sleep(60)
            return
        self.send_response(200)
        self.head_common(SIZE, MODE != "no_accept_ranges")

    def do_GET(self):
        m = re.match(r"bytes=(\d+)-(\d+)", self.headers.get("Range", ""))
        if m and MODE not in ("full_to_range", "short_body", "extra_bytes", "stall", "drop"):
            start, end = int(m.group(1)), int(m.group(2))
            total = SIZE
            if MODE == "wrong_offset":
                start, end = start + 7, min(end + 7, SIZE - 1)
            if MODE == "wrong_range":
                end = max(start, end - 5)
            part = BODY[start:end + 1]
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, start + len(part) - 1, total))
            self.head_common(len(part))
            self.wfile.write(part)
            return
        body = BODY
        if MODE == "short_body":
            body = BODY[:-100]
        elif MODE == "extra_bytes":
            body = BODY + bytes(50)
        self.send_response(200)
        self.head_common(len(body))
        if MODE in ("stall", "drop"):
            self.wfile.write(body[: len(body) // 4])
            self.wfile.flush()
            if MODE == "stall":
                time.sleep(60)
            return
        self.wfile.write(body)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


if __name__ == "__main__":
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()
