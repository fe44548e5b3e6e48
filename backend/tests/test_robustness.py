"""Hostile or broken input, hung model endpoints and slow clients: nothing hangs, nothing is lost."""

import json
import math
import os
import socket
import time
import unittest

from tests.support import BackendProcess, FakeModelServer, http_request


def strict_json(text):
    def refuse(name):
        raise ValueError("non-finite number %s in output" % name)
    return json.loads(text, parse_constant=refuse)


def request_line(req_id, method, params_text, token=None):
    extra = ',"token":"%s"' % token if token else ""
    return ('{"jsonrpc":"2.0","id":%d,"method":"%s","params":%s%s}\n'
            % (req_id, method, params_text, extra)).encode("utf-8")


class LineReader:
    """A raw authenticated connection that keeps every answer line exactly as it came."""

    def __init__(self, backend):
        self.sock = socket.create_connection(("127.0.0.1", backend.tcp_port), timeout=10)
        self.buffer = b""
        self.sock.sendall(request_line(0, "bridge.ready", "{}", backend.token))
        self.next_line()

    def send(self, data):
        self.sock.sendall(data)

    def next_line(self):
        while b"\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise AssertionError("connection closed; pending %r" % self.buffer[:200])
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\n", 1)
        return raw

    def close(self):
        self.sock.close()


class HostileInputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = BackendProcess().start()

    @classmethod
    def tearDownClass(cls):
        cls.backend.cleanup()

    def setUp(self):
        self.conn = LineReader(self.backend)

    def tearDown(self):
        self.conn.close()

    def test_deeply_nested_lines_get_an_error_and_the_next_request_is_answered(self):
        cases = [
            ("arrays 1000 deep as the line", b"[" * 1000 + b"]" * 1000),
            ("objects 1000 deep in params",
             request_line(1, "knowledge.add", '{"title":' + '{"a":' * 1000 + '1' + '}' * 1000 + '}').strip()),
            ("arrays 100000 deep in params",
             request_line(1, "pipeline.save_template", '{"name":"x","dag":' + "[" * 100000 + "]" * 100000 + "}").strip()),
            ("unclosed 50000 deep", b'{"jsonrpc":"2.0","id":1,"method":"x","params":' + b"[" * 50000),
            ("101 deep, parses but too deep", request_line(1, "pipeline.save_template",
                                                           '{"name":"deep","dag":{"steps":[' + "[" * 98 + "]" * 98 + "]}}").strip()),
        ]
        for number, (name, bad) in enumerate(cases, start=100):
            with self.subTest(case=name):
                self.conn.send(bad + b"\n" + request_line(number, "bridge.ready", "{}"))
                error = strict_json(self.conn.next_line())
                self.assertIs(error["ok"], False)
                self.assertIn(error["error"]["code"], (-32700, -32600))
                answer = strict_json(self.conn.next_line())
                self.assertEqual((answer["id"], answer["status"]), (number, "ready"))
        listed = self.backend.client()
        try:
            names = [p["name"] for p in listed.call("pipeline.list")["items"]]
        finally:
            listed.close()
        self.assertNotIn("deep", names)

    def test_nesting_a_real_document_needs_is_fine(self):
        nested = '{"a":' * 40 + '"leaf"' + '}' * 40
        self.conn.send(request_line(1, "pipeline.save_template",
                                    '{"name":"nested","dag":{"steps":[{"intent":"x","args":%s}]}}' % nested))
        self.assertIs(strict_json(self.conn.next_line())["ok"], True)

    def test_non_finite_numbers_are_refused_and_never_stored_or_echoed(self):
        for number, literal in enumerate(("NaN", "Infinity", "-Infinity", "1e400", "-1e999"), start=10):
            with self.subTest(literal=literal):
                params = '{"name":"nan-%s","dag":{"steps":[{"intent":"x","weight":%s}]}}' % (literal, literal)
                self.conn.send(request_line(number, "pipeline.save_template", params))
                # Parsed strictly: the refusal itself carries no non-finite value.
                answer = strict_json(self.conn.next_line())
                self.assertEqual(answer["error"]["code"], -32700)
        self.conn.send(request_line(99, "pipeline.list", "{}"))
        listing = strict_json(self.conn.next_line())
        self.assertFalse([p for p in listing["items"] if p["name"].startswith("nan-")])
        path = os.path.join(self.backend.data, "pipelines.json")
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                strict_json(f.read())
        # The tool server reads the same way.
        headers = {"Content-Type": "application/json"}
        headers.update(self.backend.auth_headers())
        status, _, reply = http_request(self.backend.http_port, "POST", "/api/run/word_count",
                                        '{"args":{"text":"a"},"x":NaN}', headers)
        self.assertEqual(status, 400)
        strict_json(reply)


class StoredStateTest(unittest.TestCase):
    def setUp(self):
        self.model = FakeModelServer(reply="好的。")
        self.backend = BackendProcess()

    def tearDown(self):
        self.backend.cleanup()
        self.model.close()

    def write_data_file(self, name, content):
        os.makedirs(self.backend.data, exist_ok=True)
        with open(os.path.join(self.backend.data, name), "w", encoding="utf-8") as f:
            f.write(content)

    def test_wrong_typed_settings_fall_back_to_their_defaults(self):
        stored = {"ai_base_url": self.model.url, "ai_model": 42, "ai_api_key": {"k": 1},
                  "local_mode": "yes", "confirm_timeout": "60", "theme": ["深色"], "auto_start": 1,
                  "font_size": None, "lang": "English"}
        self.write_data_file("settings.json", json.dumps(stored, ensure_ascii=False))
        c = self.backend.start().client()
        try:
            s = c.call("settings.get_all")["settings"]
            expected = {"ai_base_url": self.model.url, "ai_model": "", "ai_api_key": "", "local_mode": True,
                        "confirm_timeout": 60, "theme": "浅色", "auto_start": False, "font_size": "中",
                        "lang": "English", "ai_api_key_set": False}
            for key, value in expected.items():
                self.assertEqual(s[key], value, key)
            chat = c.call("chat.send", {"message": "你好", "history": []})
            self.assertIs(chat["ok"], True, chat)
            self.assertEqual(chat["reply"], "好的。")
            self.assertIs(c.call("ai.chat", {"messages": [{"role": "user", "content": "hi"}]})["ok"], True)
            sent = self.model.requests[-1]
            self.assertNotIn("Authorization", sent["headers"])
            self.assertNotIn("model", sent["body"])
            # Setting a key again replaces the bad value; the other keys stay as the user left them.
            self.assertIs(c.call("settings.set", {"key": "theme", "value": "深色"})["ok"], True)
        finally:
            c.close()
        with open(os.path.join(self.backend.data, "settings.json"), encoding="utf-8") as f:
            on_disk = json.load(f)
        self.assertEqual(on_disk["theme"], "深色")
        self.assertEqual(on_disk["ai_model"], 42)

    def test_non_finite_numbers_in_an_old_data_file_are_dropped_not_the_file(self):
        self.write_data_file("pipelines.json",
                             '[{"id":"p1","name":"旧模板","steps":[],"step_count":0,"score":NaN,"big":1e400}]')
        c = self.backend.start().client()
        try:
            items = c.call("pipeline.list")["items"]
            self.assertEqual([(p["name"], p["score"], p["big"]) for p in items], [("旧模板", None, None)])
            self.assertIs(c.call("pipeline.save_template", {"name": "新模板", "dag": {"steps": []}})["ok"], True)
        finally:
            c.close()
        with open(os.path.join(self.backend.data, "pipelines.json"), encoding="utf-8") as f:
            self.assertEqual([p["name"] for p in strict_json(f.read())], ["旧模板", "新模板"])

    def test_leftover_temporary_files_are_removed_at_start(self):
        old = time.time() - 3600
        bridge_leftover = os.path.join(self.backend.bridge, ".tmp-killed1")
        os.makedirs(self.backend.bridge, exist_ok=True)
        leftovers = [os.path.join(self.backend.data, ".tmp-%s" % n) for n in ("abc123", "x", "y_z")]
        for path in leftovers + [bridge_leftover]:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write('[{"half": ')
            os.utime(path, (old, old))
        keep = os.path.join(self.backend.data, "notes.tmp-keep")
        with open(keep, "w", encoding="utf-8") as f:
            f.write("user file")
        os.utime(keep, (old, old))
        self.backend.start().client().close()
        for path in leftovers + [bridge_leftover]:
            self.assertFalse(os.path.exists(path), path)
        self.assertTrue(os.path.exists(keep))


class HungModelTest(unittest.TestCase):
    """A model endpoint that accepts connections and never answers."""

    MODEL_TIMEOUT = 1.5

    @classmethod
    def setUpClass(cls):
        cls.silent = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        cls.silent.bind(("127.0.0.1", 0))
        cls.silent.listen(128)   # never accepted: the kernel completes the handshake, nobody reads
        url = "http://127.0.0.1:%d/v1" % cls.silent.getsockname()[1]
        cls.backend = BackendProcess(env={"KESTROVA_AI_BASE_URL": url,
                                          "KESTROVA_AI_TIMEOUT": str(cls.MODEL_TIMEOUT)}).start()

    @classmethod
    def tearDownClass(cls):
        cls.backend.cleanup()
        cls.silent.close()

    def test_hung_model_calls_do_not_block_other_requests_and_end_in_time(self):
        chat = self.backend.client()
        other = self.backend.client()
        try:
            calls = [chat.request("ai.chat", {"messages": [{"role": "user", "content": "第%d问" % i}]})
                     for i in range(20)]
            calls += [chat.request("chat.send", {"message": "你好", "history": []}) for _ in range(20)]
            started = time.monotonic()
            for client in (chat, other):
                settings = client.call("settings.get_all", timeout=2)
                self.assertIs(settings["ok"], True)
            self.assertLess(time.monotonic() - started, 2)
            # Every model call ends: refused at once when too many wait, else failed at its deadline.
            answers = [chat.wait(rid, timeout=30) for rid in calls]
            self.assertLess(time.monotonic() - started, 25)
            for answer in answers:
                self.assertIs(answer["ok"], False)
                self.assertIsInstance(answer["error"], str)
            self.assertTrue(any("秒内没有回复" in a["error"] for a in answers), answers[0])
            self.assertTrue(any("模型请求过多" in a["error"] for a in answers), answers[-1])
        finally:
            chat.close()
            other.close()


class SlowHttpClientTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = BackendProcess(env={"KESTROVA_HTTP_DEADLINE": "1"}).start()

    @classmethod
    def tearDownClass(cls):
        cls.backend.cleanup()

    def thread_count(self):
        try:
            with open("/proc/%d/status" % self.backend.proc.pid, encoding="ascii") as f:
                return next(int(l.split()[1]) for l in f if l.startswith("Threads:"))
        except OSError:
            self.skipTest("no /proc on this system")

    def test_half_sent_requests_are_dropped_at_their_deadline(self):
        baseline = self.thread_count()
        slow = []
        try:
            for _ in range(100):
                s = socket.create_connection(("127.0.0.1", self.backend.http_port), timeout=5)
                s.sendall(b"POST /api/run/word_count HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n")
                slow.append(s)
            self.assertLess(self.thread_count(), baseline + 40)
            # Keep trickling header bytes: per-read time-outs alone would never fire.
            closed = set()
            deadline = time.monotonic() + 6
            while len(closed) < len(slow) and time.monotonic() < deadline:
                for i, s in enumerate(slow):
                    if i in closed:
                        continue
                    try:
                        s.sendall(b"X")
                        s.setblocking(False)
                        if s.recv(4096) == b"":
                            closed.add(i)
                    except (BlockingIOError, InterruptedError):
                        pass
                    except OSError:
                        closed.add(i)
                    finally:
                        s.setblocking(True)
                time.sleep(0.2)
            self.assertEqual(len(closed), len(slow))
        finally:
            for s in slow:
                s.close()
        status, _, body = http_request(self.backend.http_port, "GET", "/health")
        self.assertEqual(status, 200)
        self.assertIs(json.loads(body)["ok"], True)


if __name__ == "__main__":
    unittest.main()
