#!/usr/bin/env python3
"""Runs one program of the text layout benchmark and prints one line:

    glyphs static_ms static_cpu_ms static_main_ms changing_ms changing_cpu_ms changing_main_ms

for each part (the page as it is, then CHANGED texts replaced each frame):
the wall-clock ms per frame, the process's CPU ms per frame (user and
system, every thread: the software renderer's included) and its main
thread's (where both programs lay text out and submit it), from the program's "mark static", "mark changing"
and "mark end" lines in OUTPUT, read as they appear; glyphs is what one
frame draws (the program's "glyphs N" line).

    measure.py OUTPUT FRAMES COMMAND [ARGUMENTS...]"""
import os
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ms(path):
    with open(path) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / TICKS


def times(pid):
    return (time.monotonic(), cpu_ms("/proc/%d/stat" % pid), cpu_ms("/proc/%d/task/%d/stat" % (pid, pid)))


def main():
    output, frames, command = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    if os.path.exists(output):
        os.remove(output)
    with open(output + ".stdout", "wb") as stdout:
        process = subprocess.Popen(command, stdout=stdout, stderr=subprocess.STDOUT)
    watched = output if "--output=" + output in command else output + ".stdout"
    marks = {}
    while process.poll() is None and "end" not in marks:
        try:
            with open(watched, "rb") as log:
                text = log.read().decode("utf-8", "replace")
        except FileNotFoundError:
            text = ""
        for name in ("static", "changing", "end"):
            if name not in marks and "mark " + name in text:
                marks[name] = times(process.pid)
        time.sleep(0.0005)
    try:
        process.wait(timeout=300)
    except subprocess.TimeoutExpired:
        process.kill()
        sys.exit("measure: %s did not end" % command[0])
    with open(watched, "rb") as log:
        lines = log.read().decode("utf-8", "replace").splitlines()
    glyphs = [int(l.split()[1]) for l in lines if l.startswith("glyphs ")]
    if len(marks) < 3 or not glyphs:
        sys.exit("measure: %s did not reach its marks (see %s)" % (command[0], watched))
    parts = []
    for start, stop in (("static", "changing"), ("changing", "end")):
        wall = (marks[stop][0] - marks[start][0]) * 1000.0 / frames
        cpu = (marks[stop][1] - marks[start][1]) / frames
        main_thread = (marks[stop][2] - marks[start][2]) / frames
        parts.append("%.2f %.2f %.2f" % (wall, cpu, main_thread))
    print("%d %s" % (glyphs[0], " ".join(parts)))


if __name__ == "__main__":
    main()
