#!/usr/bin/env python3
"""A loopback HTTP server for the tests: 127.0.0.1 only, port chosen by the
system and printed as "PORT <n>" on the first line of standard output.

  /file/<name>     the file from the folder given, with a fixed Last-Modified
  /plain/<name>    the same without Last-Modified
  /status/<code>   an empty answer with that status
  /echo            (POST) the request body back, its Content-Type in X-Got-Type
  /headers         the request's header lines as the body
  /count           how many requests came before this one (not counted)
  /log             the request lines seen so far, one a line (not counted)
Any request whose target is an absolute URL is answered as a proxy would
(the body says "proxied <url>"); CONNECT is refused with 502 and logged.
"""
import http.server
import os
import sys
import threading

LAST_MODIFIED = "Wed, 21 Oct 2015 07:28:00 GMT"  # 1445412480

lock = threading.Lock()
count = 0
seen = []


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def note(self):
        global count
        with lock:
            if self.path not in ("/count", "/log"):
                count += 1
            seen.append(self.command + " " + self.path)

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def serve_file(self, name, stamped):
        path = os.path.join(sys.argv[1], os.path.basename(name))
        if not os.path.isfile(path):
            return self.answer(404, b"missing")
        size = os.path.getsize(path)
        self.send_response(200)
        if stamped:
            self.send_header("Last-Modified", LAST_MODIFIED)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        with open(path, "rb") as source:
            while True:
                block = source.read(1 << 20)
                if not block:
                    break
                self.wfile.write(block)

    def do_GET(self):
        self.note()
        if self.path.startswith("http://"):
            return self.answer(200, ("proxied " + self.path).encode())
        if self.path == "/count":
            with lock:
                return self.answer(200, str(count).encode())
        if self.path == "/log":
            with lock:
                return self.answer(200, "\n".join(seen).encode())
        if self.path == "/headers":
            return self.answer(200, str(self.headers).encode())
        if self.path.startswith("/status/"):
            return self.answer(int(self.path[len("/status/"):]))
        if self.path.startswith("/file/"):
            return self.serve_file(self.path[len("/file/"):], True)
        if self.path.startswith("/plain/"):
            return self.serve_file(self.path[len("/plain/"):], False)
        self.answer(404, b"unknown")

    def do_POST(self):
        self.note()
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        self.answer(200, body, [("X-Got-Type", self.headers.get("Content-Type", ""))])

    def do_CONNECT(self):
        self.note()
        self.answer(502)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
