"""Line-delimited JSON-RPC 2.0 over loopback TCP.

One reader thread per connection; each request runs on a shared worker pool, so a
slow chat turn never blocks a quick settings read on the same connection. Responses
may therefore leave in any order; the client matches them by id.
"""

import json
import logging
import socket
import threading
import time
from concurrent.futures import ThreadPoolExecutor

log = logging.getLogger("kestrova.rpc")

MAX_LINE = 16 * 1024 * 1024
MAX_CONNECTIONS = 64

PARSE_ERROR = -32700
INVALID_REQUEST = -32600
METHOD_NOT_FOUND = -32601
INVALID_PARAMS = -32602
INTERNAL_ERROR = -32603


def bind_loopback(preferred_ports):
    """Listen on 127.0.0.1 at the first free port of preferred_ports (0 = any)."""
    last_error = None
    for port in preferred_ports:
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            if hasattr(socket, "SO_EXCLUSIVEADDRUSE"):
                # Windows: SO_REUSEADDR would let us steal a port another process listens on.
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_EXCLUSIVEADDRUSE, 1)
            else:
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            sock.bind(("127.0.0.1", port))
            sock.listen(64)
            return sock
        except OSError as e:
            last_error = e
            sock.close()
    raise last_error or OSError("no port to bind")


class Connection:
    def __init__(self, server, sock, peer):
        self.server = server
        self.sock = sock
        self.peer = peer
        self._send_lock = threading.Lock()
        self.closed = False

    def send(self, obj):
        data = (json.dumps(obj, ensure_ascii=False, separators=(",", ":")) + "\n").encode("utf-8")
        with self._send_lock:
            if self.closed:
                return False
            try:
                self.sock.sendall(data)
                return True
            except OSError:
                self.closed = True
                return False

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def _error(self, req_id, code, message):
        self.send({"jsonrpc": "2.0", "id": req_id, "ok": False,
                   "error": {"code": code, "message": message}})

    def serve(self):
        buffer = bytearray()
        discarding = False
        try:
            while not self.server.stopping:
                try:
                    chunk = self.sock.recv(65536)
                except OSError:
                    break
                if not chunk:
                    break
                start = 0
                while True:
                    nl = chunk.find(b"\n", start)
                    if nl < 0:
                        if not discarding:
                            buffer += chunk[start:]
                            if len(buffer) > MAX_LINE:
                                buffer.clear()
                                discarding = True
                                self._error(None, INVALID_REQUEST, "请求行过长（超过 %d 字节）" % MAX_LINE)
                        break
                    if discarding:
                        discarding = False
                    else:
                        buffer += chunk[start:nl]
                        if len(buffer) > MAX_LINE:
                            self._error(None, INVALID_REQUEST, "请求行过长（超过 %d 字节）" % MAX_LINE)
                        else:
                            self._line(bytes(buffer))
                    buffer.clear()
                    start = nl + 1
        finally:
            with self._send_lock:
                self.closed = True
            try:
                self.sock.close()
            except OSError:
                pass
            self.server.forget(self)

    def _line(self, raw):
        text = raw.strip()
        if not text:
            return
        try:
            msg = json.loads(text.decode("utf-8"))
        except (UnicodeDecodeError, ValueError) as e:
            self._error(None, PARSE_ERROR, "无法解析的 JSON：%s" % e)
            return
        if isinstance(msg, list):
            self._error(None, INVALID_REQUEST, "不支持批量请求")
            return
        if not isinstance(msg, dict):
            self._error(None, INVALID_REQUEST, "请求必须是 JSON 对象")
            return
        req_id = msg.get("id")
        if isinstance(req_id, (dict, list, bool)):
            self._error(None, INVALID_REQUEST, "id 必须是数字、文本或 null")
            return
        method = msg.get("method")
        if not isinstance(method, str) or not method:
            self._error(req_id, INVALID_REQUEST, "缺少 method")
            return
        params = msg.get("params", {})
        if params is None:
            params = {}
        if not isinstance(params, dict):
            self._error(req_id, INVALID_PARAMS, "params 必须是对象")
            return
        try:
            self.server.pool.submit(self._run, "id" in msg, req_id, method, params)
        except RuntimeError:
            pass  # shutting down

    def _run(self, has_id, req_id, method, params):
        started = time.monotonic()
        try:
            result = self.server.backend.handle(method, params, self.notify)
        except Exception:
            log.exception("method %s failed", method)
            if has_id:
                self._error(req_id, INTERNAL_ERROR, "后端内部错误（%s），详情见后端日志" % method)
            return
        # Only the method name and timing are logged: parameters may hold secrets.
        log.info("%s %.0f ms", method, (time.monotonic() - started) * 1000)
        if not has_id:
            return
        if result is None:
            self._error(req_id, METHOD_NOT_FOUND, "未知方法：%s" % method)
            return
        response = {"jsonrpc": "2.0", "id": req_id}
        # The envelope members belong to the protocol; a handler cannot override them.
        response.update((k, v) for k, v in result.items() if k not in ("jsonrpc", "id"))
        self.send(response)


class RpcServer:
    def __init__(self, backend, sock, workers=16):
        self.backend = backend
        self.sock = sock
        self.port = sock.getsockname()[1]
        self.pool = ThreadPoolExecutor(max_workers=workers, thread_name_prefix="rpc")
        self.stopping = False
        self._conns = set()
        self._lock = threading.Lock()
        # A timeout lets the accept loop notice a stop request on every platform.
        self.sock.settimeout(0.2)

    def forget(self, conn):
        with self._lock:
            self._conns.discard(conn)

    def serve_forever(self):
        while not self.stopping:
            try:
                client, peer = self.sock.accept()
            except socket.timeout:
                continue
            except OSError:
                if self.stopping:
                    break
                time.sleep(0.05)
                continue
            client.settimeout(None)
            client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            conn = Connection(self, client, peer)
            with self._lock:
                if len(self._conns) >= MAX_CONNECTIONS:
                    # One thread per connection: a runaway local client must not exhaust them.
                    log.warning("too many connections, refusing one")
                    client.close()
                    continue
                self._conns.add(conn)
            threading.Thread(target=conn.serve, name="rpc-conn", daemon=True).start()

    def stop(self):
        self.stopping = True
        try:
            self.sock.close()
        except OSError:
            pass
        with self._lock:
            conns = list(self._conns)
        for c in conns:
            try:
                c.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        self.pool.shutdown(wait=False)
