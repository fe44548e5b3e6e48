"""Test harness: the real backend as a child process, a line-protocol client, a fake model server."""

import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# The build runs the tests against its copy in <build>/core; by hand they run against the sources.
BACKEND_DIR = (os.environ.get("KESTROVA_BACKEND_UNDER_TEST")
               or os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CJK = ("\u4e00", "\u9fff")


def has_chinese(text):
    return isinstance(text, str) and any(CJK[0] <= ch <= CJK[1] for ch in text)


def wait_for_file(path, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(path, "r", encoding="utf-8") as f:
                text = f.read().strip()
            if text:
                return text
        except OSError:
            pass
        time.sleep(0.02)
    raise AssertionError("%s did not appear" % path)


class BackendProcess:
    """The bridge server started exactly as the host starts it, with private folders."""

    def __init__(self, env=None, root=None):
        self.own_root = root is None
        self.root = root or tempfile.mkdtemp(prefix="kestrova-backend-test-")
        self.bridge = os.path.join(self.root, "bridge")
        self.data = os.path.join(self.root, "data")
        self.env = dict(os.environ)
        for key in list(self.env):
            if key.startswith("KESTROVA_"):
                del self.env[key]
        self.env.update({
            "KESTROVA_BRIDGE_DIR": self.bridge,
            "KESTROVA_BACKEND_DATA": self.data,
            "KESTROVA_BRIDGE_PORT": "0",   # never take a real instance's port
            "KESTROVA_LOG_LEVEL": "INFO",
            "XDG_DATA_HOME": os.path.join(self.root, "xdg-home"),
            "XDG_DATA_DIRS": os.path.join(self.root, "xdg-system"),
            "KESTROVA_ALLOWED_ROOTS": os.path.join(self.root, "files"),
        })
        os.makedirs(os.path.join(self.root, "files"), exist_ok=True)
        self.env.update(env or {})
        self.proc = None
        self.stderr_path = os.path.join(self.root, "stderr-%d.log" % time.monotonic_ns())

    def start(self):
        for name in ("tcp_port.txt", "http_port.txt", "token"):
            try:
                os.unlink(os.path.join(self.bridge, name))
            except OSError:
                pass
        self._stderr = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen([sys.executable, "kestrova_bridge_server.py"], cwd=BACKEND_DIR,
                                     env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=self._stderr)
        self.tcp_port = int(wait_for_file(os.path.join(self.bridge, "tcp_port.txt")))
        self.http_port = int(wait_for_file(os.path.join(self.bridge, "http_port.txt")))
        # Written before the port files, so it is there once they are.
        with open(os.path.join(self.bridge, "token"), "r", encoding="utf-8") as f:
            self.token = f.read().strip()
        return self

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        if self.proc:
            self._stderr.close()

    def log_text(self):
        with open(self.stderr_path, "r", encoding="utf-8", errors="replace") as f:
            return f.read()

    def cleanup(self):
        self.stop()
        if self.own_root:
            shutil.rmtree(self.root, ignore_errors=True)

    def client(self):
        return RpcClient(self.tcp_port, self.token)

    def auth_headers(self):
        return {"Authorization": "Bearer " + self.token}


class RpcClient:
    """Speaks the line protocol; collects responses by id and notifications in order.

    With a token, the connection is opened the way every client must open it: a first
    request carrying the token, answered before the client is handed out.
    """

    def __init__(self, port, token=None):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.sock.settimeout(None)
        self._lock = threading.Condition()
        self._responses = {}
        self.notifications = []   # (arrival index, method, params)
        self.events = []          # ("response", id) / ("notification", method) in arrival order
        self.unmatched = []
        self._next_id = 0
        self.closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        if token is not None:
            hello = {"jsonrpc": "2.0", "id": "hello", "method": "bridge.ready", "params": {}, "token": token}
            self.send_raw((json.dumps(hello) + "\n").encode("utf-8"))
            self.wait("hello")
            with self._lock:
                self.events.clear()

    def _read(self):
        buf = b""
        while True:
            try:
                chunk = self.sock.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                with self._lock:
                    self.closed = True
                    self._lock.notify_all()
                return
            buf += chunk
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                msg = json.loads(line.decode("utf-8"))
                with self._lock:
                    if "id" in msg and msg.get("id") is not None:
                        self._responses[msg["id"]] = msg
                        self.events.append(("response", msg["id"]))
                    elif "method" in msg and "id" not in msg:
                        self.notifications.append((msg["method"], msg.get("params")))
                        self.events.append(("notification", msg["method"]))
                    else:
                        self.unmatched.append(msg)
                        self.events.append(("unmatched", None))
                    self._lock.notify_all()

    def send_raw(self, data):
        self.sock.sendall(data)

    def request(self, method, params=None):
        with self._lock:
            self._next_id += 1
            req_id = self._next_id
        line = {"jsonrpc": "2.0", "id": req_id, "method": method, "params": params if params is not None else {}}
        self.sock.sendall((json.dumps(line, ensure_ascii=False) + "\n").encode("utf-8"))
        return req_id

    def wait(self, req_id, timeout=10.0):
        deadline = time.monotonic() + timeout
        with self._lock:
            while req_id not in self._responses:
                left = deadline - time.monotonic()
                if left <= 0 or self.closed:
                    raise AssertionError("no response to request %r" % req_id)
                self._lock.wait(left)
            return self._responses.pop(req_id)

    def wait_unmatched(self, count, timeout=5.0):
        deadline = time.monotonic() + timeout
        with self._lock:
            while len(self.unmatched) < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("expected %d error lines, got %r" % (count, self.unmatched))
                self._lock.wait(left)
            return list(self.unmatched)

    def call(self, method, params=None, timeout=10.0):
        return self.wait(self.request(method, params), timeout)

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class FakeModelServer:
    """An OpenAI-compatible chat-completions endpoint that records what it was asked.

    With `pieces`, a request that asks to stream gets them as server-sent events, one chunk
    each, then "data: [DONE]"; without, every request gets one JSON body."""

    def __init__(self, reply="你好，我是测试模型。", status=200, delay=0.0, pieces=None):
        self.reply = reply
        self.status = status
        self.delay = delay
        self.pieces = pieces
        self.models = ["fake-model-1", "fake-model-2"]
        self.requests = []
        owner = self

        class Handler(BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                owner.requests.append({"path": self.path, "headers": dict(self.headers), "body": None})
                if self.path.rstrip("/") != "/v1/models":
                    self.send_error(404)
                    return
                payload = ({"object": "list", "data": [{"id": m, "object": "model"} for m in owner.models]}
                           if owner.status == 200 else {"error": {"message": "bad key"}})
                data = json.dumps(payload).encode("utf-8")
                self.send_response(owner.status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def do_POST(self):
                body = json.loads(self.rfile.read(int(self.headers["Content-Length"])).decode("utf-8"))
                owner.requests.append({"path": self.path, "headers": dict(self.headers), "body": body})
                if owner.delay:
                    time.sleep(owner.delay)
                if owner.pieces is not None and body.get("stream") is True and owner.status == 200:
                    self.send_response(200)
                    self.send_header("Content-Type", "text/event-stream; charset=utf-8")
                    self.send_header("Cache-Control", "no-cache")
                    self.end_headers()
                    self.wfile.write(b": keep-alive\n\n")
                    for piece in owner.pieces:
                        chunk = {"id": "x", "object": "chat.completion.chunk", "model": "fake-stream",
                                 "choices": [{"index": 0, "delta": {"content": piece}, "finish_reason": None}]}
                        self.wfile.write(b"data: " + json.dumps(chunk, ensure_ascii=False).encode("utf-8")
                                         + b"\r\n\r\n")
                        self.wfile.flush()
                    self.wfile.write(b"data: [DONE]\n\n")
                    self.wfile.flush()
                    self.close_connection = True
                    return
                if owner.status != 200:
                    payload = {"error": {"message": "bad key %s" % self.headers.get("Authorization", "")}}
                else:
                    payload = {"id": "x", "object": "chat.completion", "model": body.get("model") or "fake-model",
                               "choices": [{"index": 0, "message": {"role": "assistant", "content": owner.reply},
                                            "finish_reason": "stop"}]}
                data = json.dumps(payload, ensure_ascii=False).encode("utf-8")
                self.send_response(owner.status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.url = "http://127.0.0.1:%d/v1" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def http_request(port, method, path, body=None, headers=None, host=None):
    """One HTTP request straight to the backend (no proxy from the environment)."""
    import http.client
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        hdrs = dict(headers or {})
        if host is not None:
            conn.putrequest(method, path, skip_host=True)
            conn.putheader("Host", host)
            data = body.encode("utf-8") if isinstance(body, str) else body
            for k, v in hdrs.items():
                conn.putheader(k, v)
            if data is not None:
                conn.putheader("Content-Length", str(len(data)))
            conn.endheaders(data)
        else:
            conn.request(method, path, body=body.encode("utf-8") if isinstance(body, str) else body, headers=hdrs)
        resp = conn.getresponse()
        return resp.status, dict(resp.getheaders()), resp.read().decode("utf-8")
    finally:
        conn.close()
