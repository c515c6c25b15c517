#!/usr/bin/env python3
"""What a wave file holds, as segments of sound between silences.

    wave_segments.py OUT.wav            prints the segments
    wave_segments.py OUT.wav EXPECTED   checks them against the lines of
                                        EXPECTED, one segment a line:
        FREQUENCY LEFT RIGHT MIN_MS-MAX_MS   # a comment
    FREQUENCY in Hz (0: not checked), LEFT and RIGHT the RMS level of each
    channel (full scale 1.0). Every segment must be listed: a sound that
    goes on after a stop is one segment too many.

The sound library's wave output writes its header sizes only when it is
closed; the engine ends without closing it, so the data is read up to the
end of the file whatever the header says.
"""
import array
import math
import struct
import sys

WINDOW_MS = 10
SILENCE = 0.01  # RMS of a window below which it is silent
GAP_MS = 40     # a silence this long separates two segments


def read_wave(path):
    data = open(path, 'rb').read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        raise SystemExit(f'{path}: not a wave file')
    at, rate, channels, bits, samples = 12, 0, 0, 0, None
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        body = at + 8
        if kind == b'fmt ':
            _, channels, rate, _, _, bits = struct.unpack('<HHIIHH', data[body:body + 16])
        elif kind == b'data':
            raw = data[body:]
            raw = raw[:len(raw) - len(raw) % (bits // 8 * channels)]
            if bits != 16:
                raise SystemExit(f'{path}: {bits}-bit samples; the tests write 16-bit ones')
            samples = array.array('h')
            samples.frombytes(raw)
            break
        at = body + size + (size & 1)
    if samples is None or channels != 2:
        raise SystemExit(f'{path}: no stereo data')
    left = [s / 32768.0 for s in samples[0::2]]
    right = [s / 32768.0 for s in samples[1::2]]
    return rate, left, right


def rms(values):
    return math.sqrt(sum(v * v for v in values) / len(values)) if values else 0.0


def frequency(values, rate):
    """Rising zero crossings per second, between the first and the last."""
    crossings = [i for i in range(1, len(values)) if values[i - 1] < 0 <= values[i]]
    if len(crossings) < 2:
        return 0.0
    return (len(crossings) - 1) * rate / (crossings[-1] - crossings[0])


def segments(rate, left, right):
    window = rate * WINDOW_MS // 1000
    loud = []
    for start in range(0, len(left) - window + 1, window):
        level = max(rms(left[start:start + window]), rms(right[start:start + window]))
        loud.append(level >= SILENCE)
    found, start, quiet = [], None, 0
    for i, on in enumerate(loud + [False] * (GAP_MS // WINDOW_MS + 1)):
        if on:
            if start is None:
                start = i
            quiet = 0
        elif start is not None:
            quiet += 1
            if quiet * WINDOW_MS >= GAP_MS:
                found.append((start * window, (i - quiet + 1) * window))
                start, quiet = None, 0
    result = []
    for begin, end in found:
        # The middle of the segment: its edges fade and its start may be
        # cut by a buffer.
        margin = (end - begin) // 5
        l, r = left[begin + margin:end - margin], right[begin + margin:end - margin]
        louder = l if rms(l) >= rms(r) else r
        result.append({'start_ms': begin * 1000 // rate, 'ms': (end - begin) * 1000 // rate,
                       'frequency': frequency(louder, rate), 'left': rms(l), 'right': rms(r)})
    return result


def describe(segment):
    return (f"{segment['frequency']:.1f} Hz, left {segment['left']:.3f}, right {segment['right']:.3f}, "
            f"{segment['ms']} ms from {segment['start_ms']} ms")


def level_matches(actual, expected):
    return abs(actual - expected) <= max(0.015, expected * 0.12)


def check(found, expected_path):
    expected = []
    for line in open(expected_path):
        line = line.split('#')[0].split()
        if line:
            low, high = line[3].split('-')
            expected.append((float(line[0]), float(line[1]), float(line[2]), int(low), int(high)))
    failures = []
    if len(found) != len(expected):
        failures.append(f'{len(found)} segments, expected {len(expected)}')
    for n, (segment, (hz, left, right, low, high)) in enumerate(zip(found, expected), 1):
        if hz and abs(segment['frequency'] - hz) > hz * 0.02:
            failures.append(f'segment {n}: {segment["frequency"]:.1f} Hz, expected {hz}')
        if not level_matches(segment['left'], left) or not level_matches(segment['right'], right):
            failures.append(f'segment {n}: levels {segment["left"]:.3f}/{segment["right"]:.3f}, expected {left}/{right}')
        if not low <= segment['ms'] <= high:
            failures.append(f'segment {n}: {segment["ms"]} ms, expected {low}-{high}')
    for failure in failures:
        print(failure)
    if failures:
        for n, segment in enumerate(found, 1):
            print(f'  found {n}: {describe(segment)}')
    return not failures


def main():
    rate, left, right = read_wave(sys.argv[1])
    found = segments(rate, left, right)
    if len(sys.argv) < 3:
        for segment in found:
            print(describe(segment))
        return 0
    return 0 if check(found, sys.argv[2]) else 1


if __name__ == '__main__':
    sys.exit(main())
