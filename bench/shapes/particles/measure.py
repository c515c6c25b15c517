#!/usr/bin/env python3
"""Runs one program of the particle benchmark and prints one line:

    frames_per_second process_cpu_ms_per_frame main_thread_cpu_ms_per_frame

The program prints "counting" when its counted frames begin and
"particles N frames F ms T" when they end, into OUTPUT (the engine's log)
or, when OUTPUT is not among its arguments, its standard output. The CPU
times (user and system, every thread of the process, and the main thread
alone) are read from /proc every few milliseconds; the readings taken when
each line first appears bound the counted frames.

    measure.py OUTPUT COMMAND [ARGUMENTS...]"""
import os
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(path):
    with open(path) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def main():
    output, command = sys.argv[1], sys.argv[2:]
    watched = output if "--output=" + output in command else output + ".stdout"
    for path in (output, output + ".stdout"):
        if os.path.exists(path):
            os.remove(path)
    with open(output + ".stdout", "wb") as stdout:
        process = subprocess.Popen(command, stdout=stdout, stderr=subprocess.STDOUT)
    process_stat = f"/proc/{process.pid}/stat"
    thread_stat = f"/proc/{process.pid}/task/{process.pid}/stat"
    last = (0.0, 0.0)
    begin = end = None
    deadline = time.monotonic() + 120
    while process.poll() is None and end is None and time.monotonic() < deadline:
        try:
            last = (cpu_seconds(process_stat), cpu_seconds(thread_stat))
        except (FileNotFoundError, ProcessLookupError, IndexError):
            break
        try:
            with open(watched, "rb") as log:
                text = log.read()
        except FileNotFoundError:
            text = b""
        if begin is None and b"counting" in text:
            begin = last
        if begin is not None and b"\nparticles " in b"\n" + text:
            end = last
        time.sleep(0.005)
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        sys.exit("measure: %s did not end" % command[0])
    with open(watched, "rb") as log:
        lines = log.read().decode("utf-8", "replace").splitlines()
    ended = [l.split() for l in lines if l.startswith("particles ")]
    if begin is None or not ended:
        sys.exit("measure: %s never counted its frames (see %s)" % (command[0], watched))
    end = end or last
    frames, ms = int(ended[-1][3]), int(ended[-1][5])
    print("%.2f %.3f %.3f" % (1000.0 * frames / ms, 1000.0 * (end[0] - begin[0]) / frames,
                              1000.0 * (end[1] - begin[1]) / frames))


main()
