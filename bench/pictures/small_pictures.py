#!/usr/bin/env python3
"""Writes COUNT distinct 64 x 64 RGBA PNGs into FOLDER as small_NNN.png: a
gradient in colours of the picture's own number and a disc whose alpha
fades, so no two files are alike and every one has transparent pixels.

    small_pictures.py FOLDER COUNT"""
import struct
import sys
import zlib

SIDE = 64


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def picture(number):
    red, green, blue = (number * 37) % 256, (number * 91) % 256, (number * 53) % 256
    rows = bytearray()
    for y in range(SIDE):
        rows.append(0)
        for x in range(SIDE):
            distance = ((x - 32) ** 2 + (y - 32) ** 2) ** 0.5
            alpha = 255 if distance < 20 else max(0, 255 - int((distance - 20) * 24))
            rows += bytes(((red + 2 * x) % 256, (green + 2 * y) % 256, (blue + x + y) % 256, alpha))
    header = struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    for number in range(count):
        with open("%s/small_%03d.png" % (folder, number), "wb") as out:
            out.write(picture(number))


if __name__ == "__main__":
    main()
