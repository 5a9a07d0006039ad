#!/usr/bin/env python3
"""Figures of the events of a search, for comparing a run with an independent
prediction or with another run of the program.

From the events file alone (its layout, not the program's reader): for every
event the closest approach of the shadow axis to the Earth's centre on the
fundamental plane (km, UTC) and the shadow's speed there (km/s). With
--against OLD: the shift of each event's centre line against the same
asteroid and star in OLD, on the fundamental plane, across the path (km) and
along it (s, positive when the new shadow passes later), and on the ground
(km from the new centre at the closest approach to the old ground track). With --table OUT
--lon L ...: where the centre line printed in OUT (the search's standard
output with OutputType 0) crosses the meridian L (degrees east), by cubic
interpolation of the printed minutes.

Usage: event_figures.py EVENTS [--against OLD] [--table OUT --lon L ...]
                        [--au KM]
"""
import argparse
import math
import re
import struct

# km per AU of DE405 (its header constant "AU"); the series hold AU.
DE405_AU_KM = 149597870.691
SECONDS_PER_DAY = 86400.0


def read_events(path):
    """The records of an events file as dicts (layout of the events file)."""
    with open(path, "rb") as f:
        b = f.read()
    off = 0

    def take(fmt):
        nonlocal off
        values = struct.unpack_from("<" + fmt, b, off)
        off += struct.calcsize("<" + fmt)
        return values

    magic, length = take("Ii")
    if magic != 0x0F0F0F0F:
        raise SystemExit(path + ": not an events file")
    off += length
    _version, count = take("ii")
    events = []
    for _ in range(count):
        number, name_length = take("ii")
        name = b[off:off + name_length].decode("latin-1").strip()
        off += name_length
        off += 9 * 8  # diameter, angular uncertainty, epoch and elements
        _catalogue, star, _mv, degree = take("Bihh")
        cx = take("%dd" % (degree + 1))
        cy = take("%dd" % (degree + 1))
        cz = take("%dd" % (degree + 1))
        _et, begin, end = take("3d")
        _axis, _duration, ra, dec = take("i3d")
        off += 6 * 8
        events.append(dict(number=number, name=name, star=star, cheb=(cx, cy, cz),
                           begin=begin, end=end, ra=ra, dec=dec))
    if off != len(b):
        raise SystemExit(path + ": trailing bytes")
    return events


def cheb_value(coefficients, begin, end, t):
    """Chebyshev series with the first coefficient halved, over [begin, end]."""
    x = (2.0 * t - begin - end) / (end - begin)
    f1 = f2 = 0.0
    for c in reversed(coefficients[1:]):
        f1, f2 = 2.0 * x * f1 - f2 + c, f1
    return x * f1 - f2 + coefficients[0] / 2.0


def axis_point(event, t, au):
    """Shadow axis on the fundamental plane at UTC t (km, true frame)."""
    p = [cheb_value(c, event["begin"], event["end"], t) * au for c in event["cheb"]]
    s = (math.cos(event["dec"]) * math.cos(event["ra"]),
         math.cos(event["dec"]) * math.sin(event["ra"]), math.sin(event["dec"]))
    u = sum(a * b for a, b in zip(p, s))
    return [a - u * b for a, b in zip(p, s)]


def norm(v):
    return math.sqrt(sum(a * a for a in v))


def closest_approach(event, au):
    """(time, distance km, speed km/s) of the least axis distance."""
    begin, end = event["begin"], event["end"]
    n = 2000
    times = [begin + (end - begin) * k / n for k in range(n + 1)]
    k = min(range(n + 1), key=lambda i: norm(axis_point(event, times[i], au)))
    lo, hi = times[max(k - 1, 0)], times[min(k + 1, n)]
    g = (math.sqrt(5.0) - 1.0) / 2.0
    for _ in range(100):  # golden section on a convex stretch
        a, b = hi - g * (hi - lo), lo + g * (hi - lo)
        if norm(axis_point(event, a, au)) < norm(axis_point(event, b, au)):
            hi = b
        else:
            lo = a
    t = (lo + hi) / 2.0
    return t, norm(axis_point(event, t, au)), speed(event, t, au)


def speed(event, t, au):
    """Speed (km/s) of the axis point at t, by central differences of a
    second (less in a short event) inside the series' interval."""
    h = min(1.0 / SECONDS_PER_DAY, (event["end"] - event["begin"]) / 4)
    t = min(max(t, event["begin"] + h), event["end"] - h)
    a0, a1 = axis_point(event, t - h, au), axis_point(event, t + h, au)
    return norm([x - y for x, y in zip(a1, a0)]) / (2.0 * h * SECONDS_PER_DAY)


def centre_line_shift(new, old, au):
    """(across km, along s) of new's axis against old's at new's closest
    approach (or the nearest time both series cover)."""
    t = min(max(closest_approach(new, au)[0], old["begin"]), old["end"])
    t = min(max(t, new["begin"]), new["end"])
    h = min(1.0 / SECONDS_PER_DAY, (new["end"] - new["begin"]) / 4)
    a = axis_point(new, t, au)
    motion = [x - y for x, y in zip(axis_point(new, t + h, au), axis_point(new, t - h, au))]
    v = norm(motion) / (2.0 * h * SECONDS_PER_DAY)
    m = [x / norm(motion) for x in motion]
    d = [x - y for x, y in zip(a, axis_point(old, t, au))]
    along = sum(x * y for x, y in zip(d, m))
    across = norm([x - along * y for x, y in zip(d, m)])
    return across, -along / v


EARTH_RADIUS_KM = 6378.137
AXIS_RATIO = 0.996647


def gmst(t):
    """Mean sidereal angle (radians) at MJD t taken as UT1 (IAU 1982)."""
    d = t - 51544.5
    c = d / 36525.0
    seconds = 67310.54841 + (876600.0 * 3600.0 + 8640184.812866) * c + 0.093104 * c * c \
        - 6.2e-6 * c * c * c
    return math.fmod(seconds / 240.0, 360.0) * math.pi / 180.0


def ground_point(event, t, au):
    """Where the shadow axis meets the flattened Earth at UTC t, turned by
    the mean sidereal angle alone (km), or None off the Earth. Precession
    and nutation are left out: they turn two nearby paths alike and leave
    the distance between them."""
    p = [cheb_value(c, event["begin"], event["end"], t) * au for c in event["cheb"]]
    p[2] /= AXIS_RATIO
    s = [math.cos(event["dec"]) * math.cos(event["ra"]),
         math.cos(event["dec"]) * math.sin(event["ra"]), math.sin(event["dec"]) / AXIS_RATIO]
    n = norm(s)
    s = [a / n for a in s]
    u = sum(a * b for a, b in zip(p, s))
    dd = u * u + EARTH_RADIUS_KM ** 2 - sum(a * a for a in p)
    if dd <= 0.0:
        return None
    x = [a + b * (math.sqrt(dd) - u) for a, b in zip(p, s)]
    x[2] *= AXIS_RATIO
    theta = gmst(t)
    return [math.cos(theta) * x[0] + math.sin(theta) * x[1],
            -math.sin(theta) * x[0] + math.cos(theta) * x[1], x[2]]


def ground_shift(new, old, au):
    """Distance (km) on the ground from new's shadow centre at its closest
    approach to old's ground track, or None when new's axis misses the
    Earth there."""
    t = closest_approach(new, au)[0]
    x = ground_point(new, t, au)
    if x is None:
        return None

    def gap(t_old):
        y = ground_point(old, min(max(t_old, old["begin"]), old["end"]), au)
        return 1e99 if y is None else norm([a - b for a, b in zip(x, y)])

    step = 0.05 / SECONDS_PER_DAY
    times = [t + k * step for k in range(-400, 401)]
    k = min(range(len(times)), key=lambda i: gap(times[i]))
    lo, hi = times[max(k - 1, 0)], times[min(k + 1, len(times) - 1)]
    g = (math.sqrt(5.0) - 1.0) / 2.0
    for _ in range(60):
        a, b = hi - g * (hi - lo), lo + g * (hi - lo)
        if gap(a) < gap(b):
            hi = b
        else:
            lo = a
    return gap((lo + hi) / 2.0)


# A centre-line table line: date, time, longitude (...") latitude (...
TABLE = re.compile(r"^(\d{4})/(\d\d)/(\d\d) (\d\d):(\d\d):(\d\d) +"
                   r"(-?[\d.]+)\(.*?\"\) +(-?[\d.]+)\(")


def mjd(year, month, day, hour, minute, second):
    a = (14 - month) // 12
    y, m = year + 4800 - a, month + 12 * a - 3
    jdn = day + (153 * m + 2) // 5 + 365 * y + y // 4 - y // 100 + y // 400 - 32045
    return jdn - 2400001 + (hour + (minute + second / 60.0) / 60.0) / 24.0


def printed_lines(path):
    """{(asteroid, star): [(mjd, lon, lat)]} of the centre-line tables."""
    tables, key = {}, None
    asteroid = None
    with open(path, encoding="latin-1") as f:
        for line in f:
            if line.startswith("Asteroid: "):
                asteroid = int(line.split()[1])
            elif line.startswith("Star: ") and asteroid is not None:
                key = (asteroid, int(line.split()[2]))
                tables[key] = []
            elif key is not None:
                m = TABLE.match(line)
                if m:
                    v = [int(x) for x in m.groups()[:6]]
                    tables[key].append((mjd(*v), float(m.group(7)), float(m.group(8))))
    return tables


def interpolate(xs, ys, x):
    """Cubic through the four points around x (xs monotonic)."""
    order = sorted(range(len(xs)), key=lambda i: xs[i])
    xs, ys = [xs[i] for i in order], [ys[i] for i in order]
    i = 1
    while i + 1 < len(xs) and xs[i] < x:
        i += 1
    first = min(max(i - 2, 0), len(xs) - 4)
    y = 0.0
    for j in range(first, first + 4):
        w = 1.0
        for k in range(first, first + 4):
            if k != j:
                w *= (x - xs[k]) / (xs[j] - xs[k])
        y += w * ys[j]
    return y


def utc(t):
    seconds = (t - math.floor(t)) * SECONDS_PER_DAY
    return "%02d:%02d:%05.2f" % (seconds // 3600, seconds % 3600 // 60, seconds % 60)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("events")
    parser.add_argument("--against")
    parser.add_argument("--table")
    parser.add_argument("--lon", type=float, action="append", default=[])
    parser.add_argument("--au", type=float, default=DE405_AU_KM)
    args = parser.parse_args()
    events = read_events(args.events)
    old = {}
    if args.against:
        old = {(e["number"], e["star"]): e for e in read_events(args.against)}
    tables = printed_lines(args.table) if args.table else {}
    for e in events:
        t, distance, v = closest_approach(e, args.au)
        line = "%6d %-18s star %9d  closest %9.2f km at %s UTC  speed %7.3f km/s" % (
            e["number"], e["name"], e["star"], distance, utc(t), v)
        if args.against:
            o = old.get((e["number"], e["star"]))
            if o is None:
                line += "  (not in the other run)"
            else:
                across, along = centre_line_shift(e, o, args.au)
                line += "  shift %7.3f km across, %+7.3f s along" % (across, along)
                ground = ground_shift(e, o, args.au)
                line += ", ground %s" % ("%7.3f km" % ground if ground is not None else "off Earth")
        print(line)
        points = tables.get((e["number"], e["star"]), [])
        for lon in args.lon:
            if len(points) < 4 or not min(p[1] for p in points) < lon < max(p[1] for p in points):
                continue
            lons = [p[1] for p in points]
            lat = interpolate(lons, [p[2] for p in points], lon)
            when = interpolate(lons, [p[0] for p in points], lon)
            print("       centre line at %.2f: %s UTC, latitude %.3f" % (lon, utc(when), lat))


if __name__ == "__main__":
    main()
