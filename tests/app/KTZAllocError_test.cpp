// Allocation failures: the named error, the program's single ERROR line
// and status 2 where a size from the input does not fit in memory, and an
// output whose opening runs out of memory leaving nothing behind.
#include "KTZAllocError.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "KTZOBinFile.h"
#include "support/AllocationFault.h"
#include "support/OutputChecks.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

namespace {

using ktz::ktzlib::AllocateNamed;
using ktz::ktzlib::KTZAllocError;
using ktz::ktzlib::KTZOBinFile;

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

// The descriptors open, the lowest free first: a descriptor held above a
// lower one given back leaves the lowest free as it was.
std::vector<int> Descriptors()
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    std::vector<int> descriptors = {fd};
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        descriptors.push_back(std::stoi(entry.path().filename().string()));
    }
    std::sort(descriptors.begin() + 1, descriptors.end());
    return descriptors;
}

// Each allocation in turn of the Open of an output written whole, new or
// replacing a file, fails (until Open makes fewer): once the failure has
// reached the caller, or Open has failed, and again once the output has
// gone, no descriptor is held and no work file is left, the earlier file
// is as it was, and the next output of the path is written.
TEST(KTZAllocError, NoAllocationFailingInAnOutputsOpenLeavesADescriptorOrAWorkFile)
{
    for (const bool replacing : {false, true}) {
        ScratchDir dir;
        const std::string path = dir.File("out.bin");
        // The directory as it must stay while no output is written.
        const std::vector<std::string> earlier =
            replacing ? std::vector<std::string>{"out.bin"} : std::vector<std::string>{};
        if (replacing) {
            dir.Write("out.bin", "earlier\n");
        }
        const std::vector<int> held = Descriptors();
        long failing = 1;
        for (bool failed = true; failed; ++failing) {
            bool thrown = false;
            {
                KTZOBinFile out(path);
                bool opened = false;
                {
                    const allocation_fault::FailingAllocation fault(failing);
                    try {
                        opened = out.Open();
                    } catch (const std::bad_alloc&) {
                        thrown = true;
                    }
                    failed = fault.Failed();
                }
                if (!failed) {
                    ASSERT_TRUE(opened) << replacing;
                    EXPECT_TRUE(out.Write("new\n", 4) && out.Close()) << replacing;
                } else if (thrown || !opened) {
                    EXPECT_FALSE(out.IsOpen()) << failing << " " << replacing;
                    EXPECT_EQ(Descriptors(), held) << failing << " " << replacing;
                    EXPECT_EQ(Entries(dir.Path()), earlier) << failing << " " << replacing;
                }
            }
            EXPECT_EQ(Descriptors(), held) << failing << " " << replacing;
            if (failed) {
                EXPECT_EQ(Entries(dir.Path()), earlier) << failing << " " << replacing;
                if (replacing) {
                    EXPECT_EQ(dir.Read("out.bin"), "earlier\n") << failing;
                }
            }
        }
        // Open allocates: some of its allocations failed.
        EXPECT_GT(failing, 2) << replacing;
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.bin"}) << replacing;
        EXPECT_EQ(dir.Read("out.bin"), "new\n") << replacing;
    }
}

}  // namespace
