#!/usr/bin/env python3
"""Writes the gallery's six pictures (pictures/1.png .. 6.png): 48 by 48
pixels each, one colour with a darker band across the middle so that a
picture shows which way up it is. Run it again to remake them."""
import os
import struct
import zlib

COLOURS = [(0x80, 0xFF, 0x40), (0x20, 0x80, 0xC0), (0xC0, 0x40, 0x10),
           (0x40, 0xC0, 0xA0), (0xF0, 0xA0, 0x20), (0xA0, 0x20, 0xF0)]
SIZE = 48


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def picture(colour):
    band = tuple(value // 2 for value in colour)
    rows = b""
    for y in range(SIZE):
        shade = band if 20 <= y < 28 else colour
        rows += b"\0" + bytes(shade) * SIZE
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


here = os.path.dirname(os.path.abspath(__file__))
for number, colour in enumerate(COLOURS, 1):
    with open(os.path.join(here, "pictures", f"{number}.png"), "wb") as out:
        out.write(picture(colour))
