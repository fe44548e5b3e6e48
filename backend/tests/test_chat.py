"""Chat turns against a fake OpenAI-compatible server, and the endpoint configuration."""

import unittest

from tests.support import BackendProcess, FakeModelServer, has_chinese

SECRET = "sk-test-0123456789abcdefSECRET"


class ChatTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.model = FakeModelServer(reply="这是模型的回答。")
        cls.backend = BackendProcess(env={"KESTROVA_AI_BASE_URL": cls.model.url,
                                          "KESTROVA_AI_MODEL": "fake-model-1",
                                          "KESTROVA_AI_API_KEY": SECRET}).start()
        cls.client = cls.backend.client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.backend.cleanup()
        cls.model.close()

    def setUp(self):
        self.model.requests.clear()
        self.model.status = 200

    def test_chat_send_returns_the_reply_and_emits_thinking_steps(self):
        self.client.notifications.clear()
        self.client.events.clear()
        history = [{"role": "user", "content": "先前的问题"}, {"role": "assistant", "content": "先前的回答"},
                   {"role": "user", "content": "现在的问题"}]
        rid = self.client.request("chat.send", {"message": "现在的问题", "history": history})
        r = self.client.wait(rid)
        self.assertIs(r["ok"], True)
        self.assertEqual(r["reply"], "这是模型的回答。")
        steps = [p for m, p in self.client.notifications if m == "thinking.thinking_step"]
        self.assertGreaterEqual(len(steps), 1)
        self.assertEqual(steps[0]["phase"], "thinking")
        self.assertTrue(steps[0]["agent"] or steps[0]["action"])
        # Steps arrive while the turn runs, i.e. before its response.
        self.assertEqual(self.client.events[0], ("notification", "thinking.thinking_step"))
        self.assertEqual(self.client.events[-1], ("response", rid))

        sent = self.model.requests[-1]
        self.assertEqual(sent["path"], "/v1/chat/completions")
        self.assertEqual(sent["body"]["model"], "fake-model-1")
        self.assertEqual(sent["headers"]["Authorization"], "Bearer " + SECRET)
        messages = sent["body"]["messages"]
        self.assertEqual(messages[0]["role"], "system")
        self.assertEqual([m["content"] for m in messages[1:]], ["先前的问题", "先前的回答", "现在的问题"])

    def test_knowledge_and_memory_reach_the_model(self):
        self.client.call("knowledge.add", {"title": "青梭产品规格", "content": "青梭的内存上限是 512 MB。"})
        self.client.call("memory.add", {"target": "memory", "content": "用户喜欢简短的回答"})
        self.client.call("chat.send", {"message": "青梭产品规格里内存上限是多少？", "history": []})
        system = self.model.requests[-1]["body"]["messages"][0]["content"]
        self.assertIn("512 MB", system)
        self.assertIn("用户喜欢简短的回答", system)

    def test_ai_chat_answers_in_result_text(self):
        r = self.client.call("ai.chat", {"messages": [{"role": "system", "content": "你是路由器"},
                                                      {"role": "user", "content": "压缩图片"}],
                                         "tool": "意图路由"})
        self.assertIs(r["ok"], True)
        self.assertEqual(r["result"]["text"], "这是模型的回答。")
        self.assertEqual(self.model.requests[-1]["body"]["messages"][0]["content"], "你是路由器")

    def test_translate_tool_uses_the_model(self):
        r = self.client.call("tool.run", {"name": "translate", "args": {"text": "你好", "target": "en"}})
        self.assertIs(r["result"]["ok"], True)
        self.assertEqual(r["result"]["result"]["text"], "这是模型的回答。")
        self.assertIn("英文", self.model.requests[-1]["body"]["messages"][0]["content"])

    def test_upstream_error_is_reported_without_the_key(self):
        self.model.status = 401
        r = self.client.call("chat.send", {"message": "你好", "history": []})
        self.assertIs(r["ok"], False)
        self.assertIn("401", r["error"])
        self.assertNotIn(SECRET, r["error"])
        self.assertNotIn(SECRET, self.backend.log_text())


class EndpointConfigTest(unittest.TestCase):
    """Endpoint from settings (no environment), local mode, and the unconfigured case."""

    @classmethod
    def setUpClass(cls):
        cls.model = FakeModelServer(reply="来自设置的端点")
        cls.backend = BackendProcess().start()
        cls.client = cls.backend.client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.backend.cleanup()
        cls.model.close()

    def test_configuration_sequence(self):
        c = self.client
        # 1. Nothing configured: a clear hint on how to configure, no thinking steps.
        c.notifications.clear()
        for method, params in (("chat.send", {"message": "你好", "history": []}),
                               ("ai.chat", {"messages": [{"role": "user", "content": "hi"}]})):
            r = c.call(method, params)
            self.assertIs(r["ok"], False)
            self.assertIn("ai_base_url", r["error"])
            self.assertIn("OpenAI", r["error"])
        self.assertEqual(c.notifications, [])
        # The launcher asks this instead of calling the model while the user types.
        self.assertIs(c.call("ai.status")["configured"], False)

        # 2. A remote endpoint while local mode is on: refused before anything leaves the machine.
        self.assertTrue(c.call("settings.set", {"key": "ai_base_url", "value": "https://api.example.invalid/v1"})["ok"])
        r = c.call("chat.send", {"message": "你好", "history": []})
        self.assertIs(r["ok"], False)
        self.assertIn("本地模式", r["error"])

        # 3. The loopback endpoint, model and key from settings.
        c.call("settings.set", {"key": "ai_base_url", "value": self.model.url})
        c.call("settings.set", {"key": "ai_model", "value": "from-settings"})
        c.call("settings.set", {"key": "ai_api_key", "value": SECRET})
        self.assertIs(c.call("ai.status")["configured"], True)
        r = c.call("chat.send", {"message": "你好", "history": []})
        self.assertEqual(r["reply"], "来自设置的端点")
        self.assertEqual(self.model.requests[-1]["body"]["model"], "from-settings")
        self.assertEqual(self.model.requests[-1]["headers"]["Authorization"], "Bearer " + SECRET)

        # 4. The key is never shown in the clear, and echoing the mask back keeps it.
        masked = c.call("settings.get_all")["settings"]["ai_api_key"]
        self.assertNotIn(SECRET, masked)
        self.assertTrue(masked.endswith(SECRET[-4:]))
        self.assertTrue(c.call("settings.set", {"key": "ai_api_key", "value": masked})["ok"])
        self.assertNotIn(SECRET, str(c.call("settings.set", {"key": "ai_api_key", "value": SECRET})))
        c.call("chat.send", {"message": "你好", "history": []})
        self.assertEqual(self.model.requests[-1]["headers"]["Authorization"], "Bearer " + SECRET)
        self.assertNotIn(SECRET, self.backend.log_text())

        # 5. An unreachable endpoint is an error, not a hang or a crash.
        c.call("settings.set", {"key": "ai_base_url", "value": "http://127.0.0.1:9/v1"})
        r = c.call("chat.send", {"message": "你好", "history": []})
        self.assertIs(r["ok"], False)
        self.assertTrue(has_chinese(r["error"]))


if __name__ == "__main__":
    unittest.main()
