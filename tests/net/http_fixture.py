#!/usr/bin/env python3
"""The http object's test server: 127.0.0.1 only, port chosen by the system
and printed as "PORT <n>" on the first line of standard output.

  /text /json /binary      a text, a JSON and a binary body (the binary one
                           with a fixed Last-Modified)
  /missing                 404 with a text body
  /not-modified            304
  /nolength                a text body without Content-Length
  /empty                   200 with an empty binary body
  /short                   a binary body that ends (connection closed) at
                           1,000 of the 5,000 bytes its length announces
  /slow?blocks=N&ms=M      N blocks of 1,000 bytes, M ms apart, no length
  /status/<code>           that status with a text body (any method)
  /huge-length             a Content-Length of 2^63 - 1, then 3 bytes and the end
  /over-limit              a Content-Length of 99,999,999,999, then 3 bytes
                           and the end (a binary body)
  /endless                 a text body without length that never ends (any
                           method), until the client goes
  /big-text                a text body of 256 MiB and 64 KiB, with its length
  /echo                    (POST) the body back as text, its type in X-Got-Type
  /upload                  (POST) a multipart form read by python's email
                           parser: "name=value" per field, then
                           "file <filename> <sha256>" per file part
  /put                     (POST) "<length> <sha256> <content type>" of the body
Any request whose target is an absolute URL is answered as a proxy would:
"proxied <url> auth=<Proxy-Authorization or ->"; one whose URL holds
"needs-auth" and that brings no Proxy-Authorization gets a Basic challenge.
"""
import email.parser
import email.policy
import hashlib
import http.server
import sys
import time
import urllib.parse

LAST_MODIFIED = "Wed, 21 Oct 2015 07:28:00 GMT"  # 1445412480
BINARY = bytes(range(256)) * 4


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="text/plain", extra=(), length=True):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        if length:
            self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def announced(self, length, content_type):
        """Announces a length, then sends 3 bytes and closes."""
        self.close_connection = True
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(length))
        self.end_headers()
        self.wfile.write(b"abc")

    def endless(self):
        self.close_connection = True
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.end_headers()
        block = b"z" * 65536
        try:
            while True:
                self.wfile.write(block)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def proxied(self):
        if not self.path.startswith("http://"):
            return False
        auth = self.headers.get("Proxy-Authorization", "-")
        self.body()
        if "needs-auth" in self.path and auth == "-":
            self.answer(407, b"who are you", "text/plain", [("Proxy-Authenticate", 'Basic realm="fixture"')])
            return True
        self.answer(200, ("proxied %s auth=%s" % (self.path, auth)).encode())
        return True

    def do_GET(self):
        if self.proxied():
            return
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        if url.path == "/text":
            self.answer(200, "hello text €".encode())
        elif url.path == "/json":
            self.answer(200, b'{"a": 1}', "application/json; charset=utf-8")
        elif url.path == "/binary":
            self.answer(200, BINARY, "application/octet-stream", [("Last-Modified", LAST_MODIFIED)])
        elif url.path == "/missing":
            self.answer(404, b"not here", "text/plain")
        elif url.path == "/not-modified":
            self.answer(304, b"", None, length=False)
        elif url.path == "/nolength":
            self.close_connection = True
            self.answer(200, b"no length here", "text/plain", length=False)
        elif url.path == "/empty":
            self.answer(200, b"", "application/octet-stream")
        elif url.path == "/short":
            self.close_connection = True
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", "5000")
            self.end_headers()
            self.wfile.write(b"y" * 1000)
        elif url.path == "/slow":
            self.close_connection = True
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.end_headers()
            try:
                for _ in range(int(query.get("blocks", "5"))):
                    self.wfile.write(b"x" * 1000)
                    self.wfile.flush()
                    time.sleep(int(query.get("ms", "100")) / 1000)
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif url.path.startswith("/status/"):
            self.answer(int(url.path[8:]), b"status body")
        elif url.path == "/huge-length":
            self.announced(2**63 - 1, "text/plain")
        elif url.path == "/over-limit":
            self.announced(99999999999, "application/octet-stream")
        elif url.path == "/endless":
            self.endless()
        elif url.path == "/big-text":
            block = b"t" * 65536
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(4097 * len(block)))
            self.end_headers()
            try:
                for _ in range(4097):
                    self.wfile.write(block)
            except (BrokenPipeError, ConnectionResetError):
                pass
        else:
            self.answer(404, b"unknown", "text/plain")

    def do_POST(self):
        if self.proxied():
            return
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/echo":
            self.answer(200, self.body(), "text/plain", [("X-Got-Type", self.headers.get("Content-Type", ""))])
        elif url.path == "/upload":
            head = "Content-Type: %s\r\n\r\n" % self.headers.get("Content-Type", "")
            message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head.encode() + self.body())
            lines = []
            for part in message.iter_parts():
                payload = part.get_payload(decode=True) or b""
                name = part.get_param("name", header="content-disposition")
                filename = part.get_filename()
                if filename is not None:
                    lines.append("file %s %s" % (filename, hashlib.sha256(payload).hexdigest()))
                else:
                    lines.append("%s=%s" % (name, payload.decode()))
            self.answer(200, "\n".join(lines).encode())
        elif url.path == "/put":
            data = self.body()
            text = "%d %s %s" % (len(data), hashlib.sha256(data).hexdigest(), self.headers.get("Content-Type", ""))
            self.answer(200, text.encode())
        elif url.path.startswith("/status/"):
            self.body()
            self.answer(int(url.path[8:]), b"status body")
        elif url.path == "/endless":
            self.body()
            self.endless()
        else:
            self.answer(404, b"unknown", "text/plain")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
