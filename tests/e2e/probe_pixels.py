#!/usr/bin/env python3
"""Prints the colour of window pixels from an X window dump (xwd -silent).

    xwd -silent -id WINDOW | probe_pixels.py X,Y [X,Y ...]

One line per point: "X,Y R G B". Only TrueColor dumps of 24 or 32 bits a
pixel are read, which is what Xvfb's default visual gives."""
import struct
import sys


def channel(pixel, mask):
    shift = (mask & -mask).bit_length() - 1
    return (pixel & mask) >> shift


def main():
    data = sys.stdin.buffer.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, bits_per_pixel, bytes_per_line = fields[0], fields[11], fields[12]
    width, height, byte_order = fields[4], fields[5], fields[7]
    red_mask, green_mask, blue_mask, colours = fields[14], fields[15], fields[16], fields[19]
    if bits_per_pixel not in (24, 32):
        sys.exit(f"probe_pixels: {bits_per_pixel} bits a pixel is not read here")
    pixels = data[header_size + 12 * colours:]
    step = bits_per_pixel // 8
    for point in sys.argv[1:]:
        x, y = (int(value) for value in point.split(","))
        if not (0 <= x < width and 0 <= y < height):
            sys.exit(f"probe_pixels: {point} lies outside the {width}x{height} dump")
        offset = y * bytes_per_line + x * step
        raw = pixels[offset:offset + step] + b"\0" * (4 - step)
        pixel = struct.unpack("<I" if byte_order == 0 else ">I", raw)[0]
        print(point, channel(pixel, red_mask), channel(pixel, green_mask), channel(pixel, blue_mask))


main()
