// The bound on the length of a text line: a line of up to 64 KiB is read
// whole, a longer one refused as a failed read, after which nothing is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KTZIStrFile.h"
#include "support/ScratchDir.h"

using ktz::ktzlib::KTZIStrFile;

namespace {

const std::size_t kLongest = 64 * 1024;

TEST(KTZIStrFileTest, LinesUpToTheBoundAreReadAndALongerOneIsRefused) {
    const std::string longest(kLongest, 'a');
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> lines;  // read before the end or the refusal
        bool refused;
    };
    const Case cases[] = {
        {"longest line, then another", longest + "\nb", {longest, "b"}, false},
        {"longest line without newline", longest, {longest}, false},
        {"carriage return counts", std::string(kLongest - 1, 'a') + "\r\n",
         {std::string(kLongest - 1, 'a') + "\r"}, false},
        {"zero bytes are kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}, false},
        {"one byte too long", longest + "a", {}, true},
        {"too long after a line", "ok\n" + longest + "a\nnever\n", {"ok"}, true},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        KTZIStrFile file(dir.Write("lines.txt", c.content));
        ASSERT_TRUE(file.Open()) << c.what;
        std::string line;
        for (const std::string& expected : c.lines) {
            ASSERT_TRUE(file.ReadLine(line)) << c.what;
            EXPECT_EQ(line, expected) << c.what;
            EXPECT_FALSE(file.LineTooLong()) << c.what;
        }
        EXPECT_FALSE(file.ReadLine(line)) << c.what;
        EXPECT_EQ(file.LineTooLong(), c.refused) << c.what;
        EXPECT_EQ(file.ReadFailed(), c.refused) << c.what;
        // Nothing is read after a refused line.
        EXPECT_FALSE(file.ReadLine(line)) << c.what;
        EXPECT_EQ(file.ReadFailed(), c.refused) << c.what;
    }
}

}  // namespace
