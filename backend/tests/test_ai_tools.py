"""ai.chat as the tool screens use it: their own system prompt and user content, text and image
parts passed through to the model, streaming under a request id, and no model configured."""

import base64
import unittest

from tests.support import BackendProcess, FakeModelServer

SECRET = "sk-tools-0123456789SECRET"
DOCUMENT = "机密文档第一段：青梭季度营收为 4711 万元。"
PNG = "data:image/png;base64," + base64.b64encode(b"\x89PNG\r\n\x1a\n" + b"\0" * 64).decode("ascii")
SYSTEM = "你是一个图像理解专家。用户会提供图片并提问，请详细分析图片内容并回答。用中文回答。"


class AiToolsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.model = FakeModelServer(reply="模型的回答", pieces=["第一块", "第二块"])
        cls.backend = BackendProcess(env={"KESTROVA_AI_BASE_URL": cls.model.url,
                                          "KESTROVA_AI_MODEL": "fake-vision",
                                          "KESTROVA_AI_API_KEY": SECRET}).start()
        cls.client = cls.backend.client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.backend.cleanup()
        cls.model.close()

    def setUp(self):
        self.model.requests.clear()

    def test_image_parts_reach_the_model_unchanged(self):
        parts = [{"type": "text", "text": "图里有什么？"}, {"type": "image_url", "image_url": {"url": PNG}}]
        r = self.client.call("ai.chat", {"messages": [{"role": "system", "content": SYSTEM},
                                                      {"role": "user", "content": parts}],
                                         "tool": "AI看图"})
        self.assertIs(r["ok"], True)
        self.assertEqual(r["result"]["text"], "模型的回答")
        sent = self.model.requests[-1]["body"]["messages"]
        self.assertEqual(sent, [{"role": "system", "content": SYSTEM}, {"role": "user", "content": parts}])

    def test_malformed_parts_are_refused_before_the_model(self):
        bad = [[{"type": "image_url", "image_url": {}}],
               [{"type": "image_url", "image_url": {"url": "file:///etc/passwd"}}],
               [{"type": "audio", "data": "x"}],
               ["text"],
               []]
        for content in bad:
            with self.subTest(content=content):
                r = self.client.call("ai.chat", {"messages": [{"role": "user", "content": content}],
                                                 "tool": "AI看图"})
                self.assertIs(r["ok"], False)
        self.assertEqual(self.model.requests, [])

    def test_a_streamed_tool_request_sends_its_parts_under_its_id(self):
        self.client.notifications.clear()
        r = self.client.call("ai.chat", {"messages": [{"role": "user", "content": "翻译这句"}],
                                         "tool": "AI翻译", "stream": True, "request_id": "translate-1"})
        self.assertIs(r["ok"], True)
        self.assertEqual(r["result"]["text"], "第一块第二块")
        parts = [p for m, p in self.client.notifications
                 if m == "ai.stream" and p["request_id"] == "translate-1"]
        self.assertEqual([(p["delta"], p["done"]) for p in parts],
                         [("第一块", False), ("第二块", False), ("", True)])

    def test_document_text_and_key_stay_out_of_the_log(self):
        r = self.client.call("ai.chat", {"messages": [{"role": "system", "content": "你是一个文档总结专家。"},
                                                      {"role": "user", "content": DOCUMENT}],
                                         "tool": "文档总结"})
        self.assertIs(r["ok"], True)
        log = self.backend.log_text()
        self.assertIn("ai.chat", log)
        self.assertNotIn("4711", log)
        self.assertNotIn(SECRET, log)


class NoModelTest(unittest.TestCase):
    def test_without_a_model_service_the_tool_hears_so(self):
        backend = BackendProcess().start()
        self.addCleanup(backend.cleanup)
        client = backend.client()
        self.addCleanup(client.close)
        client.notifications.clear()
        r = client.call("ai.chat", {"messages": [{"role": "user", "content": "你好"}], "tool": "AI写作",
                                    "stream": True, "request_id": "w-1"})
        self.assertIs(r["ok"], False)
        self.assertTrue(r["error"].startswith("未配置模型服务"))
        parts = [p for m, p in client.notifications if m == "ai.stream"]
        self.assertEqual([(p["delta"], p["done"]) for p in parts], [("", True)])


if __name__ == "__main__":
    unittest.main()
