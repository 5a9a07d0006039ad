// Allocation failures: the named error, and the program's single ERROR line
// and status 2 where a size from the input does not fit in memory.
#include "KTZAllocError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>

#include "support/RunProgram.h"
#include "support/ScratchDir.h"

namespace {

using ktz::ktzlib::AllocateNamed;
using ktz::ktzlib::KTZAllocError;

TEST(KTZAllocError, AllocateNamedNamesTheFailure)
{
    EXPECT_EQ(7, AllocateNamed("seven", [] { return 7; }));
    try {
        AllocateNamed("the test table", []() -> int { throw std::bad_alloc(); });
        FAIL() << "no exception";
    } catch (const KTZAllocError& e) {
        EXPECT_STREQ("the test table", e.what());
    }
}

// Runs the program on project under a 2 GB address-space limit, with the
// test excerpts as orbit file and star catalogue.
ProgramRun RunWithinTwoGigabytes(const ScratchDir& dir, const std::string& project)
{
    dir.Write("quorvel.config", "string AstOrbFilePath " QUORVEL_TEST_DATA
                                "/astorb_sample.dat\nstring JPLEphemFilePath none.bin\n");
    dir.Write("p.config", project);
    return RunProgram("/bin/sh", {"-c", "ulimit -v 2000000 && exec '" QUORVEL_EXE "' p.config"},
                      dir.Path().string());
}

std::string LastLine(const std::string& output)
{
    const std::size_t start = output.rfind('\n', output.size() - 2);
    return output.substr(start == std::string::npos ? 0 : start + 1);
}

TEST(KTZAllocError, RunEndsWithOneLineNamingWhatDidNotFit)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit of this test";
#endif
    ScratchDir dir;
    // ScanStep 2147483647: 2^31 positions of a day's scan, 16 GB of pointers.
    ProgramRun run = RunWithinTwoGigabytes(
        dir, "string StarCatalogFilePath " QUORVEL_TEST_DATA "/stars_sample.dat\n"
             "int ScanStep 2147483647\n");
    EXPECT_EQ(2, run.status) << run.output;
    EXPECT_EQ("ERROR: Not enough memory for the positions of one day's scan (ScanStep).\n",
              LastLine(run.output));
    // A sparse catalogue of 100 GB: 3.7e9 records, a star table of 30 GB.
    const std::string big = dir.Write("big.dat", "");
    std::filesystem::resize_file(big, 100000000000ULL);
    run = RunWithinTwoGigabytes(dir, "string StarCatalogFilePath " + big + "\n");
    EXPECT_EQ(2, run.status) << run.output;
    EXPECT_EQ("ERROR: Not enough memory for the star table.\n", LastLine(run.output));
}

}  // namespace
