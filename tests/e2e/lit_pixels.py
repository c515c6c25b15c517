#!/usr/bin/env python3
"""Tells where a window dump (xwd -silent) differs from its background.

    xwd -silent -id WINDOW | lit_pixels.py R,G,B X0,Y0,X1,Y1 [X0,Y0,X1,Y1 ...]

For each box (corners included) one line "box X0,Y0,X1,Y1 lit: yes|no",
then "lit outside the boxes: N", the number of pixels whose colour is not
the background's anywhere else. Only TrueColor dumps of 24 or 32 bits a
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
    masks, colours = fields[14:17], fields[19]
    if bits_per_pixel not in (24, 32):
        sys.exit(f"lit_pixels: {bits_per_pixel} bits a pixel is not read here")
    background = tuple(int(value) for value in sys.argv[1].split(","))
    boxes = [tuple(int(value) for value in box.split(",")) for box in sys.argv[2:]]
    pixels = data[header_size + 12 * colours:]
    step = bits_per_pixel // 8
    order = "<I" if byte_order == 0 else ">I"
    lit_in = [False] * len(boxes)
    outside = 0
    for y in range(height):
        row = y * bytes_per_line
        for x in range(width):
            raw = pixels[row + x * step:row + x * step + step] + b"\0" * (4 - step)
            pixel = struct.unpack(order, raw)[0]
            if tuple(channel(pixel, mask) for mask in masks) == background:
                continue
            inside = [i for i, (x0, y0, x1, y1) in enumerate(boxes) if x0 <= x <= x1 and y0 <= y <= y1]
            for i in inside:
                lit_in[i] = True
            if not inside:
                outside += 1
    for box, lit in zip(sys.argv[2:], lit_in):
        print(f"box {box} lit: {'yes' if lit else 'no'}")
    print(f"lit outside the boxes: {outside}")


main()
