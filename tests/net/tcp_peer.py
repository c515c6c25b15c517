#!/usr/bin/env python3
"""A TCP peer for the network object's tests: 127.0.0.1 only, port chosen by
the system and printed as "PORT <n>" on the first line of standard output.
Serves one connection after another; each reads FOLDER/mode when it starts:

  talk   sends "hello", then "ab" NUL "cd", then a euro sign split over two
         sends, each apart; reads until it has seen "bye"; closes
  hold   sends nothing and reads until the client goes
  deaf   never reads: after a minute it closes (it holds 16 KiB at most)

What connection <n> received is written to FOLDER/received-<n>.
"""
import os
import socket
import sys
import time


def talk(connection):
    for chunk in (b"hello", b"ab\0cd", "€".encode()[:1], "€".encode()[1:]):
        connection.sendall(chunk)
        time.sleep(0.15)
    seen = b""
    connection.settimeout(5)
    while b"bye" not in seen:
        data = connection.recv(4096)
        if not data:
            break
        seen += data
    return seen


def hold(connection):
    seen = b""
    while True:
        data = connection.recv(4096)
        if not data:
            return seen
        seen += data


def main():
    folder = sys.argv[1]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    # A small receive buffer, fixed before listening (accepted connections
    # take it, and the kernel grows it no more): what a deaf connection
    # holds is then the same on every machine.
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16384)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    number = 0
    while True:
        connection, _ = listener.accept()
        number += 1
        with open(os.path.join(folder, "mode")) as f:
            mode = f.read().strip()
        try:
            if mode == "deaf":
                time.sleep(60)
                seen = b""
            else:
                seen = talk(connection) if mode == "talk" else hold(connection)
        except OSError:
            seen = b""
        with open(os.path.join(folder, "received-%d" % number), "wb") as f:
            f.write(seen)
        connection.close()


if __name__ == "__main__":
    main()
