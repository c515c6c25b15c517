#!/usr/bin/env python3
"""Sends TUIO 1.1 2-D cursor frames to the engine (UDP 127.0.0.1:3333).

  send_tuio.py frame FSEQ [ID:X:Y ...]   one bundle: alive, a set per cursor, fseq
  send_tuio.py garbage                   a datagram that is not OSC
"""
import socket
import struct
import sys


def osc_string(text):
    data = text.encode() + b"\0"
    return data + b"\0" * (-len(data) % 4)


def message(address, values):
    tags, body = ",", b""
    for value in values:
        if isinstance(value, int):
            tags, body = tags + "i", body + struct.pack(">i", value)
        elif isinstance(value, float):
            tags, body = tags + "f", body + struct.pack(">f", value)
        else:
            tags, body = tags + "s", body + osc_string(value)
    return osc_string(address) + osc_string(tags) + body


def bundle(elements):
    out = osc_string("#bundle") + struct.pack(">II", 0, 1)
    for element in elements:
        out += struct.pack(">i", len(element)) + element
    return out


def cursor_frame(fseq, cursors):
    """One bundle for cursors given as (id, x, y): alive, a set each, fseq."""
    elements = [message("/tuio/2Dcur", ["alive"] + [i for i, _, _ in cursors])]
    for i, x, y in cursors:
        elements.append(message("/tuio/2Dcur", ["set", i, x, y, 0.0, 0.0, 0.0]))
    elements.append(message("/tuio/2Dcur", ["fseq", fseq]))
    return bundle(elements)


def frame(fseq, cursors):
    return cursor_frame(fseq, [(int(i), float(x), float(y)) for i, x, y in (c.split(":") for c in cursors)])


def main():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    if sys.argv[1] == "garbage":
        packet = b"#bundle\0" + b"\0" * 8 + struct.pack(">i", 4096) + b"\0" * 8
    else:
        packet = frame(int(sys.argv[2]), sys.argv[3:])
    sock.sendto(packet, ("127.0.0.1", 3333))


if __name__ == "__main__":
    main()
