#!/usr/bin/env python3
"""Runs one program of the pictures benchmark and prints one line:

    first_ms frames median_ms p95_ms max_ms over_16_7

first_ms is the time from the launch until the program's "shown" line
appears in OUTPUT (the program writes its lines there, flushed as it goes);
the frame figures come from its "frame <ms>" lines.

    measure.py OUTPUT COMMAND [ARGUMENTS...]"""
import os
import subprocess
import sys
import time

FRAME_BUDGET_MS = 1000.0 / 60.0


def main():
    output, command = sys.argv[1], sys.argv[2:]
    if os.path.exists(output):
        os.remove(output)
    started = time.monotonic()
    with open(output + ".stdout", "wb") as stdout:
        process = subprocess.Popen(command, stdout=stdout, stderr=subprocess.STDOUT)
    first = None
    watched = output if "--output=" + output in command else output + ".stdout"
    while first is None and process.poll() is None:
        try:
            with open(watched, "rb") as log:
                text = log.read()
                if text.startswith(b"shown ") or b"\nshown " in text:
                    first = (time.monotonic() - started) * 1000.0
        except FileNotFoundError:
            pass
        time.sleep(0.001)
    try:
        process.wait(timeout=300)
    except subprocess.TimeoutExpired:
        process.kill()
        sys.exit("measure: %s did not end" % command[0])
    with open(watched, "rb") as log:
        lines = log.read().decode("utf-8", "replace").splitlines()
    if first is None:
        first = (time.monotonic() - started) * 1000.0 if any(l.startswith("shown ") for l in lines) else -1
    frames = sorted(float(l.split()[1]) for l in lines if l.startswith("frame "))
    if first < 0 or not frames:
        sys.exit("measure: %s never showed every picture (see %s)" % (command[0], watched))
    median = frames[len(frames) // 2]
    p95 = frames[min(len(frames) - 1, int(len(frames) * 0.95))]
    over = sum(1 for f in frames if f > FRAME_BUDGET_MS)
    print("%.0f %d %.2f %.2f %.2f %d" % (first, len(frames), median, p95, frames[-1], over))


if __name__ == "__main__":
    main()
