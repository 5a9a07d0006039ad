/*
 * Tests how KTZReadConfig reads a file of "type key value" lines into a KTZConfig whose keys are
 * registered in advance. Each test writes the content to a scratch file, reads it through a reader
 * bound to a submodule of a test main module, and captures what the reader prints on stdout. The
 * returned code names the first problem the tests provoke: 0 for none, 1 for a bad line, 2 for an
 * unknown type word, 3 for an unknown key, 4 for a key set twice, 5 for a bad number, 6 for a file
 * that cannot be opened, 7 for a type that is not the key's, and 8 for a read error.
 */
#include <gtest/gtest.h>

#include <string>

#include "KTZConfig.h"
#include "KTZMainModule.h"
#include "KTZReadConfig.h"
#include "KTZSubModule.h"
#include "support/ScratchDir.h"

using ktz::ktzlib::KTZConfig;
using ktz::ktzlib::KTZMainModule;
using ktz::ktzlib::KTZReadConfig;
using ktz::ktzlib::KTZSubModule;

namespace {

// A main module with an empty InitModule, present only as the parent that sub needs.
class Root : public KTZMainModule {
public:
    Root() : KTZMainModule("Root", 1, 0, 0, 2000, 2001, 0) {}
    int InitModule() override { return 0; }
};

// A store with a few keys of each type.
class TestConfig : public KTZConfig {
public:
    // The second argument is the key's type, and the tests read these back to match it: 0 with
    // GetInteger, 1 with GetDouble, 2 with GetString.
    TestConfig() {
        AddParameter("StartYear", 0);
        AddParameter("ScanStep", 0);
        AddParameter("ExtraRadius", 1);
        AddParameter("MaxMv", 1);
        AddParameter("AstOrbFilePath", 2);
    }
};

struct ReadResult {
    int code;
    std::string output;
};

class KTZReadConfigTest : public testing::Test {
protected:
    // Reads content as a file named "test.config" into config.
    ReadResult Read(const std::string& content, KTZConfig& config) {
        // Every call writes the same file name, so a later Read in one test replaces the earlier
        // content, and Path() names it in expected messages.
        const std::string path = dir.Write("test.config", content);
        KTZReadConfig reader(&sub, path);
        // Capture starts before Read so that any error line it prints comes back in output; each
        // capture is ended by GetCapturedStdout before the next one begins.
        testing::internal::CaptureStdout();
        const int code = reader.Read(config);
        return {code, testing::internal::GetCapturedStdout()};
    }
    ReadResult Read(const std::string& content) {
        TestConfig config;
        return Read(content, config);
    }
    std::string Path() const { return dir.File("test.config"); }

    ScratchDir dir;
    Root root;
    // Declared after root, so root is built first, because members are initialized in declaration
    // order.
    KTZSubModule sub{&root};
};

TEST_F(KTZReadConfigTest, AcceptsValuesCommentsBlankLinesAndCrLf) {
    TestConfig config;
    const ReadResult r = Read(
        "# comment\n"
        "\n"
        "int StartYear 2004\r\n"
        "\tdouble   ExtraRadius\t.5\n"
        "string AstOrbFilePath /data/astorb.dat\n"
        "int ScanStep 12.5\n"
        "#int MaxMv broken line\n"
        "double MaxMv 3abc",
        config);
    // Worked values: "12.5" for an int key stores 12 and "3abc" for a double stores 3.0, so a
    // leading number is taken and the rest ignored; a leading tab, extra spaces and a trailing CR
    // are accepted, and a line starting with '#' is skipped.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.output, "");
    int year = 0, step = 0;
    double radius = 0.0, maxMv = 0.0;
    std::string path;
    EXPECT_EQ(config.GetInteger("StartYear", year), 0);
    EXPECT_EQ(year, 2004);
    EXPECT_EQ(config.GetInteger("ScanStep", step), 0);
    EXPECT_EQ(step, 12);
    EXPECT_EQ(config.GetDouble("ExtraRadius", radius), 0);
    EXPECT_EQ(radius, 0.5);
    EXPECT_EQ(config.GetDouble("MaxMv", maxMv), 0);
    EXPECT_EQ(maxMv, 3.0);
    EXPECT_EQ(config.GetString("AstOrbFilePath", path), 0);
    EXPECT_EQ(path, "/data/astorb.dat");
}

TEST_F(KTZReadConfigTest, NumberValues) {
    struct Case {
        const char* line;
        int code;
        double value;  // read back from the key of the line when code is 0
    };
    // Only a decimal prefix counts, so "0x10" stores 0. The value -2147483648 fits an int but
    // 2147483648 does not; 1e-999 underflows to 0 and is accepted, while ±1e999 overflow and "inf"
    // is refused.
    const Case cases[] = {
        {"int StartYear 2004abc", 0, 2004},
        {"int StartYear 0x10", 0, 0},
        {"int StartYear -2147483648", 0, -2147483648.0},
        {"int StartYear +7", 0, 7},
        {"int StartYear 2147483648", 5, 0},
        {"int StartYear abc", 5, 0},
        {"int StartYear -", 5, 0},
        {"double MaxMv 1e", 5, 0},
        {"double MaxMv 1e+", 5, 0},
        {"double MaxMv 1e999", 5, 0},
        {"double MaxMv -1e999", 5, 0},
        {"double MaxMv 1e-999", 0, 0},
        {"double MaxMv -2.5E2x", 0, -250},
        {"double MaxMv .", 5, 0},
        {"double MaxMv inf", 5, 0},
    };
    for (const Case& c : cases) {
        TestConfig config;
        const ReadResult r = Read(std::string(c.line) + "\n", config);
        EXPECT_EQ(r.code, c.code) << c.line;
        if (c.code != 0) continue;
        // A starts-with test on the line picks the key and getter to read back.
        if (std::string(c.line).rfind("int", 0) == 0) {
            int value = 0;
            EXPECT_EQ(config.GetInteger("StartYear", value), 0);
            EXPECT_EQ(value, c.value) << c.line;
        } else {
            // Starts at 1, so the 1e-999 case shows that the getter really wrote 0.
            double value = 1;
            EXPECT_EQ(config.GetDouble("MaxMv", value), 0);
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

// A comment counts only at the start of a line: "  # note" is a parse error, and so is a line
// holding just "\r". A repeated key reports code 4 even when its type word is unknown, so the
// duplicate check comes first.
TEST_F(KTZReadConfigTest, FirstBadLineGivesItsErrorLine) {
    const std::string file = "File " + Path();
    struct Case {
        const char* content;
        int code;
        std::string line;
    };
    const Case cases[] = {
        {"int StartYear\n", 1, "Parse error: " + file + ". String: int StartYear\n"},
        {"string AstOrbFilePath my path\n", 1,
         "Parse error: " + file + ". String: string AstOrbFilePath my path\n"},
        {"\r\n", 1, "Parse error: " + file + ". String: \r\n"},
        {"  # note\n", 1, "Parse error: " + file + ". String:   # note\n"},
        {"float MaxMv 3\n", 2, "Wrong parameter type: " + file + ". Parameter type `float`\n"},
        {"float maxmv 3\n", 3, "Parameter not found: " + file + ". Parameter name `maxmv`\n"},
        {"int ScanStep 10\nint ScanStep 20\n", 4,
         "Parameter exists: " + file + ". Parameter name `ScanStep`\n"},
        {"int ScanStep 10\nwrong ScanStep x\n", 4,
         "Parameter exists: " + file + ". Parameter name `ScanStep`\n"},
        {"int StartYear abc\n", 5,
         "Wrong parameter value: " + file +
             ". Parameter name `StartYear` Value `abc` is not integer.\n"},
        {"double MaxMv 1e\n", 5,
         "Wrong parameter value: " + file + ". Parameter name `MaxMv` Value `1e` is not double.\n"},
        {"double ScanStep 3\n", 7,
         "Wrong type: " + file + ". Parameter name `ScanStep` must be not double.\n"},
        {"int ExtraRadius 3\n", 7,
         "Wrong type: " + file + ". Parameter name `ExtraRadius` must be not integer.\n"},
        {"string MaxMv 3\n", 7,
         "Wrong type: " + file + ". Parameter name `MaxMv` must be not string.\n"},
        // Only the first problem is reported.
        {"int StartYear 1\nint Missing 1\nint ScanStep x\n", 3,
         "Parameter not found: " + file + ". Parameter name `Missing`\n"},
    };
    for (const Case& c : cases) {
        const ReadResult r = Read(c.content);
        EXPECT_EQ(r.code, c.code) << c.content;
        // Every error line carries this prefix before its own text.
        EXPECT_EQ(r.output, "ERROR: KTZModuleConfigReader " + c.line) << c.content;
    }
}

// A line up to the bound of 64 KiB is one bad line; a longer one is refused
// by its number, as a read error.
TEST_F(KTZReadConfigTest, LongLineIsOneBadLineUpToTheBound) {
    const std::string token(64 * 1024, 'x');
    ReadResult r = Read(token + "\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.output, "ERROR: KTZModuleConfigReader Parse error: File " + Path() +
                            ". String: " + token + "\n");
    r = Read("# comment\n" + token + "x\nint StartYear 2004\n");
    EXPECT_EQ(r.code, 8);
    EXPECT_EQ(r.output, "ERROR: KTZModuleConfigReader Read error: File " + Path() +
                            ": line 2 is longer than 65536 bytes\n");
}

TEST_F(KTZReadConfigTest, EmptyFileReadsNothing) {
    for (const char* content : {"", "# only a comment\n\n"}) {
        TestConfig config;
        const ReadResult r = Read(content, config);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.output, "");
        // The keys are registered but unset, so nothing was stored.
        EXPECT_FALSE(config.HasValue("StartYear"));
    }
}

TEST_F(KTZReadConfigTest, MissingFileOrDirectoryCannotBeOpened) {
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.File("absent.config"), "No such file or directory"},
        {dir.Path().string(), "Is a directory"},
    };
    // Both a missing path and a directory give code 6, and the message ends with the system's
    // reason text.
    for (const auto& c : cases) {
        TestConfig config;
        KTZReadConfig reader(&sub, c.path);
        testing::internal::CaptureStdout();
        EXPECT_EQ(reader.Read(config), 6);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "ERROR: KTZModuleConfigReader  File " + c.path + " not found\n " + c.path +
                      ": " + c.reason + "\n");
    }
}

// Reading /proc/self/mem from its start fails with EIO (page 0 is never
// mapped): a file that opens and then cannot be read, as a failing disk gives.
TEST_F(KTZReadConfigTest, ReadErrorIsNoEndOfFile) {
    const std::string path = "/proc/self/mem";
    TestConfig config;
    KTZReadConfig reader(&sub, path);
    testing::internal::CaptureStdout();
    EXPECT_EQ(reader.Read(config), 8);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: KTZModuleConfigReader Read error: File " + path + "\n");
}

// A line must split into exactly three whitespace-separated fields, with surrounding tabs, spaces
// and a CR trimmed; a fourth field or a missing one fails.
TEST(KTZReadConfigSplitTest, SplitLine) {
    std::string type = "t", key = "k", value = "v";
    EXPECT_TRUE(KTZReadConfig::SplitLine(" int\tA  1\r", type, key, value));
    EXPECT_EQ(type, "int");
    EXPECT_EQ(key, "A");
    EXPECT_EQ(value, "1");
    EXPECT_FALSE(KTZReadConfig::SplitLine("int A 1 # note", type, key, value));
    EXPECT_FALSE(KTZReadConfig::SplitLine("int A", type, key, value));
    EXPECT_FALSE(KTZReadConfig::SplitLine("", type, key, value));
}

}  // namespace
