"""Intent routing: confident only when the request really names a tool."""

import unittest

from tests.support import BackendProcess, http_request

CONFIDENT = 0.7

# (text, expected atom_hint or None for "no tool")
CASES = [
    ("把这段话翻译成英文", "translate"),
    ("translate this paragraph into French", "translate"),
    ("帮我统计一下这段文字的字数", "word_count"),
    ("把这些行去重", "dedupe_lines"),
    ("把文中的逗号替换成句号", "find_replace"),
    ("JSON 格式化", "json_format"),
    ("统计文件夹大小", "dir_stats"),
    ("今天天气怎么样", None),
    ("你好", None),
    ("翻译是什么意思？", None),
    ("", None),
    ("写一首关于秋天的诗", None),
]


class IntentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = BackendProcess().start()
        cls.client = cls.backend.client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.backend.cleanup()

    def test_routing_table(self):
        atom_ids = {a["atom_id"] for a in self.client.call("atom.list")["items"]}
        for text, expected in CASES:
            with self.subTest(text=text):
                r = self.client.call("intent.route", {"text": text})
                self.assertEqual(r["result"]["atom_hint"], r["atom_hint"])
                if expected is None:
                    self.assertLess(r["confidence"], CONFIDENT)
                else:
                    self.assertGreaterEqual(r["confidence"], CONFIDENT)
                    self.assertEqual(r["atom_hint"], expected)
                    self.assertIn(r["atom_hint"], atom_ids)
                    self.assertTrue(r["intent"])

    def test_weather_names_no_tool_at_all(self):
        r = self.client.call("intent.route", {"text": "今天天气怎么样"})
        self.assertEqual((r["intent"], r["atom_hint"], r["confidence"]), ("", "", 0.0))

    def test_routed_tool_has_a_page(self):
        hint = self.client.call("intent.route", {"text": "把这段话翻译成英文"})["atom_hint"]
        status, _, page = http_request(self.backend.http_port, "GET", "/builtin/" + hint)
        self.assertEqual(status, 200)
        self.assertIn("<form", page)


if __name__ == "__main__":
    unittest.main()
