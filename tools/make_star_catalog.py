#!/usr/bin/env python3
"""Writes a binary star catalogue of 27-byte little-endian records.

Usage: make_star_catalog.py OUTFILE [SOURCE]

SOURCE defaults to /usr/share/kstars/stars.dat (Debian's kstars-data): about
126000 stars, positions of the equinox J2000 at epoch J2000.0, text columns

    RA hhmmss.ss, Dec +ddmmss.s, pmRA and pmDec in mas/yr (pmRA multiplied
    by cos(Dec)), parallax in mas, V magnitude, B-V, ...

Record layout (offset, format, content), packed without padding:

     0  int32  right ascension, 1e-7 degree, offset by -180 degrees
     4  float  yearly change of the right ascension itself, arcseconds
               (the source's pmRA divided by cos(Dec))
     8  int32  declination, 1e-7 degree
    12  float  proper motion in declination, arcseconds per year
    16  int16  parallax, 0.0001 arcsecond
    18  int16  V magnitude, hundredths
    20  int16  second magnitude, hundredths: B = V + (B-V) from the source
    22  uint8  catalogue code: 0 (unknown); the source carries no catalogue
               numbers, so a star is not labelled with one
    23  int32  star number: the star's line number in SOURCE (1-based)

The output is read back and checked against the source before the tool
reports success.
"""
import math
import struct
import sys

RECORD = struct.Struct("<ififhhhBi")
assert RECORD.size == 27

CATALOGUE_UNKNOWN = 0
DEFAULT_SOURCE = "/usr/share/kstars/stars.dat"

# Source columns: (name, first, end) with end excluded.
SOURCE_COLUMNS = {
    "ra": (0, 9),
    "dec": (10, 19),
    "pmra": (20, 29),
    "pmdec": (29, 38),
    "plx": (38, 45),
    "mag": (45, 51),
    "bv": (51, 56),
}


def field(line, name):
    first, end = SOURCE_COLUMNS[name]
    return line[first:end]


def parse_star(line):
    """One source line as (raDeg, decDeg, pmRaArcsec, pmDecArcsec, plxMas, v, b)."""
    ra = field(line, "ra")
    raHours = int(ra[0:2]) + int(ra[2:4]) / 60.0 + float(ra[4:]) / 3600.0
    dec = field(line, "dec")
    decDeg = int(dec[1:3]) + int(dec[3:5]) / 60.0 + float(dec[5:]) / 3600.0
    if dec[0] == "-":
        decDeg = -decDeg
    cosDec = math.cos(math.radians(decDeg))
    pmRaArcsec = float(field(line, "pmra")) / 1000.0 / cosDec
    pmDecArcsec = float(field(line, "pmdec")) / 1000.0
    v = float(field(line, "mag"))
    b = v + float(field(line, "bv"))
    return raHours * 15.0, decDeg, pmRaArcsec, pmDecArcsec, float(field(line, "plx")), v, b


def encode(star, lineNumber):
    raDeg, decDeg, pmRa, pmDec, plxMas, v, b = star
    raUnits = int(round((raDeg - 180.0) * 1e7))
    if raUnits >= 1800000000:  # 24h00m00s rounds onto the wrap point
        raUnits -= 3600000000
    return RECORD.pack(raUnits, pmRa, int(round(decDeg * 1e7)), pmDec,
                       int(round(plxMas * 10.0)), int(round(v * 100.0)),
                       int(round(b * 100.0)), CATALOGUE_UNKNOWN, lineNumber)


def read_source(path):
    stars = []
    with open(path, encoding="latin-1") as src:
        for number, line in enumerate(src, start=1):
            if line.startswith("#") or not line.strip():
                continue
            stars.append((number, parse_star(line)))
    return stars


def check(path, stars):
    """Reads OUTFILE back with the record layout and compares with the source."""
    with open(path, "rb") as out:
        blob = out.read()
    if len(blob) != RECORD.size * len(stars):
        sys.exit("size %d is not %d records of %d bytes" % (len(blob), len(stars), RECORD.size))
    for k, (number, star) in enumerate(stars):
        ra, pmRa, dec, pmDec, plx, mv, mp, cat, num = RECORD.unpack_from(blob, k * RECORD.size)
        raDeg = ra / 1e7 + 180.0
        ok = (abs(raDeg - star[0]) < 1e-6 and abs(dec / 1e7 - star[1]) < 1e-6
              and math.isclose(pmRa, star[2], rel_tol=1e-6, abs_tol=1e-9)
              and math.isclose(pmDec, star[3], rel_tol=1e-6, abs_tol=1e-9)
              and abs(plx / 10.0 - star[4]) < 0.051 and abs(mv / 100.0 - star[5]) < 0.0051
              and abs(mp / 100.0 - star[6]) < 0.0051 and cat == CATALOGUE_UNKNOWN
              and num == number and 0.0 <= raDeg < 360.0)
        if not ok:
            sys.exit("record %d (source line %d) does not read back" % (k, number))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: make_star_catalog.py OUTFILE [SOURCE]")
    source = sys.argv[2] if len(sys.argv) == 3 else DEFAULT_SOURCE
    stars = read_source(source)
    with open(sys.argv[1], "wb") as out:
        for number, star in stars:
            out.write(encode(star, number))
    check(sys.argv[1], stars)
    print("%s: %d stars" % (sys.argv[1], len(stars)))


if __name__ == "__main__":
    main()
