#!/usr/bin/env python3
"""Write the damaged ephemeris fixtures of the fuzz regression tests.

Usage: make_fuzz_ephem_fixtures.py OUTDIR

fuzz_ephem_offgrid_step.bin: a two-record DE405 excerpt (make_jpl_ephem.py)
whose header start, end and step are moved off the half-day grid (a step of
0.10001 day starting 0.2 day before MJD 60010.25), so that the time 60010.25
lies in the file but two steps beyond the record its index points to.

fuzz_ephem_tiny_step.bin: the header and constants records of the same
excerpt with start = end = JD 0 and a denormal step (5.4e-312 day, as a fuzzed
header had it), so that the count of steps to JD 0 is far beyond any record
index; every body stays in the file, which the reader requires.
"""
import os
import struct
import subprocess
import sys
import tempfile

HEADER_OFFSET = 2652
MJD_TO_JD = 2400000.5
TIME_MJD = 60010.25
STEP_DAYS = 0.10001
LEAD_DAYS = 0.2
RECORD_BYTES = 8144
# The fuzzed header's step, bit for bit.
TINY_STEP_BITS = 0xFFC0400000


def main():
    out = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as tmp:
        excerpt = os.path.join(tmp, "two.bin")
        subprocess.check_call([sys.executable, os.path.join(here, "make_jpl_ephem.py"),
                               "--start", "60010", "--end", "60040", excerpt])
        data = bytearray(open(excerpt, "rb").read())
    tiny = bytearray(data[:2 * RECORD_BYTES])
    tiny[HEADER_OFFSET:HEADER_OFFSET + 24] = struct.pack("<2dQ", 0.0, 0.0, TINY_STEP_BITS)
    with open(os.path.join(out, "fuzz_ephem_tiny_step.bin"), "wb") as f:
        f.write(tiny)
    start = TIME_MJD + MJD_TO_JD - LEAD_DAYS
    data[HEADER_OFFSET:HEADER_OFFSET + 24] = struct.pack("<3d", start, start + LEAD_DAYS, STEP_DAYS)
    with open(os.path.join(out, "fuzz_ephem_offgrid_step.bin"), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
