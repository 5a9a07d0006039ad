#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "KTZIBinFile.h"
#include "KTZIStrFile.h"
#include "KTZOBinFile.h"
#include "KTZOStrFile.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchDir.h"

using ktz::ktzlib::KTZIBinFile;
using ktz::ktzlib::KTZIStrFile;
using ktz::ktzlib::KTZOBinFile;
using ktz::ktzlib::KTZOStrFile;

namespace {

// Names of the entries of a directory, sorted.
std::vector<std::string> Entries(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::uint32_t Permissions(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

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
        EXPECT_TRUE(out.Close());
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

// A file written whole goes to a temporary file beside it, which replaces the
// path when closed; until then, and when never closed, the earlier file stays.
TEST(KTZFileTest, WholeOutputReplacesThePathOnlyWhenClosed) {
    ScratchDir dir;
    const std::string path = dir.Write("out.txt", "earlier\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    {
        KTZOStrFile out(path);
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(out.Write("new\n"));
        EXPECT_EQ(dir.Read("out.txt"), "earlier\n");
        const std::vector<std::string> open = Entries(dir);
        ASSERT_EQ(open.size(), 2u);
        EXPECT_EQ(open[1].substr(0, 8), "out.txt.");
        EXPECT_TRUE(out.Close());
    }
    EXPECT_EQ(dir.Read("out.txt"), "new\n");
    EXPECT_EQ(Permissions(path), 0640u);
    {
        KTZOStrFile unfinished(path);
        ASSERT_TRUE(unfinished.Open());
        ASSERT_TRUE(unfinished.Write("lost\n"));
    }
    EXPECT_EQ(dir.Read("out.txt"), "new\n");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"out.txt"});

    // A new file gets the permissions a plain open would give it.
    const mode_t savedMask = ::umask(022);
    KTZOBinFile fresh(dir.File("fresh.bin"));
    ASSERT_TRUE(fresh.Open());
    EXPECT_TRUE(fresh.Close());
    ::umask(savedMask);
    EXPECT_EQ(Permissions(dir.File("fresh.bin")), 0644u);

    // A symbolic link at the path is replaced, its target left alone.
    dir.Write("target.txt", "target\n");
    ASSERT_EQ(::symlink("target.txt", dir.File("link.txt").c_str()), 0);
    KTZOBinFile overLink(dir.File("link.txt"));
    ASSERT_TRUE(overLink.Open());
    ASSERT_TRUE(overLink.Write("x", 1));
    EXPECT_TRUE(overLink.Close());
    struct stat status;
    ASSERT_EQ(::lstat(dir.File("link.txt").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(dir.Read("link.txt"), "x");
    EXPECT_EQ(dir.Read("target.txt"), "target\n");
}

// Output is buffered: a device that takes no data, or a file-size limit,
// fails only at the flush of the close when little is written, and the
// close reports it; a failed output leaves the earlier file as it was.
TEST(KTZFileTest, CloseReportsAFailedFinalFlushAndKeepsTheEarlierFile) {
    ASSERT_EQ(access("/dev/full", W_OK), 0);
    KTZOBinFile full("/dev/full");
    ASSERT_TRUE(full.Open());
    ASSERT_TRUE(full.Write("0123456789", 10));
    EXPECT_FALSE(full.Close());
    KTZOBinFile null("/dev/null");
    ASSERT_TRUE(null.Open());
    ASSERT_TRUE(null.Write("0123456789", 10));
    EXPECT_TRUE(null.Close());

    ScratchDir dir;
    const std::string path = dir.Write("limited.bin", "earlier content\n");
    const std::string kilobyte(1000, 'k');
    {
        const ScopedFileSizeLimit limit(100);
        KTZOBinFile small(path);
        ASSERT_TRUE(small.Open());
        ASSERT_TRUE(small.Write(kilobyte.data(), 200));
        EXPECT_FALSE(small.Close());

        KTZOStrFile large(path);
        ASSERT_TRUE(large.Open());
        bool written = true;
        for (int i = 0; i < 100 && written; ++i) {
            written = large.Write(kilobyte);
        }
        EXPECT_FALSE(written);
        EXPECT_FALSE(large.Close());
    }
    EXPECT_EQ(dir.Read("limited.bin"), "earlier content\n");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"limited.bin"});
}

TEST(KTZFileTest, SameFileByPathOrByDeviceAndInode) {
    ScratchDir dir;
    const std::string a = dir.Write("a", "1");
    const std::string b = dir.Write("b", "1");
    ASSERT_EQ(::link(a.c_str(), dir.File("hard").c_str()), 0);
    ASSERT_EQ(::symlink("a", dir.File("soft").c_str()), 0);
    KTZIStrFile file(a);
    EXPECT_TRUE(file.IsSameFile(a));
    EXPECT_TRUE(file.IsSameFile(dir.Path().string() + "/./a"));
    EXPECT_TRUE(file.IsSameFile(dir.File("hard")));
    EXPECT_TRUE(file.IsSameFile(dir.File("soft")));
    EXPECT_FALSE(file.IsSameFile(b));
    EXPECT_FALSE(file.IsSameFile(dir.File("missing")));
    KTZOBinFile missing(dir.File("missing"));
    EXPECT_TRUE(missing.IsSameFile(dir.File("missing")));
    EXPECT_FALSE(missing.IsSameFile(a));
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
