"""workflow.record_start / record_status / record_stop: one recording at a time, in a child process.

The recorder (desktop_recorder.py) runs under the first interpreter that has python3-xlib and
streams the steps as it goes; a reader thread keeps the latest list. A recording ends from the
UI (record_stop closes the child's input), from Ctrl+Alt+Q (the child ends by itself) or with the
backend; either way what was recorded is saved as a workflow, and record_status tells the caller
that it ended and which workflow it became.
"""

import json
import logging
import os
import shutil
import subprocess
import sys
import threading
import time
import uuid

log = logging.getLogger("kestrova.workflow")

RECORDER_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "desktop_recorder.py")
SYSTEM_PYTHON = "/usr/bin/python3"
READY_TIMEOUT = 10.0
STOP_TIMEOUT = 5.0

NO_DISPLAY = "录制工作流需要 X11 桌面：未设置 DISPLAY。"
NO_XLIB = "无法录制工作流：请安装 python3-xlib（X 输入录制）。"
BUSY = "已有一个录制正在进行。"
NOT_RECORDING = "当前没有正在进行的录制。"
CRASHED = "录制程序意外退出，已保存此前录下的步骤。"


class RecorderError(Exception):
    """The recording cannot start; the message is the user's."""


def _interpreters():
    seen = []
    for path in (sys.executable, SYSTEM_PYTHON):
        if path and os.path.isfile(path) and path not in seen:
            seen.append(path)
    return seen


class Recording:
    """One running recorder child and what it has reported."""

    def __init__(self, workflow_id, name, shots_dir, on_end):
        self.workflow_id = workflow_id
        self.name = name
        self.shots_dir = shots_dir
        self.started = time.time()
        self._on_end = on_end
        self._lock = threading.Lock()
        self._steps = []
        self._open = False
        self._ended = threading.Event()
        self.hotkey = False
        self.crashed = False
        self._proc = None

    def start(self):
        reasons = []
        for python in _interpreters():
            proc = subprocess.Popen([python, RECORDER_SCRIPT, self.shots_dir],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            first = _read_line(proc, READY_TIMEOUT)
            if first and first.get("ready") is True:
                self._proc = proc
                threading.Thread(target=self._read, name="workflow-recorder", daemon=True).start()
                return
            reasons.append((first or {}).get("error") or "no answer")
            _end_process(proc)
        log.info("no recorder could start: %s", "; ".join(reasons))
        if any("DISPLAY" in r for r in reasons):
            raise RecorderError(NO_DISPLAY)
        if all("Xlib" in r for r in reasons):
            raise RecorderError(NO_XLIB)
        raise RecorderError("无法录制工作流：" + (reasons[-1] if reasons else "未知原因"))

    def _read(self):
        done = False
        try:
            for raw in self._proc.stdout:
                try:
                    msg = json.loads(raw.decode("utf-8", "replace"))
                except ValueError:
                    continue
                if not isinstance(msg, dict):
                    continue
                with self._lock:
                    if isinstance(msg.get("steps"), list):
                        self._steps = [s for s in msg["steps"] if isinstance(s, dict)]
                    self._open = bool(msg.get("open"))
                    if msg.get("done"):
                        done = True
                        self._open = False
                        self.hotkey = bool(msg.get("hotkey"))
        finally:
            with self._lock:
                self.crashed = not done
            _end_process(self._proc)
            self._ended.set()
            self._on_end(self)

    def step_count(self):
        with self._lock:
            return len(self._steps) + (1 if self._open else 0)

    def steps(self):
        with self._lock:
            return [dict(s) for s in self._steps]

    def ended(self):
        return self._ended.is_set()

    def stop(self):
        """Asks the recorder to finish and waits for its last report."""
        try:
            self._proc.stdin.close()
        except (OSError, ValueError):
            pass
        if not self._ended.wait(STOP_TIMEOUT):
            _end_process(self._proc)
            self._ended.wait(STOP_TIMEOUT)


def _read_line(proc, timeout):
    """The child's first JSON line within `timeout`, or None."""
    box = {}

    def read():
        try:
            box["line"] = proc.stdout.readline()
        except (OSError, ValueError):
            pass
    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    reader.join(timeout)
    line = box.get("line")
    if not line:
        return None
    try:
        msg = json.loads(line.decode("utf-8", "replace"))
    except ValueError:
        return None
    return msg if isinstance(msg, dict) else None


def _end_process(proc):
    if proc is None or proc.poll() is not None:
        if proc is not None:
            proc.wait()
        return
    try:
        proc.terminate()
        proc.wait(2.0)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(2.0)
    except OSError:
        pass


class Recorder:
    """The backend's one recording slot, and what the last recording became."""

    def __init__(self, shots_root, save):
        self._shots_root = shots_root
        self._save = save           # save(workflow dict) stores a finished recording
        self._lock = threading.Lock()
        self._current = None
        self._last = None           # {"workflow_id", "step_count", "hotkey"} of the last end

    def start(self, name):
        with self._lock:
            if self._current is not None and not self._current.ended():
                raise RecorderError(BUSY)
            if not os.environ.get("DISPLAY"):
                raise RecorderError(NO_DISPLAY)
            wid = "wf_" + uuid.uuid4().hex[:12]
            shots = os.path.join(self._shots_root, wid)
            rec = Recording(wid, name, shots, self._finished)
            rec.start()
            self._current = rec
            self._last = None
            return rec

    def _finished(self, rec):
        """The recorder ended (any way): what it recorded becomes a workflow, once."""
        with self._lock:
            if getattr(rec, "_saved", False):
                return
            rec._saved = True
            steps = rec.steps()
            workflow = {"id": rec.workflow_id, "name": rec.name, "steps": steps,
                        "createdAt": rec.started, "updatedAt": time.time()}
            try:
                self._save(workflow)
            except Exception as e:  # a full disk must not leave the slot taken
                log.warning("could not save recording %s: %s", rec.workflow_id, e)
            self._last = {"workflow_id": rec.workflow_id, "step_count": len(steps),
                          "hotkey": rec.hotkey, "crashed": rec.crashed}
            if self._current is rec:
                self._current = None

    def status(self):
        with self._lock:
            rec = self._current
            last = dict(self._last) if self._last else None
        if rec is not None and not rec.ended():
            return {"ok": True, "recording": True, "step_count": rec.step_count(),
                    "workflow_id": rec.workflow_id}
        out = {"ok": True, "recording": False, "step_count": 0}
        if last:
            out.update({"step_count": last["step_count"], "workflow_id": last["workflow_id"],
                        "stopped_by_hotkey": last["hotkey"]})
        return out

    def stop(self):
        with self._lock:
            rec = self._current
        if rec is None:
            return None
        rec.stop()
        self._finished(rec)
        with self._lock:
            last = dict(self._last)
        return last

    def close(self):
        with self._lock:
            rec = self._current
        if rec is not None:
            rec.stop()

    def remove_shots(self, workflow_id):
        folder = os.path.join(self._shots_root, workflow_id)
        if os.path.isdir(folder) and os.path.dirname(os.path.realpath(folder)) == \
                os.path.realpath(self._shots_root):
            shutil.rmtree(folder, ignore_errors=True)
