"""A shell command asked for in chat runs only after command.confirm_request was answered
with "allow"; a denial, or no answer, runs nothing."""

import os
import tempfile
import threading
import time
import unittest

from kestrova_backend import agent_actions
from tests.support import BackendProcess


class RequestedCommandTest(unittest.TestCase):
    def test_which_messages_ask_for_a_command(self):
        cases = [("运行命令：ls -l", "ls -l"), ("执行: df -h", "df -h"), ("$ uname -a", "uname -a"),
                 ("运行：echo 'a b'", "echo 'a b'"), ("你好", None), ("运行命令：", None),
                 ("$uname", None), ("请运行命令：ls", None)]
        for message, command in cases:
            with self.subTest(message=message):
                self.assertEqual(agent_actions.requested_command(message), command)

    def test_an_answer_reaches_only_its_own_waiting_request(self):
        c = agent_actions.Confirmations()
        key = c.open()
        self.assertFalse(c.answer("shell:other", "allow"))
        threading.Timer(0.05, lambda: c.answer(key, "allow")).start()
        self.assertEqual(c.wait(key, 5), "allow")
        # Spent: a second answer finds nothing waiting.
        self.assertFalse(c.answer(key, "deny"))
        self.assertIsNone(c.wait(c.open(), 0.01))


class ConfirmFlowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = BackendProcess().start()
        cls.client = cls.backend.client()
        cls.dir = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.backend.cleanup()
        cls.dir.cleanup()

    def ask(self, marker):
        path = os.path.join(self.dir.name, marker)
        self.client.notifications.clear()
        rid = self.client.request("chat.send", {"message": "运行命令：touch '%s' && echo 已创建" % path,
                                                "stream": True, "request_id": marker})
        for _ in range(100):
            asks = [p for m, p in self.client.notifications if m == "command.confirm_request"]
            if asks:
                return rid, path, asks[0]
            time.sleep(0.05)
        self.fail("no confirmation request")

    def test_allow_runs_the_command_and_replies_with_its_output(self):
        rid, path, ask = self.ask("allowed")
        self.assertIn("touch", ask["command"])
        self.assertTrue(ask["description"])
        self.assertEqual(ask["pattern_keys"], [ask["pattern_key"]])
        # Nothing ran before the answer.
        self.assertFalse(os.path.exists(path))
        answer = self.client.call("command.confirm_pending", {"choice": "allow", "pattern_key": ask["pattern_key"],
                                                              "session": "default", "reason": "user"})
        self.assertIs(answer["ok"], True)
        r = self.client.wait(rid)
        self.assertIs(r["ok"], True)
        self.assertTrue(os.path.exists(path))
        self.assertIn("已创建", r["reply"])
        self.assertIn("退出码 0", r["reply"])
        # The reply streams too, as one part.
        parts = [p for m, p in self.client.notifications if m == "ai.stream"]
        self.assertEqual(parts[0]["delta"], r["reply"])
        self.assertIs(parts[-1]["done"], True)

    def test_deny_runs_nothing_and_a_second_answer_finds_nothing(self):
        rid, path, ask = self.ask("denied")
        key = ask["pattern_key"]
        self.client.call("command.confirm_pending", {"choice": "deny", "pattern_key": key,
                                                     "session": "default", "reason": "timeout"})
        r = self.client.wait(rid)
        self.assertIs(r["ok"], True)
        self.assertIs(r["ran"], False)
        self.assertIn("已取消", r["reply"])
        self.assertFalse(os.path.exists(path))
        again = self.client.call("command.confirm_pending", {"choice": "allow", "pattern_key": key})
        self.assertIs(again["ok"], False)
        self.assertFalse(os.path.exists(path))

    def test_a_bad_choice_is_refused_and_the_request_keeps_waiting(self):
        rid, path, ask = self.ask("kept")
        bad = self.client.call("command.confirm_pending", {"choice": "yes", "pattern_key": ask["pattern_key"]})
        self.assertIs(bad["ok"], False)
        self.client.call("command.confirm_pending", {"choice": "deny", "pattern_key": ask["pattern_key"]})
        self.assertIs(self.client.wait(rid)["ran"], False)
