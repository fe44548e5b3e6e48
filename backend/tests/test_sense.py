"""The sense runner: listens on loopback and answers one health line."""

import json
import os
import re
import signal
import socket
import subprocess
import sys
import time
import unittest

from tests.support import BACKEND_DIR


class SenseRunnerTest(unittest.TestCase):
    def start(self, *args):
        env = dict(os.environ, KESTROVA_SENSE_PORT="0")
        return subprocess.Popen([sys.executable, "-m", "sense.runner"] + list(args), cwd=BACKEND_DIR, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def test_health_line(self):
        proc = self.start("--run")
        try:
            line = proc.stderr.readline().decode()
            port = int(re.search(r"127\.0\.0\.1:(\d+)", line).group(1))
            for _ in range(2):   # answers more than once
                with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
                    data = b""
                    while not data.endswith(b"\n"):
                        chunk = s.recv(4096)
                        if not chunk:
                            break
                        data += chunk
                health = json.loads(data)
                self.assertEqual((health["ok"], health["status"], health["service"]), (True, "ok", "sense"))
        finally:
            proc.send_signal(signal.SIGTERM)
            self.assertEqual(proc.wait(5), 0)
            proc.stderr.close()

    def test_without_run_flag_it_only_prints_usage(self):
        proc = self.start()
        try:
            self.assertEqual(proc.wait(5), 2)
            self.assertIn("--run", proc.stderr.read().decode())
        finally:
            proc.stderr.close()

    def test_busy_port_is_an_error_exit(self):
        holder = socket.socket()
        holder.bind(("127.0.0.1", 0))
        holder.listen(1)
        try:
            env = dict(os.environ, KESTROVA_SENSE_PORT=str(holder.getsockname()[1]))
            started = time.monotonic()
            rc = subprocess.run([sys.executable, "-m", "sense.runner", "--run"], cwd=BACKEND_DIR, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10).returncode
            self.assertEqual(rc, 1)
            self.assertLess(time.monotonic() - started, 5)
        finally:
            holder.close()


if __name__ == "__main__":
    unittest.main()
