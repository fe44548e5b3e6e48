"""Built-in tools through tool.run and through their HTML pages."""

import json
import os
import unittest

from tests.support import BackendProcess, has_chinese, http_request

# (tool, args as the runner sends them: texts, expected subset of the result)
RUNS = [
    ("word_count", {"text": "Hello world，你好世界\n\n第二段"},
     {"words": 2, "cjk_characters": 7, "lines": 3, "paragraphs": 2}),
    ("dedupe_lines", {"text": "a\nb\nA\na \nb", "ignore_case": "true"}, {"text": "a\nb", "removed": 3}),
    ("dedupe_lines", {"text": "a\nb\nA\na \nb", "trim": "false"}, {"text": "a\nb\nA\na ", "removed": 1}),
    ("find_replace", {"text": "1,2,3", "find": ",", "replace": "."}, {"text": "1.2.3", "replacements": 2}),
    ("find_replace", {"text": "a1b22", "find": r"\d+", "replace": "#", "regex": "true"}, {"text": "a#b#"}),
    ("find_replace", {"text": "a.b", "find": ".", "replace": r"\1"}, {"text": r"a\1b"}),
    ("json_format", {"text": '{"b":1,"a":[1,2]}', "indent": "0", "sort_keys": "true"},
     {"text": '{"a":[1,2],"b":1}'}),
    ("base64_codec", {"text": "青梭", "mode": "encode"}, {"text": "6Z2S5qKt"}),
    ("base64_codec", {"text": "6Z2S5qKt", "mode": "decode"}, {"text": "青梭"}),
]

FAILURES = [
    ("word_count", {}),                                   # required text missing
    ("find_replace", {"text": "x", "find": "(", "regex": "true"}),
    ("json_format", {"text": "{not json"}),
    ("json_format", {"text": "{}", "indent": "many"}),
    ("base64_codec", {"text": "@@@", "mode": "decode"}),
    ("dedupe_lines", {"text": "a", "ignore_case": "maybe"}),
    ("dir_stats", {"path": "/"}),                         # outside the allowed folders
    ("dir_stats", {"path": "../../.."}),
    ("translate", {"text": "你好"}),                      # no model configured
]


class ToolsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = BackendProcess().start()
        cls.client = cls.backend.client()
        cls.files = os.path.join(cls.backend.root, "files")
        os.makedirs(os.path.join(cls.files, "docs", "deep"))
        for name, size in (("a.txt", 10), ("b.txt", 20), ("docs/c.md", 300), ("docs/deep/d.bin", 5)):
            with open(os.path.join(cls.files, name), "wb") as f:
                f.write(b"x" * size)
        os.symlink("/", os.path.join(cls.files, "root-link"))

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.backend.cleanup()

    def test_tool_runs(self):
        for name, args, expected in RUNS:
            with self.subTest(tool=name, args=args):
                r = self.client.call("tool.run", {"name": name, "args": args})
                self.assertIs(r["result"]["ok"], True, r)
                for key, value in expected.items():
                    self.assertEqual(r["result"]["result"][key], value, key)

    def test_tool_failures_are_reported_in_the_result_map(self):
        for name, args in FAILURES:
            with self.subTest(tool=name, args=args):
                r = self.client.call("tool.run", {"name": name, "args": args})
                self.assertIs(r["ok"], False)
                self.assertIs(r["result"]["ok"], False)
                self.assertTrue(has_chinese(r["result"]["error"]), r["result"]["error"])

    def test_dir_stats_counts_files_and_does_not_follow_links(self):
        r = self.client.call("tool.run", {"name": "dir_stats", "args": {"path": self.files}})
        out = r["result"]["result"]
        self.assertEqual((out["files"], out["total_bytes"]), (4, 335))
        self.assertEqual(out["largest"][0]["path"], os.path.join(os.path.realpath(self.files), "docs", "c.md"))
        self.assertEqual({e["ext"]: e["count"] for e in out["extensions"]}, {".txt": 2, ".md": 1, ".bin": 1})
        # A link pointing out of the allowed folders is not a way out.
        r = self.client.call("tool.run", {"name": "dir_stats", "args": {"path": os.path.join(self.files, "root-link")}})
        self.assertIs(r["result"]["ok"], False)

    def test_pages_for_every_tool(self):
        tools = self.client.call("tool.list")["items"]
        atoms = self.client.call("atom.list")["items"]
        for prefix, names in (("/builtin/", [a["atom_id"] for a in atoms]), ("/tool/", [t["name"] for t in tools])):
            for name in names:
                with self.subTest(page=prefix + name):
                    status, headers, page = http_request(self.backend.http_port, "GET", prefix + name)
                    self.assertEqual(status, 200)
                    self.assertTrue(headers["Content-Type"].startswith("text/html"))
                    self.assertIn("<form", page)
                    self.assertIn("/api/run/" + name, page)

    def test_unknown_tool_page_is_a_404_that_escapes_the_name(self):
        status, _, page = http_request(self.backend.http_port, "GET", "/builtin/%3Cscript%3Ex")
        self.assertEqual(status, 404)
        self.assertNotIn("<script>x", page)
        status, _, _ = http_request(self.backend.http_port, "GET", "/tool/..%2F..%2Fetc%2Fpasswd")
        self.assertEqual(status, 404)

    def test_page_form_runs_the_tool(self):
        origin = "http://127.0.0.1:%d" % self.backend.http_port
        body = json.dumps({"args": {"text": "x\nx\ny", "ignore_case": False}})
        headers = {"Content-Type": "application/json", "Origin": origin}
        headers.update(self.backend.auth_headers())
        status, _, reply = http_request(self.backend.http_port, "POST", "/api/run/dedupe_lines", body, headers)
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(reply)["result"]["text"], "x\ny")

    def test_page_runs_refuse_requests_from_elsewhere(self):
        port = self.backend.http_port
        body = json.dumps({"args": {"text": "x"}})
        bearer = self.backend.auth_headers()["Authorization"]
        json_type = {"Content-Type": "application/json"}
        # Every case but the missing or wrong token carries the right one, so each fails for
        # its own reason.
        cases = [
            (dict(json_type, Origin="http://evil.example", Authorization=bearer), None, 403),
            ({"Content-Type": "text/plain", "Authorization": bearer}, None, 415),
            ({"Content-Type": "application/x-www-form-urlencoded", "Authorization": bearer}, None, 415),
            (dict(json_type, Authorization=bearer), "evil.example:%d" % port, 421),
            (json_type, None, 401),
            (dict(json_type, Authorization="Bearer " + "0" * 64), None, 401),
            (dict(json_type, Authorization=self.backend.token), None, 401),
            (dict(json_type, Authorization=bearer + "0"), None, 401),
        ]
        for headers, host, expected in cases:
            with self.subTest(headers=sorted(headers), host=host, expected=expected):
                status, _, reply = http_request(port, "POST", "/api/run/word_count", body, headers, host=host)
                self.assertEqual(status, expected)
                self.assertNotIn(self.backend.token, reply)
        status, _, _ = http_request(port, "POST", "/api/run/word_count", body, dict(json_type, Authorization=bearer))
        self.assertEqual(status, 200)
        status, _, _ = http_request(port, "GET", "/builtin/word_count", host="rebind.example:%d" % port)
        self.assertEqual(status, 421)


if __name__ == "__main__":
    unittest.main()
