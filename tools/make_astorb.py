#!/usr/bin/env python3
"""Writes an asteroid orbit file in the fixed-column layout read by AstOrbReader.

Usage: make_astorb.py OUTFILE [SOURCE]

SOURCE defaults to /usr/share/kstars/asteroids.dat (Debian's kstars-data):
JSON of JPL small-body elements (osculating epoch as an MJD, angles in
degrees, a in AU, H for every object, G and the diameter for some).

Every record is 267 characters and a newline (268 bytes). What goes into
each column:
  number, name         from full_name: "  1079 Mimosa (1927 AD)" gives 1079 and
                       "Mimosa"; an unnumbered object gets a blank number and
                       its designation as name
  H, diameter          from the source; a diameter it lacks is left blank (the
                       reader derives it from H)
  G                    from the source; where it lacks G: 0.15, the usual
                       default slope of the H-G system
  epoch                the calendar date of epoch_mjd (all epochs are whole days)
  M, w, node, i, e, a  from the source
The source has none of the other columns; the tool writes
  orbit computer       "JPL SBDB"
  B-V, taxonomic class blank
  codes 1-6, arc, number of observations       0
  computation date, and the dates of the four uncertainty columns: the epoch
  uncertainties (current, its rate, next peak, greatest peak, greatest peak
  at the next opportunity)                     0
Left out: (1927 LA), whose epoch lies before the planetary ephemeris' start,
134340 Pluto, a body of the ephemeris itself, and any object without one of
the required elements (reported on standard error).

The output is read back with the column layout and checked against the
source before the tool reports success.
"""
import json
import sys

DEFAULT_SOURCE = "/usr/share/kstars/asteroids.dat"
LINE_LENGTH = 267
DEFAULT_SLOPE = 0.15
ORBIT_COMPUTER = "JPL SBDB"
LEFT_OUT = ("(1927 LA)", "134340 Pluto")

# (key, column, width, kind) of every field written; kind "s" left-aligned
# text, "i" integer, "d" a month or day (two digits), a number n a decimal
# number with n decimals (fewer when the value would not fit otherwise).
LAYOUT = [
    ("number", 0, 6, "i"), ("name", 7, 18, "s"), ("computer", 26, 15, "s"),
    ("H", 42, 5, 2), ("G", 48, 5, 2), ("colour", 54, 4, 2),
    ("diameter", 59, 5, 1), ("taxonomic", 65, 4, "s"),
    ("code1", 70, 4, "i"), ("code2", 74, 4, "i"), ("code3", 78, 4, "i"),
    ("code4", 82, 4, "i"), ("code5", 86, 4, "i"), ("code6", 90, 4, "i"),
    ("arc", 95, 5, "i"), ("observations", 100, 5, "i"),
    ("epochYear", 106, 4, "i"), ("epochMonth", 110, 2, "d"), ("epochDay", 112, 2, "d"),
    ("M", 115, 10, 6), ("W", 126, 10, 6), ("O", 137, 10, 6),
    ("I", 147, 10, 6), ("E", 158, 10, 8), ("A", 169, 12, 8),
    ("compYear", 182, 4, "i"), ("compMonth", 186, 2, "d"), ("compDay", 188, 2, "d"),
    ("ceu", 191, 7, 2), ("ceuRate", 199, 8, 2),
    ("ceuYear", 208, 4, "i"), ("ceuMonth", 212, 2, "d"), ("ceuDay", 214, 2, "d"),
    ("peu", 217, 7, 2),
    ("peuYear", 225, 4, "i"), ("peuMonth", 229, 2, "d"), ("peuDay", 231, 2, "d"),
    ("geu", 234, 7, 2),
    ("geuYear", 242, 4, "i"), ("geuMonth", 246, 2, "d"), ("geuDay", 248, 2, "d"),
    ("geu2", 251, 7, 2),
    ("geu2Year", 259, 4, "i"), ("geu2Month", 263, 2, "d"), ("geu2Day", 265, 2, "d"),
]
DATE_PREFIXES = ("epoch", "comp", "ceu", "peu", "geu", "geu2")


def date_from_mjd(mjd):
    """Gregorian calendar date of 0h of the given whole MJD."""
    jd = mjd + 2400001  # Julian day number of the date
    a = jd + 32044
    b = (4 * a + 3) // 146097
    c = a - 146097 * b // 4
    d = (4 * c + 3) // 1461
    e = c - 1461 * d // 4
    m = (5 * e + 2) // 153
    day = e - (153 * m + 2) // 5 + 1
    month = m + 3 - 12 * (m // 10)
    year = 100 * b + d - 4800 + m // 10
    return year, month, day


def mjd_from_date(year, month, day):
    """MJD of 0h of a Gregorian calendar date (the inverse of date_from_mjd)."""
    a = (14 - month) // 12
    y = year + 4800 - a
    m = month + 12 * a - 3
    jdn = day + (153 * m + 2) // 5 + 365 * y + y // 4 - y // 100 + y // 400 - 32045
    return jdn - 2400001


def format_field(value, width, kind):
    if value is None:
        return " " * width
    if kind == "s":
        text = value.ljust(width)
    elif kind == "i":
        text = "%*d" % (width, value)
    elif kind == "d":
        text = "%02d" % value
    else:
        text = None
        for decimals in range(kind, -1, -1):
            candidate = "%*.*f" % (width, decimals, value)
            if len(candidate) == width:
                text = candidate
                break
    if text is None or len(text) != width:
        raise ValueError("%r does not fit %d columns" % (value, width))
    return text


def split_name(fullName):
    """(number or None, name) from the source's full_name."""
    text = fullName.strip()
    if text.startswith("("):
        return None, text.strip("()")
    number, rest = text.split(" ", 1)
    return int(number), rest.split(" (")[0].strip()


def record_values(row, ix):
    def value(key):
        text = row[ix[key]]
        return None if text is None else float(text)

    number, name = split_name(row[ix["full_name"]])
    epoch = int(value("epoch_mjd"))
    values = {
        "epochMjd": epoch,
        "number": number, "name": name[:18], "computer": ORBIT_COMPUTER,
        "H": value("H"), "G": value("G"), "colour": None,
        "diameter": value("diameter"), "taxonomic": None,
        "arc": 0, "observations": 0,
        "M": value("ma"), "W": value("w"), "O": value("om"), "I": value("i"),
        "E": value("e"), "A": value("a"),
        "ceu": 0.0, "ceuRate": 0.0, "peu": 0.0, "geu": 0.0, "geu2": 0.0,
    }
    if values["G"] is None:
        values["G"] = DEFAULT_SLOPE
    for k in range(1, 7):
        values["code%d" % k] = 0
    year, month, day = date_from_mjd(epoch)
    for prefix in DATE_PREFIXES:
        values[prefix + "Year"], values[prefix + "Month"], values[prefix + "Day"] = year, month, day
    return values


def make_line(values):
    line = [" "] * LINE_LENGTH
    for key, column, width, kind in LAYOUT:
        line[column:column + width] = format_field(values[key], width, kind)
    return "".join(line)


def read_back(line):
    """The fields of one written line, parsed with the column layout."""
    fields = {}
    for key, column, width, kind in LAYOUT:
        text = line[column:column + width]
        if kind == "s":
            fields[key] = text.rstrip() or None
        elif not text.strip():
            fields[key] = None
        else:
            fields[key] = int(text) if kind in ("i", "d") else float(text)
    return fields


def check(path, records):
    with open(path, "rb") as out:
        blob = out.read()
    recordLength = LINE_LENGTH + 1
    if len(blob) != recordLength * len(records):
        sys.exit("size %d is not %d records of %d bytes" % (len(blob), len(records), recordLength))
    for k, values in enumerate(records):
        line = blob[k * recordLength:(k + 1) * recordLength].decode("ascii")
        if not line.endswith("\n"):
            sys.exit("record %d does not end in a newline" % k)
        fields = read_back(line[:-1])
        epoch = mjd_from_date(fields["epochYear"], fields["epochMonth"], fields["epochDay"])
        if epoch != values["epochMjd"]:
            sys.exit("record %d: epoch date gives MJD %d, not %d" % (k, epoch, values["epochMjd"]))
        for key, column, width, kind in LAYOUT:
            want, got = values[key], fields[key]
            if isinstance(kind, int) and want is not None and got is not None:
                # Rounded to the field's last decimal place.
                digits = format_field(want, width, kind)
                tolerance = 0.51 * 10.0 ** -(len(digits) - digits.index(".") - 1) if "." in digits else 0.51
                same = abs(want - got) <= tolerance
            else:
                same = want == got
            if not same:
                sys.exit("record %d, column %s: wrote %r, read %r" % (k, key, want, got))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: make_astorb.py OUTFILE [SOURCE]")
    source = sys.argv[2] if len(sys.argv) == 3 else DEFAULT_SOURCE
    with open(source) as src:
        doc = json.load(src)
    ix = {key: i for i, key in enumerate(doc["fields"])}
    required = ("epoch_mjd", "ma", "w", "om", "i", "e", "a")
    records = []
    for row in doc["data"]:
        fullName = row[ix["full_name"]]
        if any(fullName.strip().startswith(name) for name in LEFT_OUT):
            continue
        if any(row[ix[key]] is None for key in required):
            print("left out %s: no %s" % (fullName.strip(), ", ".join(
                key for key in required if row[ix[key]] is None)), file=sys.stderr)
            continue
        records.append(record_values(row, ix))
    with open(sys.argv[1], "w", newline="\n") as out:
        for values in records:
            out.write(make_line(values) + "\n")
    check(sys.argv[1], records)
    print("%s: %d asteroids" % (sys.argv[1], len(records)))


if __name__ == "__main__":
    main()
