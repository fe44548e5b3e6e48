"""Generated tools and pipelines, with scripts/fake_model_server.py as the model."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

from tests.support import BackendProcess, has_chinese, http_request, wait_for_file

SCRIPTS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "scripts")
# The build's copy of the backend has no scripts folder beside it: the sources' one serves.
FAKE_MODEL = os.environ.get("KESTROVA_FAKE_MODEL_SERVER") or os.path.join(SCRIPTS, "fake_model_server.py")


def wait_notification(client, method, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with client._lock:
            for name, params in client.notifications:
                if name == method:
                    return params
            client._lock.wait(0.1)
    raise AssertionError("no %s notification" % method)


class WithoutModelTest(unittest.TestCase):
    """No model configured: nothing is generated and nothing pretends to be."""

    @classmethod
    def setUpClass(cls):
        cls.backend = BackendProcess().start()
        cls.client = cls.backend.client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.backend.cleanup()

    def test_every_generation_answers_a_reason(self):
        for method, params, member in [
                ("auto_tool.generate", {"description": "帮我生成一个批量重命名文件的工具", "name": ""}, "error"),
                ("dag.generate", {"description": "压缩图片然后加水印"}, "reason"),
                ("dag.execute", {"dag_id": "dag_missing", "variables": {"user_input": ""}}, "error")]:
            r = self.client.call(method, params)
            self.assertIs(r["ok"], False, method)
            self.assertTrue(has_chinese(r[member]), (method, r))
        self.assertEqual(self.client.call("auto_tool.list")["items"], [])


@unittest.skipUnless(os.path.exists(FAKE_MODEL), "scripts/fake_model_server.py is not beside the backend")
class WithModelTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="kestrova-fake-model-")
        port_file = os.path.join(cls.tmp, "port")
        cls.model = subprocess.Popen([sys.executable, FAKE_MODEL, port_file],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port = int(wait_for_file(port_file))
        cls.backend = BackendProcess(env={"KESTROVA_AI_BASE_URL": "http://127.0.0.1:%d/v1" % port}).start()
        cls.client = cls.backend.client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.backend.cleanup()
        cls.model.terminate()
        cls.model.wait(5)

    def test_a_short_description_gets_questions_first(self):
        r = self.client.call("auto_tool.generate", {"description": "改名", "name": ""})
        self.assertIs(r["ok"], False)
        self.assertEqual(r["status"], "need_clarify")
        self.assertEqual(r["clarify_round"], 1)
        self.assertTrue(all(has_chinese(q["q"]) for q in r["questions"]))
        answered = self.client.call("auto_tool.generate", {
            "description": "改名", "name": "", "clarify_round": 1,
            "clarify": {q["q"]: "桌面上的照片，按拍摄日期改名" for q in r["questions"]}})
        self.assertIs(answered["ok"], True)
        self.assertEqual(answered["status"], "accepted")

    def test_a_generated_tool_is_saved_listed_announced_and_served(self):
        r = self.client.call("auto_tool.generate", {"description": "帮我生成一个批量重命名文件的工具", "name": ""})
        self.assertIs(r["ok"], True, r)
        name = r["name"]
        params = wait_notification(self.client, "auto_tool.generated")
        self.assertIs(params["ok"], True, params)
        self.assertEqual(params["name"], name)
        path = params["html_path"]
        self.assertTrue(path.startswith(self.backend.data), path)
        with open(path, encoding="utf-8") as f:
            self.assertIn("批量重命名", f.read())
        listed = [t["name"] for t in self.client.call("auto_tool.list")["items"]]
        self.assertIn(name, listed)
        status, headers, body = http_request(self.backend.http_port, "GET", "/tool/" + name)
        self.assertEqual(status, 200)
        self.assertIn("批量重命名", body)
        csp = headers["Content-Security-Policy"]
        self.assertIn("default-src 'none'", csp)
        self.assertIn("connect-src 'self'", csp)
        # A name that is not a generated tool's is not read from the disk.
        status, _, _ = http_request(self.backend.http_port, "GET", "/tool/..%2Fsettings")
        self.assertEqual(status, 404)

    def test_a_planned_pipeline_runs_step_by_step(self):
        r = self.client.call("dag.generate", {"description": "把一句话编码后统计字数"})
        self.assertIs(r["ok"], True, r)
        self.assertEqual([s["tool_id"] for s in r["steps"]], ["base64_codec", "word_count"])
        run = self.client.call("dag.execute", {"dag_id": r["dag_id"], "variables": {"user_input": ""}})
        self.assertIs(run["ok"], True, run)
        self.assertEqual(run["node_results"]["n1"]["status"], "success")
        self.assertEqual(run["node_results"]["n2"]["status"], "success")
        self.assertIn("characters", run["node_results"]["n2"]["output"])


if __name__ == "__main__":
    unittest.main()
