// Shared by the site report tests: a test root module carrying the program
// identity, a working directory of its own, and the site and point events
// of tests/data/report_events.txt loaded into a QVData.
#ifndef TESTS_OUTPUT_REPORTFIXTURE_H
#define TESTS_OUTPUT_REPORTFIXTURE_H

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "KTZMainModule.h"
#include "KTZSubModule.h"
#include "QVData.h"
#include "QVEventData.h"
#include "QVPointEvent.h"
#include "QVPointEventData.h"
#include "QVPos.h"
#include "QVPosData.h"

namespace report_test {

// Root with the identity "Quorvel 2.2.0 BETA".
class TestRoot : public ktz::ktzlib::KTZMainModule {
public:
    TestRoot() : KTZMainModule("Quorvel", 2, 2, 0, 2004, 2014, 1) {}
    int InitModule() override { return 0; }
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

inline int Occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// The values of one "pe" line of the fixture.
struct PointEventFields {
    int number;
    std::string name;
    int catalogue, star, mv;
    double diameter, amag, drop, maxDuration, starRA, starDec, moonPhase, sunDistance,
        moonDistance, uncertainty;
    double time, distance, starAltitude, sunAltitude, moonAltitude, longitude, latitude,
        probability, centerProbability, bearing, starAzimuth;
};

// Reads the fixture: the site line's fields into site (as text) and the
// point events.
inline void ReadFixture(std::vector<std::string>& site, std::vector<PointEventFields>& events)
{
    std::ifstream in(std::string(QUORVEL_TEST_DATA) + "/report_events.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        if (!(fields >> kind) || kind[0] == '#') {
            continue;
        }
        if (kind == "site") {
            site.assign(std::istream_iterator<std::string>(fields),
                        std::istream_iterator<std::string>());
            continue;
        }
        std::vector<std::string> t{std::istream_iterator<std::string>(fields),
                                   std::istream_iterator<std::string>()};
        auto d = [&](int i) { return std::strtod(t[i].c_str(), nullptr); };
        auto n = [&](int i) { return std::atoi(t[i].c_str()); };
        // t[15] is the "|" between the event and the point event.
        events.push_back({n(0), t[1], n(2), n(3), n(4), d(5), d(6), d(7), d(8), d(9), d(10),
                          d(11), d(12), d(13), d(14), d(16), d(17), d(18), d(19), d(20), d(21),
                          d(22), d(23), d(24), d(25), d(26)});
    }
}

// Adds to data a site of that name with the given point events, the site's
// list in the order of the vector, and the settings of the fixture's site
// line (for the caller to change); then, unless told not to, turns the site
// list into its array.
inline ktz::ktzquorvel::QVPos* LoadSite(ktz::ktzquorvel::QVData& data,
                                        const std::vector<PointEventFields>& events,
                                        const std::string& name, bool makeArray = true)
{
    std::vector<std::string> s;
    std::vector<PointEventFields> unused;
    ReadFixture(s, unused);
    auto d = [&](int i) { return std::strtod(s[i].c_str(), nullptr); };
    auto f = [&](int i) { return std::strtof(s[i].c_str(), nullptr); };
    ktz::ktzquorvel::QVPosData* sites = data.GetPosData();
    ktz::ktzquorvel::QVPos* site =
        sites->AddPos(name, s[1], std::stoul(s[2]), std::stoul(s[3]), f(4), f(5), d(6), f(7),
                      d(8), d(9), d(10), d(11), d(12), d(13));
    if (makeArray) {
        sites->MakeArray();
    }
    const double coefficient = 0.0;
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        const PointEventFields& e = *it;
        ktz::ktzquorvel::QVEvent* event = data.GetEventData()->AddEvent(
            e.number, e.name, static_cast<std::uint8_t>(e.catalogue), e.star,
            static_cast<std::int16_t>(e.mv), e.diameter, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
            0.0, 0, &coefficient, &coefficient, &coefficient, 0.0, e.time, e.time, 1,
            e.maxDuration, e.starRA, e.starDec, e.moonPhase, e.sunDistance, e.moonDistance,
            e.amag, e.drop, e.uncertainty);
        ktz::ktzquorvel::QVPointEvent* pe = data.GetPointEventData()->AddPointEvent(
            site, event, e.distance, e.time, e.starAltitude, e.sunAltitude, e.moonAltitude,
            e.longitude, e.latitude, e.probability, e.centerProbability, e.bearing,
            e.starAzimuth);
        site->AddPointEvent(pe);
    }
    return site;
}

inline std::vector<PointEventFields> FixtureEvents()
{
    std::vector<std::string> site;
    std::vector<PointEventFields> events;
    ReadFixture(site, events);
    return events;
}

// Runs each test in a fresh empty working directory, whose parent is a
// scratch directory of its own (so that files escaping it can be seen).
class ReportTest : public ::testing::Test {
protected:
    ReportTest() : parent(&root)
    {
        char pattern[] = "/tmp/quorvel-report-XXXXXX";
        scratch = mkdtemp(pattern);
        dir = scratch + "/work";
        saved = getcwd(nullptr, 0);
        if (mkdir(dir.c_str(), 0700) != 0 || chdir(dir.c_str()) != 0) {
            ADD_FAILURE() << "cannot enter " << dir;
        }
    }
    ~ReportTest() override
    {
        if (chdir(saved) != 0) {
            ADD_FAILURE() << "cannot return to " << saved;
        }
        std::free(saved);
        std::system(("rm -rf '" + scratch + "'").c_str());
    }

    // Names of the files in a directory, sorted, "." and ".." left out.
    static std::string Listing(const std::string& path)
    {
        const std::string command = "ls -A '" + path + "' | tr '\\n' ' '";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
                out += buffer;
            }
            pclose(pipe);
        }
        return out;
    }

    TestRoot root;
    ktz::ktzlib::KTZSubModule parent;
    std::string scratch;
    std::string dir;
    char* saved;
};

}  // namespace report_test

#endif
