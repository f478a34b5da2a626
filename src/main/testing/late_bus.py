#!/usr/bin/env python3
"""A session bus that is slow to answer: each connection made to it reaches the
real bus only after a pause, as on a loaded desktop, and is then carried over
byte for byte. Prints the bus address to connect to once it listens.

late_bus.py REAL_ADDRESS FOLDER SECONDS
"""
import os
import socket
import sys
import threading
import time


def real_path(address):
    for part in address.split(","):
        for key in ("unix:path=", "path="):
            if part.startswith(key):
                return part[len(key):]
    sys.exit("late_bus: no unix path in " + address)


def carry(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    for s in (source, sink):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def serve(client, path, pause):
    time.sleep(pause)
    upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    upstream.connect(path)
    threading.Thread(target=carry, args=(client, upstream), daemon=True).start()
    carry(upstream, client)


def main():
    path = real_path(sys.argv[1])
    listen_path = os.path.join(sys.argv[2], "late-bus")
    pause = float(sys.argv[3])
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(listen_path)
    server.listen(16)
    print("unix:path=" + listen_path, flush=True)
    while True:
        client, _ = server.accept()
        threading.Thread(target=serve, args=(client, path, pause), daemon=True).start()


if __name__ == "__main__":
    main()
