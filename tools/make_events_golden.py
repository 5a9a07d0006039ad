#!/usr/bin/env python3
"""Writes tests/data/events_golden.bin: a small events file built directly from
the file layout, independently of the program's writer, for the events-file
tests (the writer must reproduce it byte for byte, the reader must read back
the same values).

The events are those of goldenEvents() in tests/app/EventsFile_test.cpp; keep
the two in step.

Usage: make_events_golden.py [output path]
"""
import os
import struct
import sys

IDENTITY = b"Quorvel 2.2.0 BETA"
MAGIC = 0x0F0F0F0F
VERSION = 1


def coefficients(seed, n):
    # The same closed form as the test: c_k = seed / (k + 1) - k * 1e-3.
    return [seed / (k + 1) - k * 1e-3 for k in range(n + 1)]


def events():
    """(number, name, catalogue, star, mv, doubles before the star, degree,
    x, y, z, etMinusUt, begin, end, axisOnEarth, doubles after)."""
    first = dict(
        number=433, name=b"Eros", catalogue=2, star=71683, mv=-27,
        head=[16.84, 1.5e-7, 60200.0, 1.25, 2.5, 0.75, 0.1, 0.2229, 1.458],
        degree=11, seed=(0.5, -0.25, 0.125),
        et=69.184, begin=60293.25, end=60293.2501, axis=1,
        tail=[3.5, 3.7, -0.9, 42.0, 2.0, 1.5, 11.25, 4.5, 12.5],
    )
    second = dict(
        number=-1, name=b"", catalogue=130, star=-5, mv=1234,
        head=[0.0, -0.0, 1e-300, -1e300, 5e-324, 1.0, -1.0, 0.5, 2.0],
        degree=2, seed=(1.0, 2.0, -3.0),
        et=0.0, begin=60294.0, end=60294.5, axis=0,
        tail=[0.25, 1.0, 0.5, 99.5, 3.0, 0.125, 14.0, 0.01, 250.0],
    )
    return [first, second]


def record(e):
    out = struct.pack("<ii", e["number"], len(e["name"])) + e["name"]
    out += struct.pack("<9d", *e["head"])
    out += struct.pack("<Bihh", e["catalogue"], e["star"], e["mv"], e["degree"])
    for seed in e["seed"]:
        out += struct.pack("<%dd" % (e["degree"] + 1), *coefficients(seed, e["degree"]))
    out += struct.pack("<dddi", e["et"], e["begin"], e["end"], e["axis"])
    out += struct.pack("<9d", *e["tail"])
    assert len(out) == 189 + len(e["name"]) + 24 * (e["degree"] + 1)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "tests", "data", "events_golden.bin")
    recs = events()
    data = struct.pack("<Ii", MAGIC, len(IDENTITY)) + IDENTITY
    data += struct.pack("<ii", VERSION, len(recs))
    for e in recs:
        data += record(e)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
