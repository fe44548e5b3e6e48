#!/usr/bin/env python3
"""Kestrova (青梭) reference agent backend.

Run from its own folder: python3 kestrova_bridge_server.py
Listens on 127.0.0.1 for line-delimited JSON-RPC 2.0 (port 18100 when free) and serves
tool pages over HTTP; both ports are published in the bridge folder once listening, beside
a fresh random token that every client must present (see README.md).
"""

import logging
import os
import secrets
import signal
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
if HERE not in sys.path:
    sys.path.insert(0, HERE)

from kestrova_backend import VERSION  # noqa: E402
from kestrova_backend.http_server import ToolHttpServer  # noqa: E402
from kestrova_backend.methods import Backend  # noqa: E402
from kestrova_backend.rpc_server import Limits, RpcServer, bind_loopback  # noqa: E402
from kestrova_backend.storage import atomic_write_text, data_dir, remove_stale_temp_files  # noqa: E402

# The host probes 18100, then 18785, when it has no port file to go by.
DEFAULT_PORTS = (18100, 18785, 0)


def bridge_dir():
    return os.environ.get("KESTROVA_BRIDGE_DIR", "").strip() or os.path.join(HERE, "bridge")


def preferred_ports():
    raw = os.environ.get("KESTROVA_BRIDGE_PORT", "").strip()
    if raw:
        try:
            port = int(raw)
            if 0 <= port <= 65535:
                return (port, 0) if port else (0,)
        except ValueError:
            pass
        logging.warning("KESTROVA_BRIDGE_PORT=%r ignored: not a port number", raw)
    return DEFAULT_PORTS


TOKEN_FILE = "token"


def env_seconds(name, default, lowest=0.05, highest=86400.0):
    raw = os.environ.get(name, "").strip()
    if not raw:
        return default
    try:
        value = float(raw)
        if lowest <= value <= highest:
            return value
    except ValueError:
        pass
    logging.warning("%s=%r ignored: not a number of seconds from %g to %g", name, raw, lowest, highest)
    return default


def env_count(name, default, lowest=1, highest=4096):
    raw = os.environ.get(name, "").strip()
    if not raw:
        return default
    try:
        value = int(raw)
        if lowest <= value <= highest:
            return value
    except ValueError:
        pass
    logging.warning("%s=%r ignored: not a whole number from %d to %d", name, raw, lowest, highest)
    return default


def limits_from_env():
    return Limits(max_connections=env_count("KESTROVA_MAX_CONNECTIONS", 64),
                  model_workers=env_count("KESTROVA_MODEL_WORKERS", 4, highest=64),
                  model_queue=env_count("KESTROVA_MODEL_QUEUE", 16),
                  handshake_timeout=env_seconds("KESTROVA_HANDSHAKE_TIMEOUT", 10.0),
                  idle_timeout=env_seconds("KESTROVA_IDLE_TIMEOUT", 600.0))


def prepare_bridge_folder(folder):
    """The bridge folder holds the token: it is ours alone (0700) wherever the system allows."""
    os.makedirs(folder, mode=0o700, exist_ok=True)
    try:
        os.chmod(folder, 0o700)
    except OSError as e:
        logging.warning("cannot restrict %s to its owner: %s", folder, e)
    remove_stale_temp_files(folder)


def write_port_file(folder, name, port):
    atomic_write_text(os.path.join(folder, name), "%d\n" % port, mode=0o600)


def remove_if_ours(folder, name, content):
    """Remove a file we wrote on exit, unless a newer instance has already replaced it."""
    path = os.path.join(folder, name)
    try:
        with open(path, "r", encoding="utf-8") as f:
            if f.read().strip() != content:
                return
        os.unlink(path)
    except OSError:
        pass


def main():
    logging.basicConfig(level=os.environ.get("KESTROVA_LOG_LEVEL", "WARNING").upper(),
                        format="%(asctime)s %(levelname)s %(name)s: %(message)s", stream=sys.stderr)
    folder = bridge_dir()
    try:
        prepare_bridge_folder(folder)
    except OSError as e:
        print("kestrova backend: cannot create the bridge folder %s: %s" % (folder, e), file=sys.stderr)
        return 1
    data = data_dir()
    remove_stale_temp_files(data)
    backend = Backend(data)
    # 256 random bits, new for every run: a token from an earlier run opens nothing.
    token = secrets.token_hex(32)

    try:
        rpc_sock = bind_loopback(preferred_ports())
    except OSError as e:
        print("kestrova backend: cannot listen on 127.0.0.1: %s" % e, file=sys.stderr)
        return 1
    rpc = RpcServer(backend, rpc_sock, token=token, limits=limits_from_env())
    http = ToolHttpServer(backend, token=token,
                          request_deadline=env_seconds("KESTROVA_HTTP_DEADLINE", 10.0))
    backend.tcp_port = rpc.port
    backend.http_port = http.server_address[1]
    http.start()

    # Written only now that both sockets listen: a reader of the file can connect at once.
    # The token goes first, so whoever finds a port file finds the token beside it; a port
    # file left by a crashed run goes before that, so the new token never sits beside a port
    # that someone else may now hold.
    for name in ("tcp_port.txt", "http_port.txt"):
        try:
            os.unlink(os.path.join(folder, name))
        except FileNotFoundError:
            pass
        except OSError as e:
            logging.warning("cannot remove the old %s: %s", name, e)
    atomic_write_text(os.path.join(folder, TOKEN_FILE), token + "\n", mode=0o600)
    write_port_file(folder, "http_port.txt", backend.http_port)
    write_port_file(folder, "tcp_port.txt", backend.tcp_port)
    print("kestrova backend %s: rpc 127.0.0.1:%d, http 127.0.0.1:%d, data %s"
          % (VERSION, backend.tcp_port, backend.http_port, backend.data_dir), file=sys.stderr, flush=True)

    done = threading.Event()

    def stop(signum, frame):
        done.set()
        rpc.stop()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    try:
        rpc.serve_forever()
    finally:
        rpc.stop()
        backend.close()
        http.shutdown()
        http.server_close()
        remove_if_ours(folder, "tcp_port.txt", str(backend.tcp_port))
        remove_if_ours(folder, "http_port.txt", str(backend.http_port))
        remove_if_ours(folder, TOKEN_FILE, token)
    return 0


if __name__ == "__main__":
    sys.exit(main())
