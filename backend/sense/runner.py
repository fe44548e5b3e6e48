"""Sense service: python3 -m sense.runner --run

Listens on 127.0.0.1:18786 so the host can tell that it runs. Every connection gets
one JSON health line and is closed. It senses nothing yet and says so in that line.
"""

import json
import os
import signal
import socket
import sys
import time

DEFAULT_PORT = 18786


def health(started):
    return {"ok": True, "service": "sense", "status": "ok", "pid": os.getpid(),
            "uptime": round(time.time() - started, 1), "capabilities": []}


def serve(port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if hasattr(socket, "SO_EXCLUSIVEADDRUSE"):
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_EXCLUSIVEADDRUSE, 1)
    else:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        sock.bind(("127.0.0.1", port))
    except OSError as e:
        print("sense runner: cannot listen on 127.0.0.1:%d: %s" % (port, e), file=sys.stderr)
        return 1
    sock.listen(16)
    sock.settimeout(0.5)
    print("sense runner: listening on 127.0.0.1:%d" % sock.getsockname()[1], file=sys.stderr, flush=True)
    started = time.time()
    stopping = []
    signal.signal(signal.SIGTERM, lambda s, f: stopping.append(s))
    try:
        while not stopping:
            try:
                client, _ = sock.accept()
            except socket.timeout:
                continue
            except OSError:
                time.sleep(0.05)
                continue
            try:
                client.settimeout(2.0)
                client.sendall((json.dumps(health(started)) + "\n").encode("utf-8"))
            except OSError:
                pass
            finally:
                client.close()
    except KeyboardInterrupt:
        pass
    finally:
        sock.close()
    return 0


def main(argv):
    if "--run" not in argv:
        print("usage: python3 -m sense.runner --run", file=sys.stderr)
        return 2
    raw = os.environ.get("KESTROVA_SENSE_PORT", "").strip()
    try:
        port = int(raw) if raw else DEFAULT_PORT
    except ValueError:
        port = DEFAULT_PORT
    return serve(port)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
