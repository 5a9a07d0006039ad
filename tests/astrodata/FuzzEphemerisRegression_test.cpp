// Ephemeris files found by fuzzing that once broke the reader; each must be
// refused cleanly (the sanitizer build catches any stray read or write).
#include <gtest/gtest.h>

#include <string>

#include "KTZJPLEph.h"

using ktz::ktzastrodata::KTZJPLEph;
using ktz::ktzastrodata::KTZJPLERR;
using ktz::ktzmathlib::KTZVector;

namespace {

std::string Fixture(const char* name) { return std::string(QUORVEL_TEST_DATA) + "/" + name; }

// A header in neither byte order whose swapped constant count is negative
// (-256); it used to size the reads of the constant names and values far
// beyond their buffers.
TEST(FuzzEphemerisRegression, NegativeConstantCountIsRefused)
{
    KTZJPLEph eph;
    EXPECT_EQ(KTZJPLEph::kOpenFailed, eph.Open(Fixture("fuzz_ephem_negative_ncon.bin")));
    EXPECT_THROW(eph.GetSunGeocentric(60000.0), KTZJPLERR);
}

struct OpenedFile {
    const char* name;
    double mjd;  // a time inside the span the header claims
};

// Headers that pass the checks of Open but put a time inside their span off
// any record; every body then has no position, rather than one from the wrong
// coefficients.
// fuzz_ephem_offgrid_step.bin: start and step (0.10001 day) off the half-day
//   grid (tools/make_fuzz_ephem_fixtures.py); MJD 60010.25 lies two steps
//   beyond the record its index points to, where the coefficients of the last
//   items used to be read past the record.
// fuzz_ephem_tiny_step.bin: start = end = JD 0 with a denormal step; the
//   count of steps to the time overflowed the record index (an int). The
//   fuzzed header declared no bodies, which Open refuses; the fixture
//   keeps its span and step over a real header (the same tool).
const OpenedFile kOffRecord[] = {
    {"fuzz_ephem_offgrid_step.bin", 60010.25},
    {"fuzz_ephem_tiny_step.bin", -2400000.5},
};

TEST(FuzzEphemerisRegression, TimeOffEveryRecordHasNoPosition)
{
    for (const OpenedFile& file : kOffRecord) {
        SCOPED_TRACE(file.name);
        KTZJPLEph eph;
        ASSERT_NE(KTZJPLEph::kOpenFailed, eph.Open(Fixture(file.name)));
        for (int target = 1; target <= KTZJPLEph::kLibrations; ++target) {
            SCOPED_TRACE(target);
            const int centre = target == KTZJPLEph::kSun ? KTZJPLEph::kEarth : KTZJPLEph::kSun;
            KTZVector position(1.0, 2.0, 3.0), velocity(4.0, 5.0, 6.0);
            EXPECT_EQ(1, eph.GetState(target, centre, position, velocity, file.mjd));
            EXPECT_EQ(1.0, position.x);
            EXPECT_EQ(6.0, velocity.z);
        }
        try {
            eph.GetMoonGeocentric(file.mjd);
            ADD_FAILURE() << "no KTZJPLERR";
        } catch (const KTZJPLERR& e) {
            EXPECT_EQ(KTZJPLERR::kNoPosition, e.code);
        }
    }
}

}  // namespace
