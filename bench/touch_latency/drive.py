#!/usr/bin/env python3
"""Drives the touch latency benchmark: sends TUIO 1.1 frames of 10 moving
contacts at a fixed rate to the engine (UDP 127.0.0.1:3333), or moves the
pointer through XTest at that rate, while reading the engine's log, and
prints the latency from each frame's send to its handler's line (contact
0's or the pointer's x says which frame: 10 * (frame % 100) + 5).

  drive.py LOG SECONDS RATE [tuio|xtest]
"""
import ctypes
import ctypes.util
import math
import os
import socket
import sys
import threading
import time


# The OSC and TUIO encoding is the tests' sender's.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from send_tuio import cursor_frame  # noqa: E402


def wait_for(path, text, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if os.path.exists(path) and text in open(path, errors="replace").read():
            return True
        time.sleep(0.05)
    return False


class XTestPointer:
    """The pointer moved through the X server's test extension."""

    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("drive.py: no display for XTest")

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XFlush(self.display)


def main():
    log, seconds = sys.argv[1], float(sys.argv[2])
    rate = float(sys.argv[3]) if len(sys.argv) > 3 else 200.0
    mode = sys.argv[4] if len(sys.argv) > 4 else "tuio"
    pointer = XTestPointer() if mode == "xtest" else None
    if not wait_for(log, "ready"):
        sys.exit("drive.py: the engine never became ready")
    sent = {}
    latencies = []
    done = threading.Event()

    def read_log():
        with open(log, "rb") as f:
            f.seek(0, os.SEEK_END)
            pending = b""
            while not done.is_set():
                chunk = f.read()
                if not chunk:
                    time.sleep(0.0002)
                    continue
                now = time.monotonic()
                pending += chunk
                *lines, pending = pending.split(b"\n")
                for line in lines:
                    if not line.startswith(b"m ") and not line.startswith(b"p "):
                        continue
                    # 10 * k + 5, or 10 * k + 4 where the float cut it
                    key = int(line[2:]) // 10
                    start = sent.pop(key, None)
                    if start is not None:
                        latencies.append((now - start) * 1000.0)

    reader = threading.Thread(target=read_log)
    reader.start()
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    period = 1.0 / rate
    count = int(seconds * rate)
    begin = time.monotonic()
    for f in range(1, count + 1):
        cursors = [(0, ((f % 100) + 0.5) / 100.0, 0.5)]
        for i in range(1, 10):
            cursors.append((i, 0.5 + 0.4 * math.sin(f / 20.0 + i), 0.5 + 0.4 * math.cos(f / 20.0 + i)))
        sent[f % 100] = time.monotonic()
        if pointer is not None:
            pointer.move(10 * (f % 100) + 5, 250)
        else:
            sock.sendto(cursor_frame(f, cursors), ("127.0.0.1", 3333))
        delay = begin + f * period - time.monotonic()
        if delay > 0:
            time.sleep(delay)
    time.sleep(0.2)
    done.set()
    reader.join()
    if pointer is not None:
        pointer.move(1200, 900)
    else:
        sock.sendto(cursor_frame(count + 1, [(999, 0.5, 0.5)]), ("127.0.0.1", 3333))
    if not latencies:
        sys.exit("drive.py: no frame reached the handler")
    latencies.sort()
    n = len(latencies)
    print("%d frames sent, %d heard: median %.2f ms p95 %.2f ms max %.2f ms" %
          (count, n, latencies[n // 2], latencies[min(n - 1, int(n * 0.95))], latencies[-1]))


main()
