"""The line protocol itself: port files, bad input, concurrency, disconnects, shutdown."""

import json
import os
import socket
import time
import unittest

from tests.support import BACKEND_DIR, BackendProcess, FakeModelServer


class TransportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.model = FakeModelServer(delay=1.0)
        cls.backend = BackendProcess(env={"KESTROVA_AI_BASE_URL": cls.model.url}).start()

    @classmethod
    def tearDownClass(cls):
        cls.backend.cleanup()
        cls.model.close()

    def setUp(self):
        self.client = self.backend.client()

    def tearDown(self):
        self.client.close()

    def test_port_files_name_listening_loopback_ports(self):
        for port in (self.backend.tcp_port, self.backend.http_port):
            with socket.create_connection(("127.0.0.1", port), timeout=2):
                pass
        with open(os.path.join(self.backend.bridge, "tcp_port.txt"), encoding="utf-8") as f:
            self.assertRegex(f.read(), r"^\d+\s*$")

    def test_listens_on_loopback_only(self):
        probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            probe.connect(("192.0.2.1", 9))   # no packet is sent; this only picks a route
            own_address = probe.getsockname()[0]
        except OSError:
            self.skipTest("no non-loopback interface")
        finally:
            probe.close()
        if own_address.startswith("127."):
            self.skipTest("no non-loopback interface")
        for port in (self.backend.tcp_port, self.backend.http_port):
            with self.assertRaises(OSError):
                socket.create_connection((own_address, port), timeout=1).close()

    def test_malformed_lines_get_errors_and_the_connection_keeps_working(self):
        bad_lines = [
            (b"this is not json\n", -32700),
            (b"{\"jsonrpc\": \"2.0\", \"id\": 1, \"method\": \n", -32700),
            (b"\xff\xfe\xfd\n", -32700),
            (b"[1, 2, 3]\n", -32600),
            (b"42\n", -32600),
            (b"{\"jsonrpc\": \"2.0\", \"id\": 7}\n", -32600),
            (b"{\"jsonrpc\": \"2.0\", \"id\": 8, \"method\": \"bridge.ready\", \"params\": [1]}\n", -32602),
        ]
        for line, code in bad_lines:
            self.client.send_raw(line)
        errors = self.client.wait_unmatched(5)  # the ones without a usable id
        codes = sorted(e["error"]["code"] for e in errors)
        self.assertEqual(codes, [-32700, -32700, -32700, -32600, -32600])
        self.assertEqual(self.client.wait(7)["error"]["code"], -32600)
        self.assertEqual(self.client.wait(8)["error"]["code"], -32602)
        for e in errors:
            self.assertIs(e["ok"], False)
            self.assertIsNone(e["id"])
        # Blank lines and CR LF endings are fine; the same connection still answers.
        self.client.send_raw(b"\r\n   \n")
        self.client.send_raw(b'{"jsonrpc":"2.0","id":99,"method":"bridge.ready","params":{}}\r\n')
        self.assertEqual(self.client.wait(99)["status"], "ready")

    def test_unknown_method_is_a_jsonrpc_error(self):
        r = self.client.call("no.such_method")
        self.assertEqual(r["error"]["code"], -32601)
        self.assertIn("no.such_method", r["error"]["message"])

    def test_client_notification_gets_no_response(self):
        self.client.send_raw(b'{"jsonrpc":"2.0","method":"bridge.ready","params":{}}\n')
        self.assertEqual(self.client.call("bridge.ready")["status"], "ready")
        self.assertEqual(self.client.unmatched, [])

    def test_request_split_across_writes_and_two_in_one_write(self):
        line = b'{"jsonrpc":"2.0","id":"a","method":"bridge.ready","params":{}}\n'
        self.client.send_raw(line[:10])
        time.sleep(0.05)
        self.client.send_raw(line[10:] + line.replace(b'"a"', b'"b"'))
        self.assertEqual(self.client.wait("a")["status"], "ready")
        self.assertEqual(self.client.wait("b")["status"], "ready")

    def test_outstanding_requests_are_answered_independently(self):
        other = self.backend.client()
        try:
            slow = self.client.request("chat.send", {"message": "慢一点", "history": []})
            fast = [self.client.request("bridge.ready") for _ in range(5)]
            fast += [other.request("atom.list") for _ in range(5)]
            for rid in fast[:5]:
                self.assertTrue(self.client.wait(rid, 2)["ok"])
            for rid in fast[5:]:
                self.assertTrue(other.wait(rid, 2)["ok"])
            # The quick answers overtook the slow chat turn on the same connection.
            order = [rid for kind, rid in self.client.events if kind == "response"]
            self.assertNotIn(slow, order)
            self.assertTrue(self.client.wait(slow, 10)["ok"])
        finally:
            other.close()

    def test_abrupt_disconnects_do_not_stop_the_server(self):
        # Half a line, then gone.
        c1 = self.backend.client()
        c1.send_raw(b'{"jsonrpc":"2.0","id":1,"meth')
        c1.close()
        # A slow request in flight, then gone before the answer can be written.
        c2 = self.backend.client()
        c2.request("chat.send", {"message": "你好", "history": []})
        c2.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
        c2.close()   # RST instead of FIN
        time.sleep(1.3)
        self.assertTrue(self.backend.alive())
        c3 = self.backend.client()
        try:
            self.assertEqual(c3.call("bridge.ready")["status"], "ready")
        finally:
            c3.close()

    def test_responses_are_single_json_lines(self):
        self.client.call("knowledge.add", {"title": "多行", "content": "第一行\n第二行"})
        s = socket.create_connection(("127.0.0.1", self.backend.tcp_port), timeout=5)
        try:
            s.sendall(b'{"jsonrpc":"2.0","id":1,"method":"knowledge.list","params":{},"token":"%s"}\n'
                      % self.backend.token.encode())
            data = b""
            while not data.endswith(b"\n"):
                data += s.recv(65536)
            self.assertEqual(data.count(b"\n"), 1)
            self.assertEqual(json.loads(data)["id"], 1)
        finally:
            s.close()


class ShutdownTest(unittest.TestCase):
    def test_sigterm_exits_cleanly_and_removes_its_port_files(self):
        backend = BackendProcess().start()
        try:
            backend.stop()
            self.assertEqual(backend.proc.returncode, 0)
            self.assertFalse(os.path.exists(os.path.join(backend.bridge, "tcp_port.txt")))
            self.assertFalse(os.path.exists(os.path.join(backend.bridge, "http_port.txt")))
        finally:
            backend.cleanup()

    def test_bridge_folder_defaults_to_the_script_folder(self):
        backend = BackendProcess()
        del backend.env["KESTROVA_BRIDGE_DIR"]
        here = os.path.join(BACKEND_DIR, "bridge")
        if os.path.exists(os.path.join(here, "tcp_port.txt")):
            self.skipTest("a backend already runs from this folder")
        backend.bridge = here
        try:
            backend.start()
            with socket.create_connection(("127.0.0.1", backend.tcp_port), timeout=2):
                pass
        finally:
            backend.cleanup()
        self.assertFalse(os.path.exists(os.path.join(here, "tcp_port.txt")))


if __name__ == "__main__":
    unittest.main()
