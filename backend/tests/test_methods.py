"""Every method the workbench calls answers with the members its caller reads."""

import unittest

from tests.support import BackendProcess, has_chinese

# (method, params, {member: expected type}) for methods that really work.
WORKING = [
    ("bridge.ready", {}, {"ok": bool, "status": str}),
    ("settings.get_all", {}, {"ok": bool, "settings": dict}),
    ("settings.set", {"key": "theme", "value": "深色"}, {"ok": bool}),
    ("intent.route", {"text": "统计字数"}, {"ok": bool, "intent": str, "confidence": float, "atom_hint": str,
                                          "result": dict}),
    ("app.search", {"query": "x", "limit": 10}, {"ok": bool, "apps": list}),
    ("memory.add", {"target": "memory", "content": "文件: a.txt"}, {"ok": bool}),
    ("memory.clear", {}, {"ok": bool}),
    ("knowledge.add", {"title": "t", "content": "c"}, {"ok": bool}),
    ("knowledge.list", {}, {"ok": bool, "items": list}),
    ("atom.list", {}, {"ok": bool, "items": list}),
    ("tool.list", {}, {"ok": bool, "items": list}),
    ("tool.run", {"name": "word_count", "args": {"text": "a b"}}, {"ok": bool, "result": dict}),
    ("auto_tool.list", {}, {"ok": bool, "items": list}),
    ("auto_tool.last_errors", {}, {"ok": bool, "result": dict}),
    ("skill.list", {}, {"ok": bool, "items": list}),
    ("pipeline.list", {}, {"ok": bool, "items": list}),
    ("app.list_devices", {}, {"ok": bool, "items": list}),
    ("pipeline.save_template", {"name": "p", "dag": {"name": "p", "steps": [{"intent": "a"}]}}, {"ok": bool}),
    ("workflow.list", {}, {"ok": bool, "items": list}),
    ("workflow.record_status", {}, {"recording": bool, "step_count": int}),
]

# Methods this backend cannot carry out: ok false and a Chinese reason, plus the members read.
UNSUPPORTED = [
    ("workflow.record_start", {"name": "Workflow 15_93"}, {}),
    ("workflow.record_stop", {}, {"step_count": int}),
    ("workflow.play", {"workflow_id": "w1"}, {"errors": list, "replayed": int}),
    ("workflow.screenshot", {"path": "/tmp/x.png"}, {}),
    ("workflow.get", {"workflow_id": "missing"}, {}),
    ("workflow.delete", {"workflow_id": "missing"}, {}),
    ("workflow.save", {"workflow_id": "missing", "updates": {"steps": []}}, {}),
    ("workflow.step_update", {"workflow_id": "missing", "step_id": "s", "updates": {"enabled": False}}, {}),
    ("workflow.step_delete", {"workflow_id": "missing", "step_id": "s"}, {}),
    ("auto_tool.generate", {"description": "批量重命名文件", "name": ""}, {"suggestion": str}),
    ("dag.generate", {"description": "压缩图片然后加水印"}, {"reason": str}),
    ("dag.execute", {"dag_id": "d", "variables": {"user_input": ""}}, {}),
    ("pipeline.rerun", {"dag_id": "missing"}, {}),
    ("skill.toggle", {"name": "missing", "enabled": False}, {}),
    ("command.confirm_pending", {"choice": "deny", "pattern_key": "", "session": "default", "reason": "timeout"}, {}),
    ("chat.send", {"message": "你好", "history": []}, {}),
    ("ai.chat", {"messages": [{"role": "user", "content": "hi"}], "tool": "意图路由"}, {}),
]


class MethodsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = BackendProcess().start()
        cls.client = cls.backend.client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.backend.cleanup()

    def check_members(self, response, members):
        for name, typ in members.items():
            self.assertIn(name, response)
            self.assertIsInstance(response[name], typ, name)

    def test_working_methods_answer_with_the_members_callers_read(self):
        for method, params, members in WORKING:
            with self.subTest(method=method):
                r = self.client.call(method, params)
                self.assertEqual(r["jsonrpc"], "2.0")
                self.assertNotIn("error", r)
                if "ok" in members:
                    self.assertIs(r["ok"], True)
                self.check_members(r, members)

    def test_unsupported_methods_fail_honestly_in_chinese(self):
        for method, params, members in UNSUPPORTED:
            with self.subTest(method=method):
                r = self.client.call(method, params)
                self.assertIs(r["ok"], False)
                self.assertTrue(has_chinese(r["error"]), r["error"])
                self.check_members(r, members)

    def test_listing_members(self):
        atoms = self.client.call("atom.list")["items"]
        self.assertGreaterEqual(len(atoms), 5)
        for a in atoms:
            for key in ("atom_id", "name", "description", "category", "html_template"):
                self.assertIsInstance(a[key], str)
        tools = self.client.call("tool.list")["items"]
        for t in tools:
            schema = t["parameters_schema"]
            self.assertEqual(schema["type"], "object")
            self.assertTrue(set(schema["required"]) <= set(schema["properties"]))
        self.assertEqual({t["name"] for t in tools}, {a["atom_id"] for a in atoms})

    def test_settings_start_from_the_preference_defaults(self):
        fresh = BackendProcess().start()
        try:
            c = fresh.client()
            s = c.call("settings.get_all")["settings"]
            c.close()
        finally:
            fresh.cleanup()
        expected = {"auto_start": False, "min_to_tray": True, "hotkey_enabled": True, "local_mode": True,
                    "sound_enabled": True, "notify_enabled": True, "thinking_expanded": False,
                    "security_level": "标准", "font_size": "中", "lang": "简体中文",
                    "model_provider": "DeepSeek", "theme": "浅色"}
        for key, value in expected.items():
            self.assertEqual(s[key], value, key)

    def test_auto_tool_generate_failure_is_listed_in_last_errors(self):
        self.client.call("auto_tool.generate", {"description": "做一个计时器", "name": ""})
        errors = self.client.call("auto_tool.last_errors")["result"]["errors"]
        self.assertTrue(errors)
        self.assertIsInstance(errors[-1]["ts"], float)
        self.assertTrue(errors[-1]["reason"])

    def test_saved_pipeline_template_is_listed(self):
        r = self.client.call("pipeline.save_template",
                             {"name": "压缩加水印", "dag": {"name": "压缩加水印", "steps": [{"intent": "压缩"}, {"intent": "水印"}]}})
        self.assertTrue(r["ok"])
        items = self.client.call("pipeline.list")["items"]
        saved = [p for p in items if p["name"] == "压缩加水印"]
        self.assertEqual(len(saved), 1)
        self.assertEqual(saved[0]["step_count"], 2)
        rerun = self.client.call("pipeline.rerun", {"dag_id": saved[0]["id"]})
        self.assertIs(rerun["ok"], False)

    def test_bad_parameters_get_clear_errors(self):
        cases = [
            ("knowledge.add", {"title": "", "content": ""}),
            ("knowledge.add", {"title": 5, "content": "x"}),
            ("memory.add", {"target": "memory", "content": ""}),
            ("skill.toggle", {"name": "x", "enabled": "yes"}),
            ("pipeline.save_template", {"name": "x", "dag": "not a map"}),
            ("tool.run", {"name": "no_such_tool", "args": {}}),
            ("app.search", {"query": "x", "limit": "ten"}),
            ("ai.chat", {"messages": "hi"}),
        ]
        for method, params in cases:
            with self.subTest(method=method, params=params):
                r = self.client.call(method, params)
                self.assertIs(r["ok"], False)
                self.assertTrue(has_chinese(r["error"]), r["error"])


if __name__ == "__main__":
    unittest.main()
