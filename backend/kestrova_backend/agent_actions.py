"""What the chat agent does on the user's machine besides talking: it runs a shell command
the user asked for, and only after the user allowed it.

The agent asks with a `command.confirm_request` notification ({"command", "description",
"pattern_key", "pattern_keys"}) and waits until `command.confirm_pending` answers that
pattern_key with "allow" or "deny", or until its own wait ends (then nothing runs).
"""

import os
import re
import signal
import subprocess
import threading
import uuid

# "运行命令：ls -l", "执行：df -h", "$ uname -a".
_RUN = re.compile(r"^\s*(?:(?:运行|执行)(?:命令)?\s*[:：]|\$\s)\s*(?P<command>\S.*)$", re.S)

# Longer than the longest time-out a client gives the user (120 s) before it denies.
CONFIRM_WAIT = 150.0
RUN_TIMEOUT = 30.0
MAX_OUTPUT = 16000
MAX_COMMAND = 4096
DESCRIPTION = "青梭要在你的电脑上运行这条 shell 命令"


def requested_command(message):
    """The shell command a chat message asks to run, or None."""
    match = _RUN.match(message or "")
    if not match:
        return None
    command = match.group("command").strip()
    return command if command and len(command) <= MAX_COMMAND else None


class Confirmations:
    """Requests waiting for the user's answer, by pattern key."""

    def __init__(self):
        self._cond = threading.Condition()
        self._pending = {}

    def open(self):
        key = "shell:" + uuid.uuid4().hex[:16]
        with self._cond:
            self._pending[key] = None
        return key

    def wait(self, key, timeout):
        """"allow" or "deny"; None when no answer came in time. The key is spent either way."""
        with self._cond:
            self._cond.wait_for(lambda: self._pending.get(key) is not None, timeout)
            return self._pending.pop(key, None)

    def answer(self, key, choice):
        """True when a request waited under `key` and now has its answer."""
        with self._cond:
            if key not in self._pending or self._pending[key] is not None:
                return False
            self._pending[key] = "allow" if choice == "allow" else "deny"
            self._cond.notify_all()
            return True


def _fence(text):
    """A code fence longer than any run of backticks inside `text`."""
    longest = max((len(m) for m in re.findall(r"`+", text)), default=0)
    return "`" * max(3, longest + 1)


def _block(text, lang=""):
    fence = _fence(text)
    return "%s%s\n%s\n%s" % (fence, lang, text.rstrip("\n"), fence)


def _run(command):
    """(exit code or None on time-out, output) of `command` in the user's shell."""
    proc = subprocess.Popen(["/bin/sh", "-c", command], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            cwd=os.path.expanduser("~"), start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=RUN_TIMEOUT)
        code = proc.returncode
    except subprocess.TimeoutExpired:
        # The whole group: a shell's children would otherwise keep running.
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except OSError:
            pass
        out, _ = proc.communicate()
        code = None
    text = out[:MAX_OUTPUT * 4].decode("utf-8", "replace")
    if len(text) > MAX_OUTPUT:
        text = text[:MAX_OUTPUT] + "\n…（输出过长，已截断）"
    return code, text


def run_confirmed(confirmations, command, notify):
    """Asks the user, runs `command` when allowed, and answers as the chat reply (Markdown)."""
    key = confirmations.open()
    notify("command.confirm_request", {"command": command, "description": DESCRIPTION,
                                       "pattern_key": key, "pattern_keys": [key]})
    choice = confirmations.wait(key, CONFIRM_WAIT)
    shown = _block(command, "sh")
    if choice != "allow":
        why = "你拒绝了运行" if choice == "deny" else "没有等到你的确认"
        return {"ok": True, "reply": "已取消：%s这条命令。\n\n%s" % (why, shown), "ran": False}
    notify("thinking.thinking_step", {"phase": "thinking", "agent": "shell",
                                      "action": "运行命令", "step": 1})
    try:
        code, output = _run(command)
    except OSError as e:
        return {"ok": False, "error": "无法运行命令：%s" % e}
    if code is None:
        head = "命令在 %.0f 秒内没有结束，已停止。" % RUN_TIMEOUT
    else:
        head = "已运行（退出码 %d）：" % code
    body = "%s\n\n%s" % (head, shown)
    if output.strip():
        body += "\n\n输出：\n\n" + _block(output)
    else:
        body += "\n\n（没有输出）"
    return {"ok": True, "reply": body, "ran": True, "exit_code": code}
