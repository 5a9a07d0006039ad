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

// A sound-looking header whose start and step (0.10001 day) are off the
// half-day grid (tools/make_fuzz_ephem_fixtures.py): MJD 60010.25 lies inside
// the file but two steps beyond the record its index points to, where the
// coefficients of the last items used to be read past the record. Every body
// then has no position, rather than one from the wrong coefficients.
TEST(FuzzEphemerisRegression, TimeBeyondItsRecordHasNoPosition)
{
    const double insideMjd = 60010.25;
    KTZJPLEph eph;
    ASSERT_EQ(KTZJPLEph::kOpenOk, eph.Open(Fixture("fuzz_ephem_offgrid_step.bin")));
    for (int target = 1; target <= KTZJPLEph::kLibrations; ++target) {
        SCOPED_TRACE(target);
        const int centre = target == KTZJPLEph::kSun ? KTZJPLEph::kEarth : KTZJPLEph::kSun;
        KTZVector position(1.0, 2.0, 3.0), velocity(4.0, 5.0, 6.0);
        EXPECT_EQ(1, eph.GetState(target, centre, position, velocity, insideMjd));
        EXPECT_EQ(1.0, position.x);
        EXPECT_EQ(6.0, velocity.z);
    }
    try {
        eph.GetMoonGeocentric(insideMjd);
        ADD_FAILURE() << "no KTZJPLERR";
    } catch (const KTZJPLERR& e) {
        EXPECT_EQ(KTZJPLERR::kNoPosition, e.code);
    }
}

}  // namespace
