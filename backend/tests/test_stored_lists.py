"""Lists the backend keeps for other components (workflows, skills, devices) are really edited."""

import json
import os
import unittest

from tests.support import BackendProcess

WORKFLOWS = [{"id": "w1", "name": "Workflow 15_93", "updatedAt": 1700000000, "steps": [
    {"id": "s1", "type": "click", "x": 10, "y": 20, "enabled": True},
    {"id": "s2", "type": "input_text", "text": "hello"},
    {"id": "s3", "type": "wait"},
]}]
SKILLS = [{"name": "summarise", "description": "总结长文", "enabled": True}]
DEVICES = [{"device_id": "d1", "name": "手机", "os": "Android 14", "status": "online"}]


class StoredListsTest(unittest.TestCase):
    def setUp(self):
        self.backend = BackendProcess()
        os.makedirs(self.backend.data)
        for name, value in (("workflows.json", WORKFLOWS), ("skills.json", SKILLS), ("devices.json", DEVICES)):
            with open(os.path.join(self.backend.data, name), "w", encoding="utf-8") as f:
                json.dump(value, f, ensure_ascii=False)
        self.client = self.backend.start().client()

    def tearDown(self):
        self.client.close()
        self.backend.cleanup()

    def restart(self):
        self.client.close()
        self.backend.stop()
        self.client = self.backend.start().client()

    def test_workflow_editing_is_persisted(self):
        c = self.client
        self.assertEqual(c.call("workflow.list")["items"],
                         [{"id": "w1", "name": "Workflow 15_93", "step_count": 3, "updatedAt": 1700000000}])
        self.assertTrue(c.call("workflow.step_update",
                               {"workflow_id": "w1", "step_id": "s1", "updates": {"enabled": False}})["ok"])
        self.assertTrue(c.call("workflow.step_delete", {"workflow_id": "w1", "step_id": "s2"})["ok"])
        self.assertIs(c.call("workflow.step_delete", {"workflow_id": "w1", "step_id": "nope"})["ok"], False)
        self.restart()
        wf = self.client.call("workflow.get", {"workflow_id": "w1"})["workflow"]
        self.assertEqual([(s["id"], s.get("enabled")) for s in wf["steps"]], [("s1", False), ("s3", None)])

        reordered = list(reversed(wf["steps"]))
        self.assertTrue(self.client.call("workflow.save", {"workflow_id": "w1", "updates": {"steps": reordered}})["ok"])
        self.assertIs(self.client.call("workflow.save", {"workflow_id": "w1", "updates": {"steps": "x"}})["ok"], False)
        wf = self.client.call("workflow.get", {"workflow_id": "w1"})["workflow"]
        self.assertEqual([s["id"] for s in wf["steps"]], ["s3", "s1"])

        self.assertTrue(self.client.call("workflow.delete", {"workflow_id": "w1"})["ok"])
        self.restart()
        self.assertEqual(self.client.call("workflow.list")["items"], [])

    def test_skill_toggle_and_devices(self):
        self.assertEqual(self.client.call("app.list_devices")["items"], DEVICES)
        r = self.client.call("skill.toggle", {"name": "summarise", "enabled": False})
        self.assertTrue(r["ok"])
        self.restart()
        self.assertEqual(self.client.call("skill.list")["items"][0]["enabled"], False)


if __name__ == "__main__":
    unittest.main()
