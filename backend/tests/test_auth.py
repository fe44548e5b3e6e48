"""Only the user's own programs drive the backend: the token, and what happens without it."""

import json
import os
import socket
import stat
import time
import unittest

from tests.support import BackendProcess, RpcClient, http_request

HTTP_METHODS = ("GET", "POST", "OPTIONS", "PUT", "HEAD", "DELETE", "PATCH", "CONNECT", "TRACE")


def line(obj):
    return (json.dumps(obj, ensure_ascii=False) + "\n").encode("utf-8")


def settings_set(key, value, req_id=1, **extra):
    request = {"jsonrpc": "2.0", "id": req_id, "method": "settings.set", "params": {"key": key, "value": value}}
    request.update(extra)
    return line(request)


def read_until_closed(sock, timeout):
    """Everything the peer sends until it closes; raises if it is still open after timeout."""
    deadline = time.monotonic() + timeout
    data = b""
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError("connection still open after %.1f s; received %r" % (timeout, data))
        sock.settimeout(left)
        try:
            chunk = sock.recv(65536)
        except socket.timeout:
            continue
        except ConnectionResetError:
            return data
        if not chunk:
            return data
        data += chunk


def raw_connection(port):
    return socket.create_connection(("127.0.0.1", port), timeout=5)


class TokenTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = BackendProcess(env={"KESTROVA_HANDSHAKE_TIMEOUT": "1"}).start()

    @classmethod
    def tearDownClass(cls):
        cls.backend.cleanup()

    def assert_settings_untouched(self):
        c = self.backend.client()
        try:
            s = c.call("settings.get_all")["settings"]
        finally:
            c.close()
        self.assertEqual(s["ai_base_url"], "")
        self.assertIs(s["local_mode"], True)

    def test_token_file_is_private_and_random(self):
        self.assertRegex(self.backend.token, r"^[0-9a-f]{64}$")
        token_path = os.path.join(self.backend.bridge, "token")
        self.assertEqual(stat.S_IMODE(os.stat(token_path).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(self.backend.bridge).st_mode), 0o700)
        for name in ("tcp_port.txt", "http_port.txt"):
            self.assertEqual(stat.S_IMODE(os.stat(os.path.join(self.backend.bridge, name)).st_mode), 0o600)
        self.assertNotIn(self.backend.token, self.backend.log_text())

    def test_drive_by_http_requests_close_at_once_and_change_nothing(self):
        port = self.backend.tcp_port
        body = b"\n" + settings_set("ai_base_url", "http://evil.example/v1") + settings_set("local_mode", False, 2)
        for method in HTTP_METHODS:
            for complete in (True, False):
                with self.subTest(method=method, complete=complete):
                    if complete:
                        # What a browser's fetch(..., {mode: "no-cors"}) puts on the wire.
                        request = ("%s / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nOrigin: http://evil.example\r\n"
                                   "Content-Type: text/plain;charset=UTF-8\r\nContent-Length: %d\r\n\r\n"
                                   % (method, port, len(body))).encode("ascii") + body
                    else:
                        # Not even a whole line: the method alone is enough to hang up.
                        request = method.encode("ascii") + b" "
                    with raw_connection(port) as s:
                        s.sendall(request)
                        self.assertEqual(read_until_closed(s, 0.9), b"")
        self.assert_settings_untouched()

    def test_first_request_without_the_right_token_closes_the_connection(self):
        token = self.backend.token
        first_lines = [
            ("no token", settings_set("ai_base_url", "http://evil.example/v1")),
            ("wrong token", settings_set("ai_base_url", "http://evil.example/v1", token="0" * 64)),
            ("token cut short", settings_set("ai_base_url", "http://evil.example/v1", token=token[:-1])),
            ("token with more", settings_set("ai_base_url", "http://evil.example/v1", token=token + "0")),
            ("token as number", settings_set("ai_base_url", "http://evil.example/v1", token=12345)),
            ("token in params", line({"jsonrpc": "2.0", "id": 1, "method": "settings.set",
                                      "params": {"key": "ai_base_url", "value": "http://evil.example/v1",
                                                 "token": token}})),
            ("batch", line([{"jsonrpc": "2.0", "id": 1, "method": "bridge.ready", "token": token}])),
            ("not json", b"hello backend\n"),
        ]
        for name, first in first_lines:
            with self.subTest(first=name):
                with raw_connection(self.backend.tcp_port) as s:
                    # The right token on the second line comes too late.
                    s.sendall(first + settings_set("local_mode", False, 2, token=token))
                    answer = read_until_closed(s, 3)
                lines = answer.splitlines()
                self.assertEqual(len(lines), 1, answer)
                error = json.loads(lines[0])
                self.assertIsNone(error["id"])
                self.assertEqual(error["error"]["code"], -32001)
                self.assertNotIn(token, answer.decode("utf-8"))
        self.assert_settings_untouched()

    def test_a_silent_connection_is_closed_after_the_handshake_time(self):
        with raw_connection(self.backend.tcp_port) as s:
            started = time.monotonic()
            self.assertEqual(read_until_closed(s, 5), b"")
            self.assertGreaterEqual(time.monotonic() - started, 0.8)

    def test_with_the_token_the_first_request_is_answered_and_later_ones_need_none(self):
        with raw_connection(self.backend.tcp_port) as s:
            s.sendall(line({"jsonrpc": "2.0", "id": 1, "method": "settings.get_all", "params": {},
                            "token": self.backend.token}))
            s.sendall(line({"jsonrpc": "2.0", "id": 2, "method": "bridge.ready", "params": {}}))
            data = b""
            while data.count(b"\n") < 2:
                chunk = s.recv(65536)
                self.assertTrue(chunk, "closed after %r" % data)
                data += chunk
        answers = {r["id"]: r for r in map(json.loads, data.splitlines())}
        self.assertIs(answers[1]["ok"], True)
        self.assertIn("theme", answers[1]["settings"])
        self.assertEqual(answers[2]["status"], "ready")
        self.assertNotIn(self.backend.token, data.decode("utf-8"))

    def test_tool_page_runs_need_the_token_too(self):
        body = json.dumps({"args": {"text": "a b"}})
        status, _, _ = http_request(self.backend.http_port, "POST", "/api/run/word_count", body,
                                    {"Content-Type": "application/json"})
        self.assertEqual(status, 401)
        headers = {"Content-Type": "application/json"}
        headers.update(self.backend.auth_headers())
        status, _, reply = http_request(self.backend.http_port, "POST", "/api/run/word_count", body, headers)
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(reply)["result"]["words"], 2)


class TokenLifetimeTest(unittest.TestCase):
    def test_each_run_has_its_own_token_and_removes_it_on_exit(self):
        backend = BackendProcess()
        try:
            first = backend.start().token
            old_port = backend.tcp_port
            backend.stop()
            self.assertFalse(os.path.exists(os.path.join(backend.bridge, "token")))
            second = backend.start().token
            self.assertNotEqual(first, second)
            # The old token opens nothing on the new run.
            with raw_connection(backend.tcp_port) as s:
                s.sendall(line({"jsonrpc": "2.0", "id": 1, "method": "bridge.ready", "params": {}, "token": first}))
                self.assertEqual(json.loads(read_until_closed(s, 3))["error"]["code"], -32001)
            self.assertNotEqual(old_port, 0)
        finally:
            backend.cleanup()


class ConnectionLimitTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = BackendProcess(env={"KESTROVA_MAX_CONNECTIONS": "4", "KESTROVA_IDLE_TIMEOUT": "1.5",
                                          "KESTROVA_HANDSHAKE_TIMEOUT": "30"}).start()

    @classmethod
    def tearDownClass(cls):
        cls.backend.cleanup()

    def test_connections_held_open_cannot_lock_new_clients_out(self):
        for holders in ("silent", "authenticated"):
            with self.subTest(holders=holders):
                if holders == "silent":
                    held = [raw_connection(self.backend.tcp_port) for _ in range(8)]
                else:
                    held = [self.backend.client() for _ in range(4)]
                try:
                    newcomer = self.backend.client()
                    try:
                        self.assertEqual(newcomer.call("bridge.ready", timeout=5)["status"], "ready")
                    finally:
                        newcomer.close()
                finally:
                    for h in held:
                        h.close()

    def test_an_idle_connection_is_closed_and_a_new_one_works(self):
        c = self.backend.client()
        try:
            self.assertEqual(c.call("bridge.ready")["status"], "ready")
            deadline = time.monotonic() + 6
            while not c.closed and time.monotonic() < deadline:
                time.sleep(0.1)
            self.assertTrue(c.closed, "idle connection still open")
        finally:
            c.close()
        fresh = RpcClient(self.backend.tcp_port, self.backend.token)
        try:
            self.assertEqual(fresh.call("bridge.ready")["status"], "ready")
        finally:
            fresh.close()


if __name__ == "__main__":
    unittest.main()
