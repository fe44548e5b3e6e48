"""The settings page's model service: listing the service's models (the connection test) and
keys that never reach a file of the backend."""

import os
import unittest

from tests.support import BackendProcess, FakeModelServer

SECRET = "sk-canary-7f3a9c0123456789PLAIN"


def files_containing(root, needle):
    found = []
    for folder, _dirs, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as f:
                    if needle.encode("utf-8") in f.read():
                        found.append(path)
            except OSError:
                pass
    return found


class ModelSettingsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.model = FakeModelServer()
        cls.backend = BackendProcess().start()
        cls.client = cls.backend.client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.backend.cleanup()
        cls.model.close()

    def setUp(self):
        self.model.status = 200
        self.model.requests.clear()
        c = self.client
        c.call("settings.set", {"key": "local_mode", "value": True})
        c.call("settings.set", {"key": "ai_base_url", "value": self.model.url})

    def test_list_models_answers_the_models_or_the_reason(self):
        c = self.client
        c.call("settings.set", {"key": "ai_api_key", "value": SECRET})
        r = c.call("ai.list_models")
        self.assertIs(r["ok"], True, r)
        self.assertEqual(r["models"], ["fake-model-1", "fake-model-2"])
        self.assertEqual(r["base_url"], self.model.url)
        sent = self.model.requests[-1]
        self.assertEqual(sent["path"], "/v1/models")
        self.assertEqual(sent["headers"]["Authorization"], "Bearer " + SECRET)

        cases = [
            ("rejected key", lambda: setattr(self.model, "status", 401), "API 密钥无效"),
            ("remote address in local mode",
             lambda: c.call("settings.set", {"key": "ai_base_url", "value": "https://api.example.invalid/v1"}),
             "数据不出域"),
            ("nothing listening", lambda: c.call("settings.set", {"key": "ai_base_url",
                                                                 "value": "http://127.0.0.1:9/v1"}),
             "无法连接模型服务"),
            # A key alone would mean the chosen provider's public address.
            ("no address", lambda: [c.call("settings.set", {"key": k, "value": ""})
                                    for k in ("ai_base_url", "ai_api_key")], "未配置模型服务"),
        ]
        for name, arrange, reason in cases:
            with self.subTest(name):
                self.setUp()
                arrange()
                r = c.call("ai.list_models")
                self.assertIs(r["ok"], False)
                self.assertIn(reason, r["error"])
                self.assertNotIn(SECRET, r["error"])
        # The remote address was refused before anything was asked of it.
        self.assertFalse(any("example.invalid" in str(q) for q in self.model.requests))

    def test_keys_stay_out_of_every_file_and_of_get_all(self):
        c = self.client
        for key in ("ai_api_key", "baidu_asr_api_key", "baidu_asr_secret_key"):
            self.assertIs(c.call("settings.set", {"key": key, "value": SECRET + key})["ok"], True)
        # A preference written after them rewrites the settings file.
        c.call("settings.set", {"key": "theme", "value": "深色"})
        shown = c.call("settings.get_all")["settings"]
        self.assertIs(shown["ai_api_key_set"], True)
        self.assertNotIn(SECRET, str(shown))
        self.assertEqual(files_containing(self.backend.root, SECRET), [])
        self.assertNotIn(SECRET, self.backend.log_text())
        # Still the one the model service gets.
        c.call("ai.list_models")
        self.assertEqual(self.model.requests[-1]["headers"]["Authorization"], "Bearer " + SECRET + "ai_api_key")


class LegacySecretTest(unittest.TestCase):
    def test_a_key_an_older_version_wrote_is_used_then_removed_when_replaced(self):
        backend = BackendProcess()
        try:
            os.makedirs(backend.data, exist_ok=True)
            path = os.path.join(backend.data, "settings.json")
            with open(path, "w", encoding="utf-8") as f:
                f.write('{"ai_api_key": "%s", "theme": "深色"}' % SECRET)
            backend.start()
            client = backend.client()
            try:
                self.assertIs(client.call("settings.get_all")["settings"]["ai_api_key_set"], True)
                client.call("settings.set", {"key": "ai_api_key", "value": "sk-new-value-0000000000"})
                self.assertEqual(files_containing(backend.root, SECRET), [])
                self.assertEqual(client.call("settings.get_all")["settings"]["theme"], "深色")
            finally:
                client.close()
        finally:
            backend.cleanup()


if __name__ == "__main__":
    unittest.main()
