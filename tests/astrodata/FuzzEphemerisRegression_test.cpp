// Ephemeris files found by fuzzing that once broke the reader; each must be
// refused cleanly (the sanitizer build catches any stray read or write).
#include <gtest/gtest.h>

#include <string>

#include "KTZJPLEph.h"

using ktz::ktzastrodata::KTZJPLEph;

namespace {

struct DamagedFile {
    const char* name;
    int openResult;
};

// fuzz_ephem_negative_ncon.bin: a header in neither byte order whose swapped
// constant count is negative (-256); it used to size the reads of the
// constant names and values far beyond their buffers.
const DamagedFile kDamaged[] = {
    {"fuzz_ephem_negative_ncon.bin", KTZJPLEph::kOpenFailed},
};

TEST(FuzzEphemerisRegression, DamagedFilesAreRefused)
{
    for (const DamagedFile& file : kDamaged) {
        SCOPED_TRACE(file.name);
        KTZJPLEph eph;
        EXPECT_EQ(file.openResult, eph.Open(std::string(QUORVEL_TEST_DATA) + "/" + file.name));
        EXPECT_THROW(eph.GetSunGeocentric(60000.0), ktz::ktzastrodata::KTZJPLERR);
    }
}

}  // namespace
