#!/usr/bin/env python3
"""Names the colours of probe_pixels.py's lines: the clips' three colours,
their black quarter and the cases' clear colour, within what the codecs
change of them; any other colour is printed as it is.

    probe_pixels.py X,Y ... | colours.py"""
import sys

NAMES = {
    "first": (0x80, 0xFF, 0x40),
    "second": (0x20, 0x40, 0xC0),
    "third": (0xE0, 0x30, 0x90),
    "black": (0, 0, 0),
    "clear": (0x30, 0x60, 0x90),
}
TOLERANCE = 24

for line in sys.stdin:
    point, *values = line.split()
    rgb = tuple(int(v) for v in values)
    name = next((n for n, c in NAMES.items() if max(abs(a - b) for a, b in zip(rgb, c)) <= TOLERANCE), None)
    print(point, name if name else " ".join(values))
