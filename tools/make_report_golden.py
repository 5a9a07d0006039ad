#!/usr/bin/env python3
"""Writes the golden site reports tests/data/report_golden.txt, .ltx and .htm
from tests/data/report_events.txt, built directly from the report layouts and
independently of the program's writer.

Usage: make_report_golden.py [fixture] [output stem]
"""
import math
import os
import struct
import sys

IDENTITY = "Quorvel 2.2.0 BETA"
CREDIT = "Computed by Quorvel, the asteroid occultation predictor."
DEG = 57.29577951308232
FLT_MAX = struct.unpack("<f", struct.pack("<f", 3.4028235e38))[0]
KEYS = [1, 2, 4, 8, 16, 32, 64, 128, 256]
CAPTIONS = {
    1: "Sorted by date/time.", 2: "Sorted by asteroid number.", 4: "Sorted by mag. drop.",
    8: "Sorted by distance.", 16: "Sorted by duration.", 32: "Sorted by probability.",
    64: "Sorted by probability in nearest point.", 128: "Sorted by star magnitude.",
    256: "Sorted by uncertenty.",
}
RULE = "-" * 236 + "\n"
GROUP = ("                    ============== Asteroid ===============       Min     Max      "
         "  Nearest point                      Center  ===========================  Star ====="
         "============================ ==== Sun === ====== Moon =======        \n")
COLUMNS = ("   Date      Time   Number       Name       Diam(km)  AMag.  Drop Dist(km)Durat(s)Lo"
           "ngitude     Latitude Azimuth  Prob.  Prob.  Cat.  Number    SMag.        RA          "
           "    Dec       Alt. Azimuth Dist.   Alt. Dist.   Alt.  Phase Uncert.\n")
DEGSIGN = "\\ensuremath{^{\\circ}}"
# Scales a turned table page down to the room between margins as wide as the
# left one when it is wider than that room; a page that fits is set as it is.
SCALE_TO_SHEET = r"""\newsavebox{\tablepage}
\newlength{\sheetroom}
\let\turnedpage\sideways
\let\endturnedpage\endsideways
\renewenvironment{sideways}{\begin{lrbox}{\tablepage}}{\end{lrbox}%
  \setlength{\sheetroom}{\dimexpr\paperwidth-(1in+\hoffset+\oddsidemargin+\parindent)*2\relax}%
  \ifdim\dimexpr\ht\tablepage+\dp\tablepage\relax>\sheetroom
    \sbox{\tablepage}{\resizebox*{!}{\sheetroom}{\usebox{\tablepage}}}%
  \fi
  \begin{turnedpage}\usebox{\tablepage}\end{turnedpage}}

"""


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def dms(x):
    a = abs(x)
    d = int(a)
    a = 60 * (a - d)
    m = int(a)
    s = 60 * (a - m)
    if x < 0:
        if d != 0:
            d = -d
        elif m != 0:
            m = -m
        else:
            s = -s
    return d, m, s


def date_time(mjd):
    a = int(mjd + 2400001.0)
    if a < 2299161:
        c = a + 1524
    else:
        b = int((a - 1867216.25) / 36524.25)
        c = a + b - int(b / 4) + 1525
    d = int((c - 122.1) / 365.25)
    e = 365 * d + int(d / 4)
    f = int((c - e) / 30.6001)
    day = c - e - int(30.6001 * f)
    month = f - 1 - 12 * int(f / 14)
    year = d - 4715 - int((7 + month) / 10)
    hour, minute, second = dms(24 * (mjd - math.floor(mjd)))
    return year, month, day, hour, minute, second


def catalogue(code):
    return {0: "UNKNOWN", 2: "HIP", 130: "UCAC2"}.get(code & 0xFF, "TYC")


def value(pe, key):
    return {1: pe["time"], 2: pe["number"], 4: pe["drop"], 8: pe["distance"],
            16: pe["maxDuration"], 32: pe["probability"], 64: pe["centerProbability"],
            128: pe["mv"], 256: pe["uncertainty"]}.get(key, pe["time"])


def compare(a, b, key):
    x, y = value(a, key), value(b, key)
    return 1 if x > y else (-1 if x < y else 0)


def quicksort(a, first, last, key):
    while True:
        p = a[(first + last) // 2]
        i, j = first, last
        while True:
            while compare(a[i], p, key) < 0:
                i += 1
            while compare(a[j], p, key) > 0:
                j -= 1
            if i <= j:
                a[i], a[j] = a[j], a[i]
                i += 1
                j -= 1
            if i > j:
                break
        if first < j:
            quicksort(a, first, j, key)
        if i < last:
            first = i
            continue
        return


def read_fixture(path):
    site, events = None, []
    names = ("number name catalogue star mv diameter amag drop maxDuration starRA starDec "
             "moonPhase sunDistance moonDistance uncertainty").split()
    pnames = ("time distance starAltitude sunAltitude moonAltitude longitude latitude "
              "probability centerProbability bearing starAzimuth").split()
    for line in open(path):
        t = line.split()
        if not t or t[0].startswith("#"):
            continue
        if t[0] == "site":
            site = dict(name=t[1], email=t[2], outputTypes=int(t[3]), sortType=int(t[4]),
                        lon=f32(float(t[5])), lat=f32(float(t[6])), maxDistance=float(t[7]),
                        maxMv=f32(float(t[8])), minDuration=float(t[9]),
                        maxSunElevation=float(t[10]), minDrop=float(t[11]),
                        minProbability=float(t[12]), minCenterProbability=float(t[13]),
                        minStarElevation=float(t[14]))
        else:
            bar = t.index("|")
            e = dict(zip(names, t[1:bar]))
            for k in names:
                if k != "name":
                    e[k] = int(e[k]) if k in ("number", "catalogue", "star", "mv") else float(e[k])
            e["dropKey"] = e["drop"]
            pe = dict(zip(pnames, (float(v) for v in t[bar + 1:])))
            pe.update(e)
            events.append(pe)
    return site, events


def txt_report(site, events, escape=lambda s: s):
    out = []
    put = lambda s: out.append(escape(s))
    lon, lat = site["lon"], site["lat"]
    def hdms(x):
        d, m, s = dms(x)
        return "%do%02d'%04.1f\"" % (d, m, s)
    put("Observation point: %s EMail: %s\n" % (site["name"], site["email"]))
    put("Longitude = %7.3f (%s) Latitude = %7.3f (%s)\n" % (lon, hdms(lon), lat, hdms(lat)))
    put("Maximal Distance = %5.1f\n" % site["maxDistance"])
    if site["maxMv"] != FLT_MAX:
        put("Maximal Mv = %5.2f\n" % site["maxMv"])
    put("Minimal Duration = %5.1fs\n" % site["minDuration"])
    put("Maximal Sun Elevation = %4.1f\n" % site["maxSunElevation"])
    put("Minimal drop: %4.1f\n" % site["minDrop"])
    put("Minimal probability: %4.1f\n" % site["minProbability"])
    put("Minimal probability in nearest point: %4.1f\n" % site["minCenterProbability"])
    put("Minimal star elevation: %4.1f\n" % site["minStarElevation"])
    put("Program: %s\n" % IDENTITY)
    put(CREDIT + "\n")
    put("Events number: %d\n\n\n" % len(events))
    for key in KEYS:
        if not site["sortType"] & key:
            continue
        put(CAPTIONS[key] + "\n")
        put(RULE + GROUP + COLUMNS + RULE)
        quicksort(events, 0, len(events) - 1, key)
        for pe in events:
            y, mo, d, h, mi, s = date_time(pe["time"])
            ang = lambda x, f: f % dms(x)
            put("%d/%02d/%02d %02d:%02d:%02.0f" % (y, mo, d, h, mi, s)
                + " %6d %-18s %6.1f %6.2f %5.2f %5.0f %5.1f " % (
                    pe["number"], pe["name"], pe["diameter"], pe["amag"], pe["drop"],
                    pe["distance"], pe["maxDuration"])
                + ang(pe["longitude"] * DEG, "%4do%02d'%04.1f\" ")
                + ang(pe["latitude"] * DEG, "%4do%02d'%04.1f\" ")
                + "%6.1f %5.1f%% %5.1f%% %5s %-10d %5.2f " % (
                    pe["bearing"] * DEG, pe["probability"], pe["centerProbability"],
                    catalogue(pe["catalogue"]), pe["star"], pe["mv"] / 100.0)
                + ang(pe["starRA"] * DEG / 15.0, "%4dh%02dm%06.3fs ")
                + ang(pe["starDec"] * DEG, "%4do%02d'%06.3f\" ")
                + "%5.1f %7.1f %5.1f %6.1f %5.1f %6.1f %5.1f%% %7.0f\n" % (
                    pe["starAltitude"] * DEG, pe["starAzimuth"] * DEG, pe["sunDistance"] * DEG,
                    pe["sunAltitude"] * DEG, pe["moonDistance"] * DEG, pe["moonAltitude"] * DEG,
                    pe["moonPhase"], pe["uncertainty"]))
        put(RULE + "\n")
    return "".join(out)


def latex_escape(s):
    table = {"\\": "\\textbackslash{}", "{": "\\{", "}": "\\}", "$": "\\$", "&": "\\&",
             "#": "\\#", "^": "\\textasciicircum{}", "_": "\\_", "%": "\\%",
             "~": "\\textasciitilde{}"}
    return "".join(table.get(c, " " if ord(c) < 32 or ord(c) == 127 else c) for c in s)


def ltx_report(site, events):
    out = []
    lon, lat = site["lon"], site["lat"]
    def pos():
        (a, b, c), (d, e, f) = dms(lon), dms(lat)
        return ("Longitude = $%6.3f (%d%s%02d'%04.1f'')$ Latitude = $%6.3f (%d%s%02d'%04.1f'')$"
                "\\newline\n" % (lon, a, DEGSIGN, b, c, lat, d, DEGSIGN, e, f))
    out.append("\\documentclass[10pt,a4paper]{article}\n\\usepackage{rotating}\n"
               "\\usepackage{SIunits}\n\n" + SCALE_TO_SHEET + "\\pagestyle{empty}\n\n"
               "\\begin{document}\n\n"
               "\\title{Occultations table}\n\n\\author{}\n\n\\date{}\n\n\\maketitle\n\n")
    out.append("\\noindent Observation point: %s\\newline\n" % latex_escape(site["name"]))
    out.append("EMail: %s\\newline\n" % latex_escape(site["email"]))
    out.append(pos())
    out.append("Maximal Distance = %5.1f\\newline\n" % site["maxDistance"])
    if site["maxMv"] != FLT_MAX:
        out.append("Maximal Mv = %5.2f\\newline\n" % site["maxMv"])
    out.append("Minimal Duration = %5.1fs\\newline\n" % site["minDuration"])
    for text, k in (("Maximal Sun Elevation = ", "maxSunElevation"), ("Minimal drop: ", "minDrop"),
                    ("Minimal probability: ", "minProbability"),
                    ("Minimal probability in nearest point: ", "minCenterProbability"),
                    ("Minimal star elevation: ", "minStarElevation")):
        out.append("%s%4.1f\\newline\n" % (text, site[k]))
    out.append("Program: %s\\newline\n%s\\newline\n" % (IDENTITY, CREDIT))
    out.append("Events number: %d\\newline\n\n" % len(events))
    out.append("\\pagebreak\n\n\\oddsidemargin=-2cm\n\\topmargin=-3cm\n\\textwidth=19cm\n"
               "\\textheight=23.5cm\n\n")
    table = 0
    for key in KEYS:
        if not site["sortType"] & key:
            continue
        table += 1
        quicksort(events, 0, len(events) - 1, key)
        for page in range((len(events) + 19) // 20):
            out.append("{\\small\n\n\\begin{sideways}\n\n\\begin{tabular}{|p{1.6cm}|p{2.0cm}|"
                       "p{0.8cm}|p{0.7cm}|p{0.6cm}|p{0.6cm}|p{0.6cm}|p{1.7cm}|p{0.4cm}|p{0.7cm}|"
                       "p{1.4cm}|p{0.7cm}|p{2.2cm}|p{0.6cm}|p{0.4cm}|p{0.6cm}|p{0.7cm}|p{0.6cm}|"
                       "p{0.7cm}|p{0.7cm}|p{0.7cm}|}\n\\hline\n\\multicolumn{8}{|l|}{\n")
            out.append(pos())
            out.append("} &\n\\multicolumn{5}{l|}{\n%s\n} &\n\\multicolumn{2}{l|}{\nTable %d\n} &\n"
                       "\\multicolumn{2}{l|}{\nPage %d\n} &\n\\multicolumn{4}{l|}{%s\n"
                       % (CAPTIONS[key], table, page + 1, IDENTITY))
            out.append("} \\\\\n\\hline\n\\hline\n\n")
            out.append("&\n\\multicolumn{3}{|c|}{Asteroid} &\n\\multicolumn{3}{c|}{} &\n"
                       "\\multicolumn{2}{c|}{Nearest point} &\n&\n\\multicolumn{5}{|c|}{Star} &\n"
                       "\\multicolumn{2}{c|}{Sun} &\n\\multicolumn{3}{c|}{Moon} &\n\\\\\n"
                       "\\hline\nDate Time (UTC) &\nNumber Name &\nDiam (km) &\nMag &\nDrop &\n"
                       "Dist (km) &\nDurat (sec) &\nLongitude Latitude &\nAz &\nProb (\\%) &\n"
                       "Catalog Number &\nMag &\nRA Dec &\nAlt &\nAz &\nDist &\nAlt &\nDist &\n"
                       "Alt &\nPhase (\\%)&\n$\\sigma_{km}$\n\\\\\n\\hline\n\n")
            for pe in events[20 * page:20 * page + 20]:
                y, mo, d, h, mi, s = date_time(pe["time"])
                cells = ["%d/%02d/%02d %02d:%02d:%02.0f" % (y, mo, d, h, mi, s),
                         "%d %s" % (pe["number"], latex_escape(pe["name"])),
                         "%6.1f" % pe["diameter"], " %6.2f" % pe["amag"], "%5.2f" % pe["drop"],
                         "%5.0f" % pe["distance"], "%5.1f" % pe["maxDuration"]]
                lo, la = dms(pe["longitude"] * DEG), dms(pe["latitude"] * DEG)
                cells.append("$%d%s%02d'%02.0f''$ \\linebreak $%d%s%02d'%02.0f''$" % (
                    lo[0], DEGSIGN, lo[1], lo[2], la[0], DEGSIGN, la[1], la[2]))
                cells.append(" %3.0f" % (pe["bearing"] * DEG))
                cells.append("%5.1f %5.1f" % (pe["probability"], pe["centerProbability"]))
                cells.append("%s %d" % (catalogue(pe["catalogue"]), pe["star"]))
                cells.append("%5.2f" % (pe["mv"] / 100.0))
                ra, de = dms(pe["starRA"] * DEG / 15.0), dms(pe["starDec"] * DEG)
                cells.append("$%d^h%02d^m%06.3f^s$ \\linebreak $%d%s%02d'%06.3f''$" % (
                    ra[0], ra[1], ra[2], de[0], DEGSIGN, de[1], de[2]))
                cells.append(" %5.1f" % (pe["starAltitude"] * DEG))
                cells += ["%3.0f" % (pe["starAzimuth"] * DEG), "%5.1f" % (pe["sunDistance"] * DEG),
                          "%6.1f" % (pe["sunAltitude"] * DEG), "%5.1f" % (pe["moonDistance"] * DEG),
                          "%6.1f" % (pe["moonAltitude"] * DEG), "%5.1f" % pe["moonPhase"]]
                out.append(" &\n".join(cells) + " &\n %7.0f\n\\\\\n\n\\hline\n\n" % pe["uncertainty"])
            # Every table page ends its sheet; the \unskip drops the blank after
            # the tabular that would be set on an empty line of its own.
            out.append("\\end{tabular}\n\\end{sideways}\n}\n\\unskip\\newpage\n\n")
    out.append("\\end{document}\n")
    return "".join(out)


def html_escape(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data = os.path.join(here, "..", "tests", "data")
    fixture = sys.argv[1] if len(sys.argv) > 1 else os.path.join(data, "report_events.txt")
    stem = sys.argv[2] if len(sys.argv) > 2 else os.path.join(data, "report_golden")
    site, events = read_fixture(fixture)
    # The formats share one array, each table sorting it further, as the
    # program does; hence one list through all three.
    files = [(".txt", lambda: txt_report(site, events)),
             (".ltx", lambda: ltx_report(site, events)),
             (".htm", lambda: "<HTML>\n<HEAD>\n<TITLE>Occultation events</TITLE>\n</HEAD>\n"
                              "<BODY>\n<PRE>\n" + txt_report(site, events, html_escape)
                              + "</PRE>\n</BODY>\n</HTML>\n")]
    for ext, make in files:
        with open(stem + ext, "w", newline="\n") as f:
            f.write(make())


if __name__ == "__main__":
    main()
