"""What the user stores survives a restart; bad input changes nothing."""

import json
import os
import unittest

from tests.support import BACKEND_DIR, BackendProcess, has_chinese


class PersistenceTest(unittest.TestCase):
    def setUp(self):
        self.backend = BackendProcess()

    def tearDown(self):
        self.backend.cleanup()

    def test_settings_knowledge_and_memory_survive_a_restart(self):
        c = self.backend.start().client()
        for key, value in (("theme", "深色"), ("auto_start", True), ("confirm_timeout", 30), ("lang", "English")):
            self.assertTrue(c.call("settings.set", {"key": key, "value": value})["ok"])
        self.assertTrue(c.call("knowledge.add", {"title": "公司产品规格", "content": "重量 1.2 kg"})["ok"])
        self.assertTrue(c.call("memory.add", {"target": "memory", "content": "文件: 报告.docx"})["ok"])
        self.assertTrue(c.call("pipeline.save_template", {"name": "p1", "dag": {"steps": []}})["ok"])
        c.close()
        self.backend.stop()

        c = self.backend.start().client()
        s = c.call("settings.get_all")["settings"]
        self.assertEqual((s["theme"], s["auto_start"], s["confirm_timeout"], s["lang"]), ("深色", True, 30, "English"))
        self.assertEqual(s["min_to_tray"], True)
        items = c.call("knowledge.list")["items"]
        self.assertEqual([(i["title"], i["content"]) for i in items], [("公司产品规格", "重量 1.2 kg")])
        self.assertEqual([m["content"] for m in c.call("memory.list")["items"]], ["文件: 报告.docx"])
        self.assertEqual([p["name"] for p in c.call("pipeline.list")["items"]], ["p1"])

        # Clearing is persisted too.
        self.assertTrue(c.call("memory.clear")["ok"])
        c.close()
        self.backend.stop()
        c = self.backend.start().client()
        self.assertEqual(c.call("knowledge.list")["items"], [])
        self.assertEqual(c.call("memory.list")["items"], [])
        c.close()

        # Files are whole JSON documents, no temporary files left behind.
        for name in os.listdir(self.backend.data):
            self.assertFalse(name.startswith(".tmp"), name)
            if name.endswith(".json"):
                with open(os.path.join(self.backend.data, name), encoding="utf-8") as f:
                    json.load(f)

    def test_rejected_settings_change_nothing(self):
        c = self.backend.start().client()
        cases = [
            ("theme", 3), ("auto_start", "true"), ("confirm_timeout", "60"), ("confirm_timeout", 0),
            ("confirm_timeout", True), ("no_such_key", 1), (None, 1), ("ai_base_url", "ftp://x"),
            ("lang", "x" * 5000),
        ]
        before = c.call("settings.get_all")["settings"]
        for key, value in cases:
            with self.subTest(key=key, value=value):
                r = c.call("settings.set", {"key": key, "value": value})
                self.assertIs(r["ok"], False)
                self.assertTrue(has_chinese(r["error"]))
        r = c.call("settings.set", {"key": "theme"})
        self.assertIs(r["ok"], False)
        self.assertEqual(c.call("settings.get_all")["settings"], before)
        c.close()

    def test_a_corrupt_data_file_is_set_aside_not_destroyed(self):
        os.makedirs(self.backend.data, exist_ok=True)
        path = os.path.join(self.backend.data, "knowledge.json")
        with open(path, "w", encoding="utf-8") as f:
            f.write("{ this is not json")
        c = self.backend.start().client()
        self.assertEqual(c.call("knowledge.list")["items"], [])
        self.assertTrue(c.call("knowledge.add", {"title": "新", "content": "条目"})["ok"])
        c.close()
        with open(path + ".corrupt", encoding="utf-8") as f:
            self.assertEqual(f.read(), "{ this is not json")

    def test_data_lives_in_the_data_folder_not_the_install_folder(self):
        c = self.backend.start().client()
        c.call("knowledge.add", {"title": "a", "content": "b"})
        c.close()
        self.assertTrue(os.path.exists(os.path.join(self.backend.data, "knowledge.json")))
        here = BACKEND_DIR
        self.assertFalse(os.path.exists(os.path.join(here, "knowledge.json")))


if __name__ == "__main__":
    unittest.main()
