#!/usr/bin/env python3
"""Writes the small TrueType fonts the text tests and the font fuzz target
start from: three glyphs ("A" a square, "B" a triangle with a hole, space)
and a Unicode character map, built table by table.

    make_test_fonts.py FOLDER

boxes.ttf      an ordinary font
flat.ttf       a font whose ascender, descender and line gap are all 0, so
               its line height is 0
"""
import struct
import sys
from pathlib import Path


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def simple_glyph(contours):
    """A glyph of closed contours of on-curve points (font units)."""
    points = [p for contour in contours for p in contour]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    data = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for contour in contours:
        end += len(contour)
        data += struct.pack(">H", end)
    data += struct.pack(">H", 0)  # no instructions
    data += bytes([0x01] * len(points))  # on curve, coordinates as 16-bit deltas
    for axis in (0, 1):
        last = 0
        for p in points:
            data += struct.pack(">h", p[axis] - last)
            last = p[axis]
    return data + b"\0" * (len(data) % 2)


def cmap_table(mapping):
    """Format 4 over runs of consecutive codes with consecutive glyphs."""
    segments = []
    for code in sorted(mapping):
        if segments and code == segments[-1][1] + 1 and mapping[code] == mapping[segments[-1][1]] + 1:
            segments[-1][1] = code
        else:
            segments.append([code, code])
    segments.append([0xFFFF, 0xFFFF])
    count = len(segments)
    search = 2 ** (count.bit_length() - 1)
    ends = b"".join(struct.pack(">H", s[1]) for s in segments)
    starts = b"".join(struct.pack(">H", s[0]) for s in segments)
    deltas = b"".join(struct.pack(">H", ((mapping.get(s[0], 1) - s[0]) & 0xFFFF) if s[0] != 0xFFFF else 1)
                      for s in segments)
    offsets = b"\0\0" * count
    body = struct.pack(">HHHH", count * 2, search * 2, search.bit_length() - 1, count * 2 - search * 2)
    body += ends + b"\0\0" + starts + deltas + offsets
    subtable = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + subtable


def font(ascender, descender, line_gap):
    glyphs = [
        b"",  # .notdef
        simple_glyph([[(100, 0), (100, 700), (600, 700), (600, 0)]]),
        simple_glyph([[(50, 0), (350, 700), (650, 0)], [(250, 100), (450, 100), (350, 400)]]),
        b"",  # space
    ]
    advances = [500, 700, 700, 300]
    loca = b""
    offset = 0
    for glyph in glyphs:
        loca += struct.pack(">H", offset // 2)
        offset += len(glyph)
    loca += struct.pack(">H", offset // 2)
    head = struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000, 0, 0,
                       0, 0, 650, 700, 0, 8, 2, 0, 0)
    hhea = struct.pack(">Ihhh" + "H" + "hhh" + "hhh" + "hhhh" + "hH", 0x00010000, ascender, descender,
                       line_gap, 700, 0, 0, 650, 1, 0, 0, 0, 0, 0, 0, 0, len(glyphs))
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(glyphs), 6, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    hmtx = b"".join(struct.pack(">Hh", advance, 0) for advance in advances)
    tables = {
        b"cmap": cmap_table({0x20: 3, 0x41: 1, 0x42: 2}),
        b"glyf": b"".join(glyphs),
        b"head": head,
        b"hhea": hhea,
        b"hmtx": hmtx,
        b"loca": loca,
        b"maxp": maxp,
    }
    count = len(tables)
    search = 2 ** (count.bit_length() - 1)
    directory = struct.pack(">IHHHH", 0x00010000, count, search * 16, search.bit_length() - 1,
                            count * 16 - search * 16)
    offset = 12 + 16 * count
    records = b""
    data = b""
    for tag in sorted(tables):
        table = tables[tag]
        records += struct.pack(">4sIII", tag, checksum(table), offset + len(data), len(table))
        data += table + b"\0" * (-len(table) % 4)
    return directory + records + data


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "boxes.ttf").write_bytes(font(800, -200, 0))
    (folder / "flat.ttf").write_bytes(font(0, 0, 0))


if __name__ == "__main__":
    main()
