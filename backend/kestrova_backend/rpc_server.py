"""Line-delimited JSON-RPC 2.0 over loopback TCP.

One reader thread per connection; each request runs on a shared worker pool, so a
slow chat turn never blocks a quick settings read on the same connection. Responses
may therefore leave in any order; the client matches them by id.

Loopback is reachable by every local user and by every web page in a local browser, so a
connection counts for nothing until its first request carries the token this backend wrote
into its bridge folder (readable by its own user only). Anything else as the first line
closes the connection, and a first line that looks like HTTP closes it before it is even
complete. Model calls wait on endpoints we do not control, so they run on a small pool of
their own with a bounded queue; a hung model can never take the workers that answer
settings reads.
"""

import hmac
import logging
import select
import socket
import threading
import time
from concurrent.futures import ThreadPoolExecutor

from . import jsonutil

log = logging.getLogger("kestrova.rpc")

MAX_LINE = 16 * 1024 * 1024

PARSE_ERROR = -32700
INVALID_REQUEST = -32600
METHOD_NOT_FOUND = -32601
INVALID_PARAMS = -32602
INTERNAL_ERROR = -32603
UNAUTHORIZED = -32001

HTTP_METHODS = (b"GET ", b"POST ", b"OPTIONS ", b"PUT ", b"HEAD ", b"DELETE ", b"PATCH ",
                b"CONNECT ", b"TRACE ")

# How often a reader thread wakes to check its deadlines while nothing arrives.
TICK = 0.25
# A client that reads nothing of our answers for this long is dropped, so a writer thread
# cannot be held forever.
SEND_TIMEOUT = 30.0


class Limits:
    """The bounds that keep one client, or one model endpoint, from starving the others."""

    def __init__(self, workers=16, model_workers=4, model_queue=16, max_connections=64,
                 handshake_timeout=10.0, idle_timeout=600.0):
        self.workers = workers
        self.model_workers = model_workers
        # Model calls admitted at once, running or waiting; more are answered "busy" at once.
        self.model_queue = max(model_queue, model_workers)
        self.max_connections = max_connections
        # Seconds a new connection has to present the token.
        self.handshake_timeout = handshake_timeout
        # Seconds an authenticated connection may sit with nothing to read and nothing running.
        self.idle_timeout = idle_timeout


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


def looks_like_http(data):
    return any(bytes(data[:len(m)]) == m for m in HTTP_METHODS)


class Connection:
    def __init__(self, server, sock, peer):
        self.server = server
        self.sock = sock
        self.peer = peer
        self._send_lock = threading.Lock()
        self._state_lock = threading.Lock()
        self.closed = False
        self.authenticated = server.token is None
        self.opened = time.monotonic()
        self.last_activity = self.opened
        self.in_flight = 0

    # ------------------------------------------------------------ writing

    def send(self, obj):
        try:
            text = jsonutil.dumps(obj)
        except ValueError:
            # A handler produced a non-finite number: that is our fault, not the client's.
            log.exception("response not representable as JSON")
            text = jsonutil.dumps({"jsonrpc": "2.0", "id": obj.get("id"), "ok": False,
                                   "error": {"code": INTERNAL_ERROR, "message": "后端内部错误：回复中含有非有限数值"}})
        data = (text + "\n").encode("utf-8")
        with self._send_lock:
            if self.closed:
                return False
            try:
                self.sock.sendall(data)
            except OSError:
                # After a timed-out send the stream is torn mid-line; nothing more may follow.
                self.closed = True
                self.close()
                return False
        self._touch()
        return True

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def _error(self, req_id, code, message):
        self.send({"jsonrpc": "2.0", "id": req_id, "ok": False,
                   "error": {"code": code, "message": message}})

    # ------------------------------------------------------------ state the server reads

    def _touch(self):
        with self._state_lock:
            self.last_activity = time.monotonic()

    def _begin(self):
        with self._state_lock:
            self.in_flight += 1

    def _end(self):
        with self._state_lock:
            self.in_flight -= 1
            self.last_activity = time.monotonic()

    def idle_since(self):
        """When this connection last did anything, or None while a request of it runs."""
        with self._state_lock:
            return None if self.in_flight else self.last_activity

    def _expired(self):
        limits = self.server.limits
        now = time.monotonic()
        if not self.authenticated:
            return now - self.opened > limits.handshake_timeout
        idle = self.idle_since()
        return idle is not None and now - idle > limits.idle_timeout

    def close(self):
        """Ends the connection from another thread; the reader notices and cleans up."""
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    # ------------------------------------------------------------ reading

    def serve(self):
        try:
            self.sock.settimeout(SEND_TIMEOUT)
            self._read_lines()
        finally:
            with self._send_lock:
                self.closed = True
            try:
                self.sock.close()
            except OSError:
                pass
            self.server.forget(self)

    def _read_lines(self):
        buffer = bytearray()
        discarding = False
        while not self.server.stopping:
            try:
                readable, _, _ = select.select([self.sock], [], [], TICK)
                if not readable:
                    if self._expired():
                        log.info("closing a connection that %s",
                                 "stayed idle" if self.authenticated else "never presented the token")
                        return
                    continue
                chunk = self.sock.recv(65536)
            except (OSError, ValueError):
                return
            if not chunk:
                return
            self._touch()
            if not self.authenticated and not discarding and looks_like_http(buffer[:16] + chunk[:16]):
                log.warning("closing a connection that spoke HTTP to the RPC port")
                return
            start = 0
            while True:
                nl = chunk.find(b"\n", start)
                if nl < 0:
                    if not discarding:
                        buffer += chunk[start:]
                        if len(buffer) > MAX_LINE:
                            if not self.authenticated:
                                return
                            buffer.clear()
                            discarding = True
                            self._error(None, INVALID_REQUEST, "请求行过长（超过 %d 字节）" % MAX_LINE)
                    break
                if discarding:
                    discarding = False
                else:
                    buffer += chunk[start:nl]
                    if len(buffer) > MAX_LINE:
                        if not self.authenticated:
                            return
                        self._error(None, INVALID_REQUEST, "请求行过长（超过 %d 字节）" % MAX_LINE)
                    elif not self._line(bytes(buffer)):
                        return
                buffer.clear()
                start = nl + 1

    def _reject(self):
        log.warning("closing a connection whose first request carried no valid token")
        self._error(None, UNAUTHORIZED, "未提供有效的访问令牌，连接已关闭")
        return False

    def _admit(self, msg):
        token = msg.get("token") if isinstance(msg, dict) else None
        if not isinstance(token, str) or not hmac.compare_digest(token.encode("utf-8"),
                                                                 self.server.token.encode("utf-8")):
            return False
        self.authenticated = True
        return True

    def _line(self, raw):
        """Handles one request line; False when the connection must close."""
        text = raw.strip()
        if not text:
            return True
        try:
            msg = jsonutil.loads(text.decode("utf-8"))
        except UnicodeDecodeError as e:
            if not self.authenticated:
                return self._reject()
            self._error(None, PARSE_ERROR, "无法解析的 JSON：%s" % e)
            return True
        except jsonutil.JsonError as e:
            if not self.authenticated:
                return self._reject()
            self._error(None, PARSE_ERROR, str(e))
            return True
        if not self.authenticated and not self._admit(msg):
            return self._reject()
        if isinstance(msg, list):
            self._error(None, INVALID_REQUEST, "不支持批量请求")
            return True
        if not isinstance(msg, dict):
            self._error(None, INVALID_REQUEST, "请求必须是 JSON 对象")
            return True
        msg.pop("token", None)
        req_id = msg.get("id")
        if isinstance(req_id, (dict, list, bool)):
            self._error(None, INVALID_REQUEST, "id 必须是数字、文本或 null")
            return True
        method = msg.get("method")
        if not isinstance(method, str) or not method:
            self._error(req_id, INVALID_REQUEST, "缺少 method")
            return True
        params = msg.get("params", {})
        if params is None:
            params = {}
        if not isinstance(params, dict):
            self._error(req_id, INVALID_PARAMS, "params 必须是对象")
            return True
        self.server.submit(self, "id" in msg, req_id, method, params)
        return True

    def run(self, has_id, req_id, method, params):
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
    def __init__(self, backend, sock, token=None, limits=None):
        self.backend = backend
        self.sock = sock
        self.token = token
        self.limits = limits or Limits()
        self.port = sock.getsockname()[1]
        self.pool = ThreadPoolExecutor(max_workers=self.limits.workers, thread_name_prefix="rpc")
        self.model_pool = ThreadPoolExecutor(max_workers=self.limits.model_workers,
                                             thread_name_prefix="rpc-model")
        self._model_slots = threading.BoundedSemaphore(self.limits.model_queue)
        self.stopping = False
        self._conns = set()
        self._lock = threading.Lock()
        # A timeout lets the accept loop notice a stop request on every platform.
        self.sock.settimeout(0.2)

    def forget(self, conn):
        with self._lock:
            self._conns.discard(conn)

    # ------------------------------------------------------------ running requests

    def submit(self, conn, has_id, req_id, method, params):
        model_call = self.backend.uses_model(method, params)
        if model_call and not self._model_slots.acquire(blocking=False):
            if has_id:
                conn.send({"jsonrpc": "2.0", "id": req_id, "ok": False,
                           "error": "模型请求过多（已有 %d 个在处理或等待），请稍后再试" % self.limits.model_queue})
            return
        conn._begin()

        def job():
            try:
                conn.run(has_id, req_id, method, params)
            finally:
                conn._end()
                if model_call:
                    self._model_slots.release()
        try:
            (self.model_pool if model_call else self.pool).submit(job)
        except RuntimeError:  # shutting down
            conn._end()
            if model_call:
                self._model_slots.release()

    # ------------------------------------------------------------ connections

    def _make_room(self):
        """At the limit, drop the connection that least deserves its place, if any does.

        A client still owing its token goes first (oldest first), then the authenticated
        one idle the longest. Connections with a request running are never dropped.
        """
        unauthenticated = [c for c in self._conns if not c.authenticated]
        if unauthenticated:
            victim = min(unauthenticated, key=lambda c: c.opened)
        else:
            idle = [(c.idle_since(), c) for c in self._conns]
            idle = [(since, c) for since, c in idle if since is not None]
            if not idle:
                return False
            victim = min(idle, key=lambda pair: pair[0])[1]
        self._conns.discard(victim)
        victim.close()
        log.warning("connection limit reached: dropped one %s connection",
                    "idle" if victim.authenticated else "unauthenticated")
        return True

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
            client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            conn = Connection(self, client, peer)
            with self._lock:
                if len(self._conns) >= self.limits.max_connections and not self._make_room():
                    # One thread per connection: a runaway local client must not exhaust them.
                    log.warning("too many busy connections, refusing one")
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
            c.close()
        self.pool.shutdown(wait=False)
        self.model_pool.shutdown(wait=False)
