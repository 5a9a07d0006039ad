#ifndef SAMPLERUN_H
#define SAMPLERUN_H

// Runs of the built program on the sample data (QUORVEL_SAMPLE_DIR) in a
// scratch directory, and readers of what such runs write: the events file
// and the centre-line table lines of the event print-outs and the trace.

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchDir.h"

namespace samplerun {

inline std::string SampleFile(const std::string& name)
{
    return std::string(QUORVEL_SAMPLE_DIR) + "/" + name;
}

// Empty when the sample file is there, else why a test that needs it skips.
inline std::string MissingSample(const std::string& name)
{
    if (std::ifstream(SampleFile(name))) return "";
    return "no " + SampleFile(name) + " (tools/make_sample.sh makes the sample files)";
}

// Skips the calling test when the named sample file is missing.
#define QUORVEL_SKIP_WITHOUT_SAMPLE(name)                                     \
    do {                                                                      \
        const std::string quorvelMissing = samplerun::MissingSample(name);    \
        if (!quorvelMissing.empty()) GTEST_SKIP() << quorvelMissing;          \
    } while (0)

// Line of (319) Leona in the sample orbit file, and Betelgeuse's star
// number in the sample star catalogue (its line in kstars' stars.dat).
constexpr int kLeonaLine = 315;
constexpr int32_t kBetelgeuse = 22;

// Writes "quorvel.config" (the sample ephemeris and ET-UT for 2023, the
// given star catalogue) and "project.config" with the project's lines, runs
// the program in the directory and returns its exit status; its standard
// output is left in out.
inline int RunQuorvel(const ScratchDir& dir, const std::string& catalogue,
                      const std::string& project, std::string& out)
{
    dir.Write("quorvel.config", "string JPLEphemFilePath " + SampleFile("de405.bin") +
                                    "\nstring AstOrbFilePath " + SampleFile("astorb.dat") +
                                    "\nstring StarCatalogFilePath " + catalogue +
                                    "\ndouble ET_UT 69.184\nint ScanStep 1440\n");
    dir.Write("project.config", project);
    const std::string command =
        "cd '" + dir.Path().string() + "' && '" QUORVEL_EXE "' project.config > run.out 2>&1";
    const int status = std::system(command.c_str());
    out = dir.Read("run.out");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The 27-byte record of the sample star catalogue with the star number
// given (offset 23), or "" when there is none.
inline std::string SampleStarRecord(int32_t starNumber)
{
    std::ifstream in(SampleFile("Tycho2.dat"), std::ios::binary);
    char record[27];
    while (in.read(record, sizeof record)) {
        int32_t number;
        std::memcpy(&number, record + 23, sizeof number);
        if (number == starNumber) return std::string(record, sizeof record);
    }
    return "";
}

// The record with its parallax (int16 at offset 16, little-endian, in
// 0.0001 arcsecond) set to the value given.
inline std::string WithParallax(std::string record, int16_t tenThousandthsArcsec)
{
    const uint16_t v = static_cast<uint16_t>(tenThousandthsArcsec);
    record[16] = static_cast<char>(v & 0xff);
    record[17] = static_cast<char>(v >> 8);
    return record;
}

// The record renumbered (int32 at offset 23).
inline std::string WithStarNumber(std::string record, int32_t number)
{
    std::memcpy(&record[23], &number, sizeof number);
    return record;
}

// One record of an events file: identity, interval and star place.
struct EventInterval {
    int32_t asteroid;
    int32_t star;
    double begin;  // MJD UTC
    double end;
    double starRA;  // radians
    double starDec;
};

// The records of an events file (layout of the events-file format); false
// when the file is short or not an events file.
inline bool ReadEventIntervals(const std::string& path, std::vector<EventInterval>& events)
{
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t off = 0;
    auto get = [&](void* v, size_t n) {
        if (off + n > b.size()) return false;
        std::memcpy(v, b.data() + off, n);
        off += n;
        return true;
    };
    uint32_t magic;
    int32_t length, version, count;
    if (!get(&magic, 4) || magic != 0x0F0F0F0Fu || !get(&length, 4)) return false;
    off += length;
    if (!get(&version, 4) || !get(&count, 4)) return false;
    events.clear();
    for (int32_t r = 0; r < count; ++r) {
        EventInterval e;
        int32_t nameLength;
        int16_t degree;
        if (!get(&e.asteroid, 4) || !get(&nameLength, 4)) return false;
        off += nameLength + 9 * 8 + 1;
        if (!get(&e.star, 4)) return false;
        off += 2;
        if (!get(&degree, 2)) return false;
        off += 24 * (degree + 1) + 8;
        if (!get(&e.begin, 8) || !get(&e.end, 8)) return false;
        off += 4 + 8;
        if (!get(&e.starRA, 8) || !get(&e.starDec, 8)) return false;
        off += 7 * 8;
        events.push_back(e);
    }
    return off == b.size();
}

// A centre-line table line: time, then longitude, latitude, star and Sun
// altitudes (degrees) and duration (seconds).
struct TableLine {
    double mjd;
    double lon, lat, starAlt, sunAlt, duration;
};

// Parses "YYYY/MM/DD HH:MM:SS[.s] lon(...") lat(...") alt alt dur".
inline bool ParseTableLine(const std::string& line, TableLine& t)
{
    int year, month, day, hour, minute, used = 0;
    double second;
    if (std::sscanf(line.c_str(), "%4d/%2d/%2d %2d:%2d:%lf%n", &year, &month, &day, &hour, &minute,
                    &second, &used) != 6) {
        return false;
    }
    const char* p = line.c_str() + used;
    char* end;
    t.lon = std::strtod(p, &end);
    const char* mark = std::strstr(end, "\") ");
    if (end == p || mark == nullptr) return false;
    t.lat = std::strtod(mark + 3, &end);
    mark = std::strstr(end, "\") ");
    if (mark == nullptr) return false;
    t.starAlt = std::strtod(mark + 3, &end);
    t.sunAlt = std::strtod(end, &end);
    t.duration = std::strtod(end, &end);
    // Days from the Gregorian calendar date (valid after 1900 March).
    const int a = (14 - month) / 12, y = year + 4800 - a, m = month + 12 * a - 3;
    const long jdn = day + (153 * m + 2) / 5 + 365L * y + y / 4 - y / 100 + y / 400 - 32045;
    t.mjd = (jdn - 2400001) + (hour + (minute + second / 60.0) / 60.0) / 24.0;
    return true;
}

// The lines from the first line holding "first" to the next line holding
// "last", both included.
inline std::vector<std::string> Block(const std::string& text, const std::string& first,
                                      const std::string& last)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside && line.find(first) != std::string::npos) inside = true;
        if (!inside) continue;
        lines.push_back(line);
        if (line.find(last) != std::string::npos) break;
    }
    return lines;
}

inline std::vector<TableLine> TableLines(const std::vector<std::string>& lines)
{
    std::vector<TableLine> table;
    for (const std::string& line : lines) {
        TableLine t;
        if (ParseTableLine(line, t)) table.push_back(t);
    }
    return table;
}

}  // namespace samplerun

#endif
