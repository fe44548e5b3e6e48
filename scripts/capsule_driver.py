#!/usr/bin/env python3
"""Plays the main process's end of the capsule link for screenshots: listens on the socket
given as the first argument, accepts the capsule, sends every JSON line read from stdin as one
frame (4-byte little-endian length + UTF-8) and prints what the capsule sends back."""
import os
import socket
import struct
import sys
import threading


def read_frames(conn):
    buf = b""
    while True:
        chunk = conn.recv(65536)
        if not chunk:
            return
        buf += chunk
        while len(buf) >= 4:
            (n,) = struct.unpack("<I", buf[:4])
            if len(buf) < 4 + n:
                break
            print("capsule:", buf[4:4 + n].decode("utf-8", "replace"), flush=True)
            buf = buf[4 + n:]


def main():
    path = sys.argv[1]
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    os.chmod(path, 0o600)
    server.listen(1)
    server.settimeout(30)
    conn, _ = server.accept()
    threading.Thread(target=read_frames, args=(conn,), daemon=True).start()
    for line in sys.stdin:
        body = line.strip().encode("utf-8")
        if body:
            conn.sendall(struct.pack("<I", len(body)) + body)
    conn.close()
    os.unlink(path)


if __name__ == "__main__":
    main()
