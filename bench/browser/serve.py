#!/usr/bin/env python3
"""Serves bench/browser on a free loopback port: prints "port N" first, then
one line "rate FRAMES MS" for each report of the page's animation frames."""
import http.server
import sys
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        if url.path == "/rate":
            query = urllib.parse.parse_qs(url.query)
            print("rate", query.get("frames", ["0"])[0], query.get("ms", ["0"])[0], flush=True)
            self.send_response(204)
            self.end_headers()
            return
        super().do_GET()

    def log_message(self, *args):
        pass


def main():
    folder = sys.argv[1]
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), lambda *a: Handler(*a, directory=folder))
    print("port", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
