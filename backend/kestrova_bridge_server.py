#!/usr/bin/env python3
"""Kestrova (青梭) reference agent backend.

Run from its own folder: python3 kestrova_bridge_server.py
Listens on 127.0.0.1 for line-delimited JSON-RPC 2.0 (port 18100 when free) and serves
tool pages over HTTP; both ports are published in the bridge folder once listening.
"""

import logging
import os
import signal
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
if HERE not in sys.path:
    sys.path.insert(0, HERE)

from kestrova_backend import VERSION  # noqa: E402
from kestrova_backend.http_server import ToolHttpServer  # noqa: E402
from kestrova_backend.methods import Backend  # noqa: E402
from kestrova_backend.rpc_server import RpcServer, bind_loopback  # noqa: E402
from kestrova_backend.storage import atomic_write_text, data_dir  # noqa: E402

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


def write_port_file(folder, name, port):
    atomic_write_text(os.path.join(folder, name), "%d\n" % port, mode=0o644)


def remove_port_file(folder, name, port):
    """Remove our port file on exit, unless a newer instance has already replaced it."""
    path = os.path.join(folder, name)
    try:
        with open(path, "r", encoding="utf-8") as f:
            if f.read().strip() != str(port):
                return
        os.unlink(path)
    except OSError:
        pass


def main():
    logging.basicConfig(level=os.environ.get("KESTROVA_LOG_LEVEL", "WARNING").upper(),
                        format="%(asctime)s %(levelname)s %(name)s: %(message)s", stream=sys.stderr)
    folder = bridge_dir()
    os.makedirs(folder, exist_ok=True)
    backend = Backend(data_dir())

    try:
        rpc_sock = bind_loopback(preferred_ports())
    except OSError as e:
        print("kestrova backend: cannot listen on 127.0.0.1: %s" % e, file=sys.stderr)
        return 1
    rpc = RpcServer(backend, rpc_sock)
    http = ToolHttpServer(backend)
    backend.tcp_port = rpc.port
    backend.http_port = http.server_address[1]
    http.start()

    # Written only now that both sockets listen: a reader of the file can connect at once.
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
        http.shutdown()
        http.server_close()
        remove_port_file(folder, "tcp_port.txt", backend.tcp_port)
        remove_port_file(folder, "http_port.txt", backend.http_port)
    return 0


if __name__ == "__main__":
    sys.exit(main())
