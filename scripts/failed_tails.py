#!/usr/bin/env python3
"""Prints, after a failed ctest run, the end of each failed test's output.

    failed_tails.py BUILD_DIR [LINES]

ctest prints a failed test's output where the test ended, far above its
summary; a CI log that keeps only its end would lose why a test failed.
Lines are cut at 200 characters (a test may log a long text whole); blank
lines and the display server's notes on display numbers it found taken are
left out.
"""
import os
import re
import sys

NOISE = ("_XSERVTrans",)
REPORT = re.compile(r"ERROR: (Address|Leak)Sanitizer|WARNING: ThreadSanitizer|runtime error:")


def failed_names(temporary):
    path = os.path.join(temporary, "LastTestsFailed.log")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return [line.strip().split(":", 1)[1] for line in f if ":" in line]


def outputs(temporary):
    """Each test's output in the last run, by name."""
    path = os.path.join(temporary, "LastTest.log")
    found = {}
    name = None
    lines = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            heading = re.match(r"\d+/\d+ Testing: (.*)$", line.rstrip("\n"))
            if heading:
                name, lines = heading.group(1), None
            elif name is not None and line.startswith("Output:"):
                lines = []
            elif lines is not None and line.startswith("<end of output>"):
                found[name] = lines[1:] if lines and lines[0].startswith("-----") else lines
                name, lines = None, None
            elif lines is not None and line.strip() and not line.startswith(NOISE):
                lines.append(line.rstrip("\n"))
    return found


def main():
    temporary = os.path.join(sys.argv[1], "Testing", "Temporary")
    keep = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    names = failed_names(temporary)
    if not names:
        return
    texts = outputs(temporary)
    for name in names:
        lines = texts.get(name, ["(no output recorded)"])
        # A sanitizer's report ends in its legend: its head says what and where.
        report = next((i for i, line in enumerate(lines) if REPORT.search(line)), None)
        if report is not None:
            print("--- %s: the sanitizer's report" % name)
            for line in lines[report:report + 2 * keep]:
                print(line[:200])
        print("--- the end of %s's output" % name)
        for line in lines[-keep:]:
            print(line[:200])
    print("failed: " + " ".join(names))


if __name__ == "__main__":
    main()
