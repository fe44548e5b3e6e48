#!/usr/bin/env python3
"""A stand-in for the internet services the network tools ask, on loopback only.

Usage: local_net_server.py PORT_FILE
Writes the port it listens on to PORT_FILE, then answers:
  GET  /ip           a documentation address as plain text (the address echo)
  GET  /geo/<addr>   a location for it, in the shape the location service answers
  GET  /down?bytes=N N bytes (at most 50 MB), for the download half of the speed test
  POST /up           reads and discards the body, for the upload half
A TCP connect to the same port stands in for the latency probe.
"""
import http.server
import sys
import urllib.parse

CHUNK = b"\0" * 65536
LIMIT = 50 * 1000 * 1000


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def _send(self, body, kind="text/plain; charset=utf-8"):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        if url.path == "/ip":
            self._send(b"203.0.113.7")
        elif url.path.startswith("/geo/"):
            self._send('{"status":"success","country":"中国","regionName":"浙江",'
                       '"city":"杭州","isp":"本地演示网络"}'.encode(), "application/json")
        elif url.path == "/down":
            try:
                size = min(int(urllib.parse.parse_qs(url.query).get("bytes", ["5000000"])[0]), LIMIT)
            except ValueError:
                size = 5000000
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            while size > 0:
                part = CHUNK[:min(size, len(CHUNK))]
                self.wfile.write(part)
                size -= len(part)
        else:
            self.send_error(404)

    def do_POST(self):
        left = min(int(self.headers.get("Content-Length") or 0), LIMIT)
        while left > 0:
            got = self.rfile.read(min(left, 65536))
            if not got:
                break
            left -= len(got)
        self._send(b"ok")

    def log_message(self, *args):
        pass


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    with open(sys.argv[1], "w") as f:
        f.write(str(server.server_address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()
