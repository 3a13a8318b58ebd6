#!/usr/bin/env python3
"""A loopback file server for download tests, honest or not, as asked.

Usage: download_server.py SIZE [options]. Prints its port on the first line,
then one JSON line per request it answered (method, path, range, if_range,
status, sent, complete) and serves until killed.

Every path serves SIZE bytes: byte i is (i * 7 + seed) % 251, where seed is
the sum of the bytes of the request path (UTF-8, as decoded) modulo 251, so
different addresses give different files. With --changed the file changes
after the first answer (seed + 1).

Options:
  --port P          listen on P (default: any free port)
  --name NAME       send Content-Disposition: attachment; filename="NAME"
  --type TYPE       Content-Type (default application/octet-stream)
  --redirects N     answer the first N hops of a path with 302 to the next
  --redirect-to URL answer every GET with 302 to URL
  --rate BPS        send at most BPS bytes a second
  --cut-at N        the first whole-file answer stops after N bytes and closes
  --validators V    etag, lastmod, both or none (default both)
  --changed         the file is another after its first answer
  --chunked         no Content-Length: chunked transfer encoding
  --fail-status C   answer GETs with status C instead of the file ...
  --fail-times N    ... the first N of them (default: all)
  --retry-after S   send Retry-After: S with those answers
  --silent          take each connection and never answer it
  --corrupt         one byte of every answer altered (the length kept)

A Range request without If-Range is answered with its range.
"""
import argparse
import json
import re
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

parser = argparse.ArgumentParser()
parser.add_argument("size", type=int)
parser.add_argument("--port", type=int, default=0)
parser.add_argument("--name")
parser.add_argument("--type", default="application/octet-stream")
parser.add_argument("--redirects", type=int, default=0)
parser.add_argument("--redirect-to")
parser.add_argument("--rate", type=int, default=0)
parser.add_argument("--cut-at", type=int, default=-1)
parser.add_argument("--validators", default="both")
parser.add_argument("--changed", action="store_true")
parser.add_argument("--chunked", action="store_true")
parser.add_argument("--fail-status", type=int, default=0)
parser.add_argument("--fail-times", type=int, default=-1)
parser.add_argument("--retry-after")
parser.add_argument("--silent", action="store_true")
parser.add_argument("--corrupt", action="store_true")
ARGS = parser.parse_args()

STATE = {"answers": 0, "cut": False, "failed": 0}


def body_for(path, version):
    seed = (sum(path.encode("utf-8")) + version) % 251
    return bytes((i * 7 + seed) % 251 for i in range(ARGS.size))


def log(**entry):
    print(json.dumps(entry), flush=True)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_slowly(self, data):
        sent = 0
        block = 16384
        start = time.monotonic()
        try:
            while sent < len(data):
                part = data[sent:sent + block]
                if ARGS.chunked:
                    self.wfile.write(b"%x\r\n" % len(part) + part + b"\r\n")
                else:
                    self.wfile.write(part)
                self.wfile.flush()
                sent += len(part)
                if ARGS.rate:
                    due = start + sent / ARGS.rate
                    delay = due - time.monotonic()
                    if delay > 0:
                        time.sleep(delay)
            if ARGS.chunked:
                self.wfile.write(b"0\r\n\r\n")
                self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            return sent, False
        return sent, True

    def do_GET(self):
        raw = urllib.parse.urlsplit(self.path).path
        path = urllib.parse.unquote(raw)
        entry = {"method": "GET", "path": path, "range": self.headers.get("Range"),
                 "if_range": self.headers.get("If-Range")}
        if ARGS.silent:
            log(status=0, sent=0, complete=False, **entry)
            time.sleep(60)
            return
        if ARGS.fail_status and (ARGS.fail_times < 0 or STATE["failed"] < ARGS.fail_times):
            STATE["failed"] += 1
            self.send_response(ARGS.fail_status)
            if ARGS.retry_after is not None:
                self.send_header("Retry-After", ARGS.retry_after)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", "4")
            self.end_headers()
            self.wfile.write(b"busy")
            log(status=ARGS.fail_status, sent=0, complete=True, **entry)
            return
        if ARGS.redirect_to:
            self.redirect(ARGS.redirect_to, entry)
            return
        hop = re.match(r"^/hop/(\d+)(/.*)$", path)
        original = hop.group(2) if hop else path
        left = int(hop.group(1)) if hop else ARGS.redirects
        if left > 0:
            self.redirect("/hop/%d%s" % (left - 1, urllib.parse.quote(original)), entry)
            return

        version = 1 if ARGS.changed and STATE["answers"] > 0 else 0
        body = body_for(original, version)
        if ARGS.corrupt:
            middle = len(body) // 2
            body = body[:middle] + bytes([(body[middle] + 1) % 256]) + body[middle + 1:]
        etag = '"v%d"' % version
        lastmod = "Wed, 0%d Dec 2026 10:00:00 GMT" % (version + 1)
        validators = {"etag": ARGS.validators in ("etag", "both"),
                      "lastmod": ARGS.validators in ("lastmod", "both")}
        m = re.match(r"bytes=(\d+)-$", self.headers.get("Range", ""))
        if_range = self.headers.get("If-Range")
        same = if_range is None or (
            (validators["etag"] and if_range == etag)
            or (validators["lastmod"] and if_range == lastmod))
        STATE["answers"] += 1
        if m and same and int(m.group(1)) < len(body):
            start = int(m.group(1))
            part = body[start:]
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(body) - 1, len(body)))
        else:
            part = body
            self.send_response(200)
        self.send_header("Content-Type", ARGS.type)
        if ARGS.name is not None:
            self.send_header("Content-Disposition", 'attachment; filename="%s"' % ARGS.name)
        if validators["etag"]:
            self.send_header("ETag", etag)
        if validators["lastmod"]:
            self.send_header("Last-Modified", lastmod)
        self.send_header("Accept-Ranges", "bytes")
        if ARGS.chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(part)))
        self.send_header("Connection", "close")
        self.end_headers()
        status = 206 if part is not body else 200
        if status == 200 and ARGS.cut_at >= 0 and not STATE["cut"]:
            STATE["cut"] = True
            sent, _ = self.send_slowly(part[:ARGS.cut_at])
            log(status=status, sent=sent, complete=False, **entry)
            self.close_connection = True
            return
        sent, complete = self.send_slowly(part)
        log(status=status, sent=sent, complete=complete, **entry)

    def redirect(self, to, entry):
        self.send_response(302)
        self.send_header("Location", to)
        self.send_header("Content-Length", "0")
        self.end_headers()
        log(status=302, sent=0, complete=True, **entry)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


if __name__ == "__main__":
    server = Server(("127.0.0.1", ARGS.port), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()
