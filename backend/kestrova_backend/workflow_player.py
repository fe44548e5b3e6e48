"""workflow.play: replays a workflow's enabled steps, in their order, with xdotool.

A step recorded in a named window waits up to WINDOW_WAIT seconds for a visible window of that
title and acts relative to it (so a window opened elsewhere is still hit where the user clicked);
when none comes the replay stops there, rather than clicking into whatever is under the pointer.
Typed text goes to that window, brought forward when another one is active. A password entry
was never recorded, so its step stops the replay with a reason for the user. Every xdotool call
has its own time-out and gets its values as separate arguments, never through a shell.
"""

import logging
import os
import shutil
import subprocess
import threading
import time

log = logging.getLogger("kestrova.workflow")

WINDOW_WAIT = 10.0
POLL = 0.2
CALL_TIMEOUT = 10.0
TYPE_TIMEOUT = 60.0
STEP_GAP = 0.25
MAX_WAIT_STEP = 60.0

NO_XDOTOOL = "无法回放工作流：请安装 xdotool。"
NO_DISPLAY = "回放工作流需要 X11 桌面：未设置 DISPLAY。"
BUSY = "正在回放另一个工作流。"

LABELS = {"click": "点击", "double_click": "双击", "right_click": "右键", "input_text": "输入文本",
          "key_press": "按键", "scroll": "滚动", "drag": "拖拽", "wait": "等待"}

_ERE_SPECIAL = set(".[]()*+?{}|^$\\")


class StepFailed(Exception):
    pass


def ere_exact(text):
    """A POSIX extended regular expression (xdotool's) matching exactly `text`."""
    return "^" + "".join("\\" + c if c in _ERE_SPECIAL else c for c in text) + "$"


class Player:
    def __init__(self, xdotool=None, sleep=time.sleep):
        self._xdotool = xdotool
        self._sleep = sleep
        self._lock = threading.Lock()

    def _tool(self):
        return self._xdotool or shutil.which("xdotool")

    def _run(self, args, timeout=CALL_TIMEOUT):
        try:
            done = subprocess.run([self._tool()] + [str(a) for a in args], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise StepFailed("xdotool 超时")
        except OSError as e:
            raise StepFailed("无法运行 xdotool：%s" % e)
        return done

    def _check(self, args, timeout=CALL_TIMEOUT):
        done = self._run(args, timeout)
        if done.returncode != 0:
            reason = done.stderr.decode("utf-8", "replace").strip().splitlines()
            raise StepFailed("xdotool 失败：%s" % (reason[-1] if reason else done.returncode))
        return done.stdout.decode("utf-8", "replace")

    def find_window(self, title, wait=WINDOW_WAIT):
        """The newest visible window titled exactly `title`, waiting for it; None if none came."""
        deadline = time.monotonic() + wait
        pattern = ere_exact(title)
        while True:
            done = self._run(["search", "--onlyvisible", "--name", pattern])
            ids = [line.strip() for line in done.stdout.decode().splitlines() if line.strip().isdigit()]
            if ids:
                return ids[-1]
            if time.monotonic() >= deadline:
                return None
            self._sleep(POLL)

    def _size(self, wid):
        out = self._check(["getwindowgeometry", "--shell", wid])
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values.get("WIDTH", "0")), int(values.get("HEIGHT", "0"))

    def _point_to(self, step, wid):
        if wid is not None:
            w, h = self._size(wid)
            x = int(round(_num(step.get("relX")) * w))
            y = int(round(_num(step.get("relY")) * h))
            self._check(["mousemove", "--window", wid, "--sync", x, y])
        else:
            self._check(["mousemove", "--sync", int(_num(step.get("x"))), int(_num(step.get("y")))])

    def _focus(self, wid):
        if wid is None:
            return
        active = self._run(["getactivewindow"]).stdout.decode().strip()
        if active != wid:
            self._check(["windowactivate", "--sync", wid])

    def _window_for(self, step):
        title = step.get("windowTitle")
        if not isinstance(title, str) or not title:
            return None
        wid = self.find_window(title)
        if wid is None:
            raise StepFailed("未找到窗口「%s」" % title)
        return wid

    def play_step(self, step):
        kind = step.get("type") or "click"
        if kind == "wait":
            self._sleep(max(0.0, min(MAX_WAIT_STEP, _num(step.get("seconds"), 1.0))))
            return
        if kind == "input_text" and step.get("masked"):
            raise StepFailed("密码输入未被录制（共 %d 个按键），请手动输入" % int(_num(step.get("keyCount"))))
        wid = self._window_for(step)
        if kind in ("click", "double_click", "right_click"):
            self._point_to(step, wid)
            button = 3 if kind == "right_click" else int(_num(step.get("button"), 1)) or 1
            repeat = ["--repeat", 2, "--delay", 80] if kind == "double_click" else []
            self._check(["click"] + repeat + [button])
        elif kind == "drag":
            self._point_to(step, wid)
            self._check(["mousedown", 1])
            self._check(["mousemove", "--sync", int(_num(step.get("toX"))), int(_num(step.get("toY")))])
            self._check(["mouseup", 1])
        elif kind == "scroll":
            self._point_to(step, wid)
            delta = int(_num(step.get("scrollDelta")))
            if delta:
                self._check(["click", "--repeat", min(abs(delta), 100), "--delay", 30, 4 if delta > 0 else 5])
        elif kind == "input_text":
            text = step.get("text")
            if isinstance(text, str) and text:
                self._focus(wid)
                self._check(["type", "--delay", 40, "--", text], timeout=TYPE_TIMEOUT)
        elif kind == "key_press":
            key = step.get("key")
            if not isinstance(key, str) or not key:
                raise StepFailed("按键为空")
            self._focus(wid)
            self._check(["key", "--", key])
        else:
            raise StepFailed("不支持的步骤类型：%s" % kind)

    def play(self, workflow):
        if not os.environ.get("DISPLAY"):
            return {"ok": False, "error": NO_DISPLAY, "replayed": 0, "errors": []}
        if not self._tool():
            return {"ok": False, "error": NO_XDOTOOL, "replayed": 0, "errors": []}
        if not self._lock.acquire(blocking=False):
            return {"ok": False, "error": BUSY, "replayed": 0, "errors": []}
        try:
            replayed, errors = 0, []
            steps = workflow.get("steps") if isinstance(workflow.get("steps"), list) else []
            for index, step in enumerate(steps, 1):
                if not isinstance(step, dict) or step.get("enabled") is False:
                    continue
                self._sleep(max(STEP_GAP, min(3.0, _num(step.get("delay")))))
                try:
                    self.play_step(step)
                    replayed += 1
                except StepFailed as e:
                    label = LABELS.get(step.get("type") or "click", step.get("type"))
                    errors.append("第 %d 步（%s）：%s" % (index, label, e))
                    log.info("replay of %s stopped at step %d: %s", workflow.get("id"), index, e)
                    break
            return {"ok": True, "replayed": replayed, "errors": errors}
        finally:
            self._lock.release()


def _num(value, fallback=0.0):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return fallback
    if value != value or value in (float("inf"), float("-inf")):
        return fallback
    return float(value)
