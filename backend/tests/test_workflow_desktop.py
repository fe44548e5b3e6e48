"""Workflows recorded from a real X display and replayed into it (Xvfb, openbox, xdotool, Tk).

The test plays the user with xdotool: it clicks a button in a small Tk window and types a word
while the backend records; then it closes that window, opens a fresh copy elsewhere on the screen,
and has the backend replay the workflow. The fresh window must report the click and the word.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from tests.support import BackendProcess

HERE = os.path.dirname(os.path.abspath(__file__))
WINDOW = os.path.join(HERE, "fixtures", "click_window.py")
SYSTEM_PYTHON = "/usr/bin/python3"


def _python_with(*modules):
    for python in (sys.executable, SYSTEM_PYTHON):
        if os.path.isfile(python) and subprocess.run(
                [python, "-c", "; ".join("import " + m for m in modules)],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30).returncode == 0:
            return python
    return None


MISSING = [name for name in ("Xvfb", "xdotool", "openbox") if not shutil.which(name)]
TK_PYTHON = _python_with("tkinter")
XLIB_PYTHON = _python_with("Xlib.ext.record")


class Display:
    """A private X display with a window manager, gone at the end."""

    def __init__(self):
        self.procs = []
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp"], pass_fds=(write,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        self.procs.append(xvfb)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip():
            raise AssertionError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.procs.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        time.sleep(0.5)

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                              timeout=15, stdout=subprocess.PIPE).stdout.decode()

    def close(self):
        for proc in reversed(self.procs):
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(5)


class TestWindow:
    def __init__(self, display, title, x, y, folder):
        self.report = os.path.join(folder, "report-%d-%d.jsonl" % (x, y))
        self.proc = subprocess.Popen([TK_PYTHON, WINDOW, title, str(x), str(y), self.report],
                                     env=display.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.display = display
        self.wait_for(lambda events: any(e.get("ready") for e in events), "the window to show")
        # Tk sets no _NET_WM_PID; the newest window of the title is this one.
        self.id = display.xdotool("search", "--sync", "--onlyvisible", "--name",
                                  "^%s$" % title).split()[-1]
        time.sleep(0.3)

    def click(self, x, y):
        """A click at (x, y) inside the window, as the user would do it."""
        self.display.xdotool("mousemove", "--window", self.id, "--sync", x, y)
        self.display.xdotool("click", 1)

    def events(self):
        try:
            with open(self.report, encoding="utf-8") as f:
                return [json.loads(line) for line in f if line.strip()]
        except OSError:
            return []

    def wait_for(self, check, what, timeout=15.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if check(self.events()):
                return
            time.sleep(0.1)
        raise AssertionError("timed out waiting for %s; saw %r" % (what, self.events()))

    def clicks(self):
        return max([e["clicks"] for e in self.events() if "clicks" in e] or [0])

    def text(self):
        texts = [e["text"] for e in self.events() if "text" in e]
        return texts[-1] if texts else ""

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(5)


@unittest.skipIf(MISSING or not TK_PYTHON or not XLIB_PYTHON,
                 "needs Xvfb, xdotool, openbox, python3-tk and python3-xlib (scripts/deps.sh)")
class WorkflowOnTheDesktop(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kestrova-workflow-test-")
        self.display = Display()
        self.backend = BackendProcess(env={"DISPLAY": self.display.name})
        self.backend.start()
        self.client = self.backend.client()
        self.windows = []

    def tearDown(self):
        self.client.close()
        self.backend.stop()
        self.backend.cleanup()
        for w in self.windows:
            w.close()
        self.display.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def window(self, title, x, y):
        w = TestWindow(self.display, title, x, y, self.folder)
        self.windows.append(w)
        return w

    def record(self, title, actions):
        """Records `actions(window)` done on a fresh window titled `title`; the workflow's id."""
        w = self.window(title, 100, 100)
        started = self.client.call("workflow.record_start", {"name": "Workflow 1218_1"})
        self.assertTrue(started.get("ok"), started)
        time.sleep(0.3)
        actions(w)
        time.sleep(0.5)
        status = self.client.call("workflow.record_status")
        self.assertTrue(status["recording"], status)
        self.assertGreaterEqual(status["step_count"], 1, status)
        stopped = self.client.call("workflow.record_stop")
        self.assertTrue(stopped.get("ok"), stopped)
        w.close()
        self.windows.remove(w)
        return stopped

    def click_and_type(self, w):
        w.click(80, 40)    # the button
        w.wait_for(lambda e: any(x.get("clicks") == 1 for x in e), "the recorded click")
        w.click(150, 105)  # the entry
        time.sleep(0.3)
        self.display.xdotool("type", "--delay", 60, "hello")
        w.wait_for(lambda e: any(x.get("text") == "hello" for x in e), "the recorded word")

    def test_records_a_click_and_a_word_and_replays_them_into_a_fresh_window(self):
        stopped = self.record("Kestrova test form", self.click_and_type)
        wid = stopped["workflow_id"]
        self.assertEqual(stopped["step_count"], 3, stopped)
        wf = self.client.call("workflow.get", {"workflow_id": wid})["workflow"]
        types = [s["type"] for s in wf["steps"]]
        self.assertEqual(types, ["click", "click", "input_text"], wf["steps"])
        self.assertEqual(wf["steps"][2]["text"], "hello")
        self.assertEqual(wf["steps"][0]["windowTitle"], "Kestrova test form")
        self.assertAlmostEqual(wf["steps"][0]["relX"], 80 / 320, delta=0.02)
        self.assertEqual((wf["steps"][0]["screenWidth"], wf["steps"][0]["screenHeight"]), (1024, 768))
        # Every step has the screenshot taken before it, readable through the backend.
        for step in wf["steps"]:
            shot = self.client.call("workflow.screenshot", {"path": step["screenshotBefore"]})
            self.assertTrue(shot.get("ok"), shot)
            self.assertTrue(shot["image_base64"].startswith("iVBORw0KGgo"))   # PNG
        # No other file can be read as a screenshot.
        refused = self.client.call("workflow.screenshot", {"path": "/etc/passwd"})
        self.assertIs(refused["ok"], False)

        fresh = self.window("Kestrova test form", 500, 380)
        played = self.client.call("workflow.play", {"workflow_id": wid}, timeout=60)
        self.assertEqual((played["ok"], played["replayed"], played["errors"]), (True, 3, []), played)
        fresh.wait_for(lambda e: any(x.get("clicks") == 1 for x in e), "the replayed click")
        fresh.wait_for(lambda e: any(x.get("text") == "hello" for x in e), "the replayed word")

        # What the editor changes is what replays: without the button's click, only the word.
        steps = wf["steps"]
        self.assertTrue(self.client.call("workflow.step_update", {
            "workflow_id": wid, "step_id": steps[0]["id"], "updates": {"enabled": False}})["ok"])
        again = self.window("Kestrova test form", 300, 200)
        played = self.client.call("workflow.play", {"workflow_id": wid}, timeout=60)
        self.assertEqual(played["replayed"], 2, played)
        again.wait_for(lambda e: any(x.get("text") == "hello" for x in e), "the word again")
        self.assertEqual(again.clicks(), 0)

    def test_password_entry_keeps_only_the_key_count_and_replay_says_so(self):
        def type_secret(w):
            w.click(150, 105)
            time.sleep(0.3)
            self.display.xdotool("type", "--delay", 60, "s3cret")
            w.wait_for(lambda e: any(x.get("text") == "s3cret" for x in e), "the typed secret")
        stopped = self.record("Password required", type_secret)
        wf = self.client.call("workflow.get", {"workflow_id": stopped["workflow_id"]})["workflow"]
        typed = [s for s in wf["steps"] if s["type"] == "input_text"]
        self.assertEqual(len(typed), 1, wf["steps"])
        self.assertEqual(typed[0]["text"], "")
        self.assertTrue(typed[0]["masked"])
        self.assertEqual(typed[0]["keyCount"], 6)
        with open(os.path.join(self.backend.data, "workflows.json"), encoding="utf-8") as f:
            self.assertNotIn("s3cret", f.read())
        self.assertNotIn("s3cret", self.backend.log_text())
        self.window("Password required", 200, 200)
        played = self.client.call("workflow.play", {"workflow_id": stopped["workflow_id"]}, timeout=60)
        self.assertTrue(played["ok"])
        self.assertEqual(len(played["errors"]), 1, played)
        self.assertIn("密码", played["errors"][0])

    def test_ctrl_alt_q_ends_the_recording_and_saves_it(self):
        w = self.window("Kestrova test form", 100, 100)
        self.assertTrue(self.client.call("workflow.record_start", {"name": "hotkey"})["ok"])
        time.sleep(0.3)
        w.click(80, 40)
        w.wait_for(lambda e: any(x.get("clicks") == 1 for x in e), "the click")
        self.display.xdotool("key", "ctrl+alt+q")
        deadline = time.monotonic() + 10
        status = {}
        while time.monotonic() < deadline:
            status = self.client.call("workflow.record_status")
            if not status["recording"]:
                break
            time.sleep(0.2)
        self.assertFalse(status["recording"], status)
        self.assertEqual(status["step_count"], 1, status)
        self.assertTrue(status["stopped_by_hotkey"])
        items = self.client.call("workflow.list")["items"]
        self.assertEqual([(i["id"], i["step_count"]) for i in items], [(status["workflow_id"], 1)])
        self.assertIs(self.client.call("workflow.record_stop")["ok"], False)

    def test_replay_stops_when_the_window_never_comes(self):
        stopped = self.record("Kestrova test form", lambda w: (
            w.click(80, 40), w.wait_for(lambda e: any(x.get("clicks") == 1 for x in e), "the click")))
        started = time.monotonic()
        played = self.client.call("workflow.play", {"workflow_id": stopped["workflow_id"]}, timeout=60)
        self.assertTrue(played["ok"])
        self.assertEqual(played["replayed"], 0)
        self.assertIn("未找到窗口「Kestrova test form」", played["errors"][0])
        self.assertLess(time.monotonic() - started, 20)


if __name__ == "__main__":
    unittest.main()
