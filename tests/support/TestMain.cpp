// The main of every test program. ctest takes a test whose output shows a
// skip mark for skipped whatever its exit status, so a test that skips after
// a failure (in its suite's set-up, for instance) would pass unseen. Such a
// run ends abnormally instead, which ctest always reports as a failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    if (status != 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0) {
        std::fputs("FAILED: a test failed in a run that also skipped; aborting so that it is "
                   "not taken for a skip.\n",
                   stderr);
        std::fflush(nullptr);
        std::abort();
    }
    return status;
}
