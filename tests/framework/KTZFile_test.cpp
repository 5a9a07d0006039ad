#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "KTZIBinFile.h"
#include "KTZIStrFile.h"
#include "KTZOBinFile.h"
#include "KTZOStrFile.h"
#include "support/ScratchDir.h"

using ktz::ktzlib::KTZIBinFile;
using ktz::ktzlib::KTZIStrFile;
using ktz::ktzlib::KTZOBinFile;
using ktz::ktzlib::KTZOStrFile;

namespace {

TEST(KTZFileTest, ReadLineKeepsCarriageReturnAndLastLineWithoutNewline) {
    struct Case {
        const char* content;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a b\r\n\nlast", {"a b\r", "", "last"}},
        {"one\ntwo\n", {"one", "two"}},
        {"", {}},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        KTZIStrFile file(dir.Write("lines.txt", c.content));
        ASSERT_TRUE(file.Open());
        std::string line;
        for (const std::string& expected : c.lines) {
            ASSERT_TRUE(file.ReadLine(line)) << c.content;
            EXPECT_EQ(line, expected);
        }
        EXPECT_FALSE(file.ReadLine(line)) << c.content;
        EXPECT_TRUE(file.Close());
    }
}

TEST(KTZFileTest, SecondOpenFailsAndKeepsPosition) {
    ScratchDir dir;
    KTZIStrFile file(dir.Write("two.txt", "first\nsecond\n"));
    ASSERT_TRUE(file.Open());
    std::string line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_FALSE(file.Open());
    EXPECT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "second");
    // Reopening after a close starts afresh, with the end-of-file state gone.
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_TRUE(file.Close());
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "first");
}

TEST(KTZFileTest, ClosedOrMissingFileRefusesEverything) {
    ScratchDir dir;
    const std::string missing = dir.File("missing.bin");
    KTZIStrFile text(missing);
    KTZIBinFile bin(missing);
    EXPECT_FALSE(text.Open());
    EXPECT_FALSE(text.IsOpen());
    EXPECT_FALSE(bin.Open());
    std::string line;
    char buffer[4];
    EXPECT_FALSE(text.ReadLine(line));
    EXPECT_FALSE(bin.Read(buffer, sizeof buffer));
    EXPECT_FALSE(text.Close());
    EXPECT_FALSE(text.Seek(0, std::ios_base::beg));

    KTZOStrFile outText(dir.File("never.txt"));
    KTZOBinFile outBin(dir.File("never.bin"));
    EXPECT_FALSE(outText.Write("x"));
    EXPECT_FALSE(outBin.Write("x", 1));
    EXPECT_FALSE(outBin.Seek(0, std::ios_base::beg));
    EXPECT_FALSE(outText.Exists());
    EXPECT_FALSE(outBin.Exists());
}

TEST(KTZFileTest, BinaryRoundTripSeekAndShortRead) {
    ScratchDir dir;
    const std::string path = dir.File("records.bin");
    std::string bytes(37, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    {
        KTZOBinFile out(path);
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(out.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        EXPECT_EQ(out.Tell(), std::streampos(37));
        // Leaving the file open: the destructor closes and flushes it.
    }
    KTZIBinFile in(path);
    ASSERT_TRUE(in.Open());
    char record[27];
    ASSERT_TRUE(in.Seek(-2, std::ios_base::end));
    ASSERT_TRUE(in.Read(record, 2));
    EXPECT_EQ(record[0], 35);
    EXPECT_EQ(record[1], 36);
    ASSERT_TRUE(in.Seek(0, std::ios_base::beg));
    ASSERT_TRUE(in.Read(record, 27));
    EXPECT_EQ(std::string(record, 27), bytes.substr(0, 27));
    EXPECT_EQ(in.Tell(), std::streampos(27));
    EXPECT_FALSE(in.Read(record, 27));  // only 10 bytes were left
}

TEST(KTZFileTest, TextWriteTruncatesAndAppendExtends) {
    ScratchDir dir;
    const std::string path = dir.Write("report.txt", "old content that is long\n");
    KTZOStrFile out(path);
    ASSERT_TRUE(out.Open());
    ASSERT_TRUE(out.Write("line\r\n"));
    out.Close();
    EXPECT_EQ(dir.Read("report.txt"), "line\r\n");

    KTZOStrFile more(path, true);
    ASSERT_TRUE(more.Open());
    ASSERT_TRUE(more.Write("tail"));
    more.Close();
    KTZOBinFile moreBin(path, true);
    ASSERT_TRUE(moreBin.Open());
    ASSERT_TRUE(moreBin.Write("!", 1));
    moreBin.Close();
    EXPECT_EQ(dir.Read("report.txt"), "line\r\ntail!");
}

TEST(KTZFileTest, StatusQueries) {
    ScratchDir dir;
    KTZIStrFile missing(dir.File("absent"));
    std::int64_t size = 77;
    std::uint32_t mode = 5;
    EXPECT_FALSE(missing.GetSize(size));
    EXPECT_EQ(size, 77);
    EXPECT_FALSE(missing.GetMode(mode));
    EXPECT_EQ(mode, 5u);

    KTZIStrFile empty(dir.Write("empty", ""));
    ASSERT_TRUE(empty.GetSize(size));
    EXPECT_EQ(size, 0);
    KTZIStrFile some(dir.Write("some", "12345"));
    ASSERT_TRUE(some.GetSize(size));
    EXPECT_EQ(size, 5);
    ASSERT_TRUE(some.GetMode(mode));
    EXPECT_TRUE(S_ISREG(mode));

    KTZIStrFile directory(dir.Path().string());
    EXPECT_TRUE(directory.Exists());
    ASSERT_TRUE(directory.GetMode(mode));
    EXPECT_TRUE(S_ISDIR(mode));
    // A directory would read as an empty file; it is refused instead.
    EXPECT_FALSE(directory.Open());
    EXPECT_FALSE(directory.IsOpen());

    struct stat expected;
    ASSERT_EQ(::stat(some.GetName().c_str(), &expected), 0);
    std::uint64_t ino = 0, nlink = 0;
    std::int64_t mtime = 0, blkSize = 0;
    std::uint32_t uid = 0;
    ASSERT_TRUE(some.GetIno(ino) && some.GetNLink(nlink) && some.GetMTime(mtime) &&
                some.GetBlkSize(blkSize) && some.GetUid(uid));
    EXPECT_EQ(ino, expected.st_ino);
    EXPECT_EQ(nlink, 1u);
    EXPECT_EQ(mtime, expected.st_mtime);
    EXPECT_EQ(blkSize, expected.st_blksize);
    EXPECT_EQ(uid, expected.st_uid);
}

}  // namespace
