"""The local speech recogniser: a PocketSphinx child process, started before the recording.

The child loads its model while the user speaks, so the answer comes soon after the speech
ends. It runs under the first interpreter that has the pocketsphinx module: the backend's own,
else the system's (where Debian installs python3-pocketsphinx). Every child is ended and
reaped by close(), on every path.
"""

import json
import logging
import os
import select
import subprocess
import sys
import time

log = logging.getLogger("kestrova.voice")

DECODER_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sphinx_decoder.py")
SYSTEM_PYTHON = "/usr/bin/python3"

# Seconds for a child to say whether it has the engine: an import, nothing more.
READY_TIMEOUT = 10.0
# Seconds for decoding at most 12 s of speech (about one second on a small machine).
DECODE_TIMEOUT = 30.0
# How often a wait looks at the cancel flag.
POLL = 0.25


class EngineError(Exception):
    """The engine failed while working; the message is the user's."""


def model_dir():
    """The PocketSphinx model folder: KESTROVA_POCKETSPHINX_MODEL, else Debian's en-us model."""
    return (os.environ.get("KESTROVA_POCKETSPHINX_MODEL", "").strip()
            or "/usr/share/pocketsphinx/model/en-us")


def interpreters():
    seen, out = set(), []
    for path in (sys.executable, SYSTEM_PYTHON):
        if not path or not os.path.isfile(path):
            continue
        real = os.path.realpath(path)
        if real not in seen:
            seen.add(real)
            out.append(path)
    return out


def _end(proc):
    """Ends a child whatever its state and reaps it."""
    if proc.returncode is None:
        try:
            proc.kill()
        except OSError:
            pass
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            log.error("speech decoder %d did not end after SIGKILL", proc.pid)
    for stream in (proc.stdin, proc.stdout):
        try:
            if stream:
                stream.close()
        except OSError:
            pass


def _first_line(proc, timeout, cancel):
    """The child's first output line, parsed; None if it said nothing usable in time."""
    fd = proc.stdout.fileno()
    deadline = time.monotonic() + timeout
    data = b""
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0 or cancel.is_set():
            return None, b""
        ready, _, _ = select.select([fd], [], [], min(left, POLL))
        if not ready:
            continue
        chunk = os.read(fd, 4096)
        if not chunk:
            break
        data += chunk
    line, _, rest = data.partition(b"\n")
    try:
        msg = json.loads(line.decode("utf-8"))
    except ValueError:
        return None, rest
    return (msg if isinstance(msg, dict) else None), rest


class LocalEngine:
    """One recognition: start() before recording, transcribe() after it, close() always."""

    def __init__(self, cancel):
        self._cancel = cancel
        self._proc = None
        self._early = b""
        self.reasons = []

    def start(self):
        """True when a decoder is ready; otherwise self.reasons says why, for the log."""
        folder = model_dir()
        for python in interpreters():
            try:
                proc = subprocess.Popen([python, DECODER_SCRIPT, folder], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
            except OSError as e:
                self.reasons.append("%s: %s" % (python, e))
                continue
            msg, rest = _first_line(proc, READY_TIMEOUT, self._cancel)
            if msg is not None and msg.get("ready") is True:
                self._proc, self._early = proc, rest
                return True
            _end(proc)
            self.reasons.append(str(msg.get("error")) if msg else "%s: no answer from the decoder" % python)
        return False

    def transcribe(self, pcm):
        """The recognised text ("" when nothing was recognised). Raises EngineError."""
        proc = self._proc
        out = self._pump(proc, pcm, time.monotonic() + DECODE_TIMEOUT)
        try:
            proc.wait(5)   # it closed its output: it is ending (close() makes sure)
        except subprocess.TimeoutExpired:
            pass
        text = (self._early + out).decode("utf-8", "replace").strip().splitlines()
        try:
            answer = json.loads(text[-1]) if text else None
        except ValueError:
            answer = None
        if not isinstance(answer, dict):
            raise EngineError("语音识别引擎意外退出（代码 %s）" % proc.returncode)
        if answer.get("ok") is not True:
            log.warning("speech decoder: %s", answer.get("error"))
            raise EngineError("语音识别引擎出错：%s" % str(answer.get("error", ""))[:200])
        value = answer.get("text")
        return value.strip() if isinstance(value, str) else ""

    def _pump(self, proc, pcm, deadline):
        """Writes the samples and reads the answer until the child closes its output."""
        stdin, stdout = proc.stdin.fileno(), proc.stdout.fileno()
        os.set_blocking(stdin, False)
        view = memoryview(pcm)
        out = b""
        while True:
            if not view and proc.stdin is not None:
                proc.stdin.close()   # end of the samples: the decoder starts
                proc.stdin = None
            if self._cancel.is_set():
                raise EngineError("语音识别已取消：后端正在退出")
            left = deadline - time.monotonic()
            if left <= 0:
                raise EngineError("语音识别引擎在 %d 秒内没有完成，已放弃本次识别" % DECODE_TIMEOUT)
            readable, writable, _ = select.select([stdout], [stdin] if view else [], [], min(left, POLL))
            if writable:
                try:
                    view = view[os.write(stdin, view[:65536]):]
                except BlockingIOError:
                    pass
                except BrokenPipeError:
                    view = view[:0]   # it ended early; its output says why
            if readable:
                chunk = os.read(stdout, 65536)
                if not chunk:
                    return out
                out += chunk

    def close(self):
        if self._proc is not None:
            _end(self._proc)
            self._proc = None
