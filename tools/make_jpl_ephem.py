#!/usr/bin/env python3
"""Write Debian's DE405 Chebyshev table as a JPL binary export ephemeris.

Usage: make_jpl_ephem.py [--order little|big] [--start MJD] [--end MJD] OUTFILE

The casacore table (package casacore-data-jpl-de405) holds one row per 32-day
record: column 'MJD' is the record's first day, column 'x' its 1016
coefficients (without the two leading Julian dates) plus two zero pads, the
keyword 'Description' of 'x' the 13 x 3 pointer table, and the 156 header
constants are table keywords from DENUM to ROTEY in JPL's order.

--start/--end keep only the records that overlap [start, end] (MJD), for small
test excerpts.
"""
import argparse
import os
import struct
import sys

TABLE = "/usr/share/casacore/data/ephemerides/DE405"
MJD_TO_JD = 2400000.5
NAME_SLOTS = 400
NAME_WIDTH = 6
TITLE_WIDTH = 84
FIRST_CONSTANT = "DENUM"

try:
    import numpy as np
    import casacore.tables as ctables
except ImportError:
    # A Python of its own (pyenv, venv) may lack Debian's modules; use Debian's.
    system_python = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(system_python) and \
            os.path.exists(system_python):
        os.execv(system_python, [system_python] + sys.argv)
    raise


def record_layout(ipt):
    """Kernel size in 4-byte words and doubles per record for a 13x3 pointer table."""
    kernel = 4
    for item, (_, ncoef, nsub) in enumerate(ipt):
        kernel += ncoef * nsub * (4 if item == 11 else 6)
    return kernel, kernel // 2


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--order", choices=("little", "big"), default="little")
    ap.add_argument("--start", type=float, help="first MJD to cover")
    ap.add_argument("--end", type=float, help="last MJD to cover")
    ap.add_argument("--table", default=TABLE)
    ap.add_argument("outfile")
    args = ap.parse_args()
    bo = "<" if args.order == "little" else ">"

    tb = ctables.table(args.table, ack=False)
    kw = tb.getkeywords()
    keys = list(kw.keys())
    names = keys[keys.index(FIRST_CONSTANT):]
    values = [float(kw[n]) for n in names]
    desc = [int(v) for v in tb.getcolkeywords("x")["Description"]]
    ipt = [(desc[i], desc[13 + i], desc[26 + i]) for i in range(13)]
    kernel, ncoeff = record_layout(ipt)
    record_bytes = 4 * kernel
    step = float(kw["dMJD"])

    mjds = tb.getcol("MJD")
    rows = [i for i, m in enumerate(mjds)
            if (args.start is None or m + step >= args.start)
            and (args.end is None or m <= args.end)]
    if not rows:
        sys.exit("no records in the requested range")
    for a, b in zip(rows, rows[1:]):
        if mjds[b] != mjds[a] + step:
            sys.exit("records are not contiguous at MJD %.1f" % mjds[a])
    start_jd = mjds[rows[0]] + MJD_TO_JD
    end_jd = mjds[rows[-1]] + step + MJD_TO_JD
    denum = int(kw["DENUM"])

    titles = ["JPL Planetary Ephemeris DE%d/LE%d" % (denum, denum),
              "Start Epoch: JED= %11.1f" % start_jd,
              "Final Epoch: JED= %11.1f" % end_jd]
    header = b"".join(t.ljust(TITLE_WIDTH).encode("ascii") for t in titles)
    slots = [n.ljust(NAME_WIDTH)[:NAME_WIDTH] for n in names]
    slots += [" " * NAME_WIDTH] * (NAME_SLOTS - len(slots))
    header += "".join(slots).encode("ascii")
    header += struct.pack(bo + "3d", start_jd, end_jd, step)
    header += struct.pack(bo + "i", len(names))
    header += struct.pack(bo + "2d", float(kw["AU"]), float(kw["EMRAT"]))
    for triple in ipt[:12]:
        header += struct.pack(bo + "3i", *triple)
    header += struct.pack(bo + "i", denum)
    header += struct.pack(bo + "3i", *ipt[12])
    if len(header) > record_bytes:
        sys.exit("header does not fit one record")

    dt = np.dtype(np.float64).newbyteorder(bo)
    tmp = args.outfile + ".tmp"
    with open(tmp, "wb") as out:
        out.write(header.ljust(record_bytes, b"\0"))
        consts = np.zeros(ncoeff, dtype=dt)
        consts[:len(values)] = values
        out.write(consts.tobytes())
        for i in rows:
            coeffs = np.asarray(tb.getcell("x", i), dtype=np.float64)
            rec = np.zeros(ncoeff, dtype=dt)
            rec[0] = mjds[i] + MJD_TO_JD
            rec[1] = mjds[i] + step + MJD_TO_JD
            rec[2:] = coeffs[:ncoeff - 2]
            out.write(rec.tobytes())
    os.replace(tmp, args.outfile)


if __name__ == "__main__":
    main()
