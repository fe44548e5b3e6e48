"""The workbench's data: the knowledge base and its search, skills, pipelines and devices."""

import json
import os
import shutil
import unittest
import zipfile

from tests.support import BackendProcess, FakeModelServer

DOCX_BODY = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
             '<w:body><w:p><w:r><w:t>季度报告</w:t></w:r></w:p>'
             '<w:p><w:r><w:t>华东区销售额增长 18%</w:t></w:r></w:p></w:body></w:document>')

DAGS = [{"id": "dag_a1", "name": "统计字数", "description": "数一数文字", "created": 1700000000,
         "steps": [{"id": "n1", "tool_id": "word_count", "intent": "统计", "args": {"text": "{{user_input}}"}}]}]


def write_docx(path):
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr("word/document.xml", DOCX_BODY)


class KnowledgeTest(unittest.TestCase):
    def setUp(self):
        self.backend = BackendProcess()
        self.files = os.path.join(self.backend.root, "files")
        self.client = self.backend.start().client()

    def tearDown(self):
        self.client.close()
        self.backend.cleanup()

    def search(self, query, **extra):
        r = self.client.call("knowledge.search", dict({"query": query}, **extra))
        self.assertIs(r["ok"], True, r)
        return r["items"]

    def test_added_text_is_found_by_keywords_best_first(self):
        c = self.client
        self.assertTrue(c.call("knowledge.add", {"title": "报销制度", "content": "差旅报销须在出差结束后 30 天内提交。"})["ok"])
        self.assertTrue(c.call("knowledge.add", {"title": "Wi-Fi", "content": "The office network is KS-Guest, password on the wall."})["ok"])
        self.assertTrue(c.call("knowledge.add", {"title": "食堂", "content": "食堂午餐 11:30 开始，报销不含餐费。"})["ok"])
        hits = self.search("差旅报销期限")
        self.assertEqual(hits[0]["title"], "报销制度")
        self.assertIn("30 天", hits[0]["content"])
        self.assertGreater(hits[0]["score"], 0)
        self.assertEqual([h["title"] for h in self.search("office network")], ["Wi-Fi"])
        self.assertEqual(self.search("完全无关的词语xyz"), [])

    def test_documents_are_read_locally_and_indexed(self):
        with open(os.path.join(self.files, "notes.md"), "w", encoding="utf-8") as f:
            f.write("# 部署\n\n青梭后端监听回环地址，端口写在 bridge 文件夹。\n")
        with open(os.path.join(self.files, "legacy.txt"), "wb") as f:
            f.write("旧系统的备份在每周日凌晨两点。".encode("gb18030"))
        write_docx(os.path.join(self.files, "report.docx"))
        for name in ("notes.md", "legacy.txt", "report.docx"):
            r = self.client.call("knowledge.add", {"path": os.path.join(self.files, name)})
            self.assertIs(r["ok"], True, r)
            self.assertEqual(r["item"]["title"], name)
        self.assertEqual(self.search("回环地址端口")[0]["title"], "notes.md")
        self.assertEqual(self.search("备份时间")[0]["title"], "legacy.txt")
        self.assertEqual(self.search("华东销售额")[0]["title"], "report.docx")
        titles = [e["title"] for e in self.client.call("knowledge.list")["items"]]
        self.assertEqual(titles, ["notes.md", "legacy.txt", "report.docx"])

    def test_documents_that_cannot_be_read_get_a_reason_and_add_nothing(self):
        bad_docx = os.path.join(self.files, "broken.docx")
        with open(bad_docx, "wb") as f:
            f.write(b"not a zip")
        with open(os.path.join(self.files, "empty.txt"), "w") as f:
            f.write("   \n")
        with open(os.path.join(self.files, "x.exe"), "w") as f:
            f.write("MZ")
        cases = [(bad_docx, "Word"), (os.path.join(self.files, "empty.txt"), "没有可读的文字"),
                 (os.path.join(self.files, "x.exe"), "不支持的文件类型"),
                 (os.path.join(self.files, "missing.txt"), "不存在"),
                 ("/etc/hostname", "只能访问")]
        if shutil.which("pdftotext") is None:
            with open(os.path.join(self.files, "a.pdf"), "wb") as f:
                f.write(b"%PDF-1.4\n")
            cases.append((os.path.join(self.files, "a.pdf"), "pdftotext"))
        for path, reason in cases:
            r = self.client.call("knowledge.add", {"path": path})
            self.assertIs(r["ok"], False, path)
            self.assertIn(reason, r["error"], path)
        self.assertEqual(self.client.call("knowledge.list")["items"], [])

    def test_deleted_and_cleared_entries_leave_the_search(self):
        c = self.client
        first = c.call("knowledge.add", {"title": "密码规则", "content": "密码至少十二位，每九十天更换。"})["item"]
        c.call("knowledge.add", {"title": "密码保管", "content": "密码不得写在便签上。"})
        self.assertEqual(len(self.search("密码")), 2)
        self.assertTrue(c.call("knowledge.delete", {"id": first["id"]})["ok"])
        self.assertEqual([h["title"] for h in self.search("密码")], ["密码保管"])
        self.assertTrue(c.call("memory.clear", {"target": "knowledge"})["ok"])
        self.assertEqual(self.search("密码"), [])

    def test_search_survives_a_restart_and_a_damaged_index(self):
        self.client.call("knowledge.add", {"title": "会议室", "content": "三楼会议室可容纳二十人。"})
        self.client.close()
        self.backend.stop()
        with open(os.path.join(self.backend.data, "knowledge.sqlite"), "wb") as f:
            f.write(b"garbage" * 100)
        self.client = self.backend.start().client()
        self.assertEqual(self.search("会议室容纳")[0]["title"], "会议室")

    def test_bad_search_parameters(self):
        for params in ({"query": ""}, {"query": 5}, {"query": "x", "limit": 0}, {"query": "x", "limit": "3"}):
            r = self.client.call("knowledge.search", params)
            self.assertIs(r["ok"], False, params)
            self.assertTrue(r["error"])


class SkillsPipelinesDevicesTest(unittest.TestCase):
    def setUp(self):
        self.model = FakeModelServer(reply="好的。")
        self.backend = BackendProcess(env={"KESTROVA_AI_BASE_URL": self.model.url,
                                           "KESTROVA_AI_MODEL": "fake-model-1"})
        os.makedirs(self.backend.data)
        with open(os.path.join(self.backend.data, "dags.json"), "w", encoding="utf-8") as f:
            json.dump(DAGS, f, ensure_ascii=False)
        self.client = self.backend.start().client()

    def tearDown(self):
        self.client.close()
        self.backend.cleanup()
        self.model.close()

    def restart(self):
        self.client.close()
        self.backend.stop()
        self.client = self.backend.start().client()

    def skills(self):
        return {s["name"]: s for s in self.client.call("skill.list")["items"]}

    def test_built_in_skills_are_listed_and_switch(self):
        listed = self.skills()
        for name in ("翻译", "总结", "代码解释"):
            self.assertIs(listed[name]["enabled"], True)
            self.assertTrue(listed[name]["description"])
        self.assertTrue(self.client.call("skill.toggle", {"name": "总结", "enabled": False})["ok"])
        self.restart()
        self.assertIs(self.skills()["总结"]["enabled"], False)
        self.assertIs(self.client.call("skill.toggle", {"name": "不存在", "enabled": True})["ok"], False)

    def test_an_enabled_skill_gives_the_chat_turn_its_prompt(self):
        self.client.call("chat.send", {"message": "翻译：早上好", "history": []})
        self.assertIn("专业翻译", self.model.requests[-1]["body"]["messages"][0]["content"])
        self.client.call("skill.toggle", {"name": "翻译", "enabled": False})
        self.client.call("chat.send", {"message": "翻译：早上好", "history": []})
        self.assertNotIn("专业翻译", self.model.requests[-1]["body"]["messages"][0]["content"])

    def test_saved_dags_are_listed_and_rerun(self):
        items = self.client.call("pipeline.list")["items"]
        self.assertEqual([(p["id"], p["name"], p["step_count"]) for p in items], [("dag_a1", "统计字数", 1)])
        r = self.client.call("pipeline.rerun", {"dag_id": "dag_a1", "variables": {"user_input": "一二三"}})
        self.assertIs(r["ok"], True, r)
        self.assertEqual(r["node_results"]["n1"]["status"], "success")
        steps = [{"id": "t1", "tool_id": "word_count", "args": {"text": "abc"}}]
        saved = self.client.call("pipeline.save_template", {"name": "模板", "dag": {"name": "模板", "steps": steps}})
        self.assertTrue(saved["ok"])
        self.assertIs(self.client.call("pipeline.rerun", {"dag_id": saved["dag_id"]})["ok"], True)
        self.assertIs(self.client.call("pipeline.rerun", {"dag_id": "nope"})["ok"], False)

    def test_devices_are_empty_with_the_reason(self):
        r = self.client.call("app.list_devices")
        self.assertEqual(r["items"], [])
        self.assertIs(r["available"], False)
        self.assertIn("设备联动不可用", r["reason"])


if __name__ == "__main__":
    unittest.main()
