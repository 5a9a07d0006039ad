// The memory buffer: the memory it holds against its content's size, its
// content written out exactly, and its seeks answered as a file answers them.
#include "KTZMemoryBuffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ios>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "support/AllocationFault.h"

using ktz::ktzlib::KTZMemoryBuffer;

namespace {

using OffType = KTZMemoryBuffer::off_type;

const std::size_t kMebibyte = 1 << 20;

// Bytes of a pattern that repeats only every 251 bytes, so that a piece out
// of place shows.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

// What WriteTo gives a file: the whole file, so that a byte beyond shows.
std::string Content(const KTZMemoryBuffer& buffer) {
    const int fd = ::memfd_create("content", MFD_CLOEXEC);
    std::string bytes;
    struct stat status;
    if (fd < 0) {
        ADD_FAILURE() << "memfd_create: " << errno;
        return bytes;
    }
    if (!buffer.WriteTo(fd) || ::fstat(fd, &status) != 0) {
        ADD_FAILURE() << "WriteTo: " << errno;
    } else {
        bytes.resize(static_cast<std::size_t>(status.st_size));
        if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
            ADD_FAILURE() << "pread: " << errno;
        }
    }
    ::close(fd);
    return bytes;
}

// The blocks' sizes a buffer takes for size bytes written in pieces.
std::vector<std::size_t> BlocksFor(std::size_t size, KTZMemoryBuffer& buffer,
                                   const std::string& content) {
    std::ostream out(&buffer);
    const allocation_fault::ArrayAllocations noted;
    for (std::size_t at = 0; at < size; at += 4099) {
        out.write(content.data() + at,
                  static_cast<std::streamsize>(std::min<std::size_t>(4099, size - at)));
    }
    EXPECT_TRUE(out.good());
    EXPECT_LE(noted.Count(), allocation_fault::State::kNoted);
    return noted.Sizes();
}

// Small and large contents cost little more than their size: the blocks
// (every array the buffer allocates) add at most a quarter of the content,
// or 512 bytes to a small one, and none is over 1 MiB. Each block is at
// least a quarter of the content before it (up to 1 MiB), so that a large
// content takes few of them.
TEST(KTZMemoryBufferTest, HoldsLittleMoreThanItsContentInBlocksOfAtMostAMebibyte) {
    for (const std::size_t size : {std::size_t{10}, 100 * std::size_t{1024}, 8 * kMebibyte}) {
        const std::string content = Pattern(size);
        KTZMemoryBuffer buffer;
        const std::vector<std::size_t> blocks = BlocksFor(size, buffer, content);
        EXPECT_EQ(buffer.Size(), size);
        EXPECT_TRUE(Content(buffer) == content) << size;
        std::size_t held = 0;
        for (const std::size_t block : blocks) {
            EXPECT_LE(block, kMebibyte) << size;
            EXPECT_GE(block, std::min(held / 4, kMebibyte)) << size << " after " << held;
            held += block;
        }
        EXPECT_GE(held, size);
        EXPECT_LE(held, size + std::max<std::size_t>(512, size / 4)) << size;
    }
}

// The content ends inside its last block, or exactly at its end, with or
// without a position asked there (which enters a block after the content):
// the file gets the content, and not a byte of the blocks beyond it. The
// block ends are the buffer's own, up to past those of 1 MiB.
TEST(KTZMemoryBufferTest, WritesItsContentAndNothingOfItsBlocksBeyond) {
    const std::string content = Pattern(7 * kMebibyte);
    std::vector<std::size_t> ends;
    {
        KTZMemoryBuffer buffer;
        std::size_t end = 0;
        for (const std::size_t block : BlocksFor(content.size(), buffer, content)) {
            ends.push_back(end += block);
        }
    }
    ASSERT_GT(ends.size(), 4u);
    std::vector<std::size_t> sizes = {0, 1};
    for (const std::size_t end : ends) {
        if (end < content.size()) {
            sizes.insert(sizes.end(), {end - 1, end, end + 1});
        }
    }
    for (const std::size_t size : sizes) {
        for (const bool tell : {false, true}) {
            KTZMemoryBuffer buffer;
            std::ostream out(&buffer);
            out.write(content.data(), static_cast<std::streamsize>(size));
            if (tell) {
                EXPECT_EQ(out.tellp(), std::streampos(static_cast<std::streamoff>(size)));
            }
            EXPECT_EQ(buffer.Size(), size);
            const std::string written = Content(buffer);
            EXPECT_EQ(written.size(), size) << (tell ? "told " : "") << size;
            EXPECT_TRUE(written.compare(0, std::string::npos, content, 0, size) == 0)
                << (tell ? "told " : "") << size;
        }
    }
    // A descriptor that takes no writes: WriteTo says so.
    KTZMemoryBuffer buffer;
    std::ostream out(&buffer);
    out << "some content";
    const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    errno = 0;
    EXPECT_FALSE(buffer.WriteTo(readOnly));
    EXPECT_EQ(errno, EBADF);
    ::close(readOnly);
}

// Seeks as a file takes them: back, a write overwrites and the end stays
// unless passed; past the end, a write leaves zeros before it and the size
// is the end of what was written, while nothing written leaves the size as
// it was; before the start, with an offset whose sum overflows, or for a
// read position, the seek fails and leaves content and position as they
// were (the next write goes on where the last ended). The content is what
// the same steps make of a file.
TEST(KTZMemoryBufferTest, SeeksAnswerAsInAFile) {
    const OffType kMax = std::numeric_limits<OffType>::max();
    const OffType kMin = std::numeric_limits<OffType>::min();
    const auto beg = std::ios_base::beg;
    const auto cur = std::ios_base::cur;
    const auto end = std::ios_base::end;
    struct Step {
        OffType offset;
        std::ios_base::seekdir origin;
        // The seek's answer; -1: it fails.
        OffType position;
        // Written after it.
        std::string then;
        std::ios_base::openmode which = std::ios_base::out;
    };
    const struct {
        const char* what;
        std::size_t before;
        std::vector<Step> steps;
        std::size_t size;
    } cases[] = {
        {"back, inside", 6, {{2, beg, 2, "XY"}}, 6},
        {"back, across the end", 100, {{-10, end, 90, std::string(20, 'o')}}, 110},
        {"back across blocks", 5000, {{-4900, cur, 100, std::string(3000, 'o')}}, 5000},
        {"back, nothing written", 5000, {{10, beg, 10, ""}}, 5000},
        {"at the end", 10, {{0, end, 10, "Z"}, {0, cur, 11, ""}}, 11},
        {"from the end, after a seek back", 10, {{2, beg, 2, "ab"}, {-1, end, 9, "Z"}}, 10},
        {"from the end, after a seek past it", 10, {{100, beg, 100, ""}, {0, end, 10, "Z"}}, 11},
        {"past the end", 10, {{100, beg, 100, "Z"}}, 101},
        {"past the end across blocks", 10, {{300000, cur, 300010, "Z"}}, 300011},
        {"past the end at a block's start", 0, {{512, beg, 512, "Z"}}, 513},
        {"past the end, nothing written", 10, {{1000, end, 1010, ""}}, 10},
        {"past the end, nothing written, from empty", 0, {{600, beg, 600, ""}}, 0},
        {"past the end, back, written short of it",
         10,
         {{5000, beg, 5000, ""}, {12, beg, 12, "ab"}},
         14},
        {"past the end twice, written at the first",
         10,
         {{600, beg, 600, ""}, {2000, beg, 2000, ""}, {-1400, cur, 600, "Z"}},
         601},
        {"past the end, written, back", 10, {{600, beg, 600, "Z"}, {0, beg, 0, "Q"}}, 601},
        {"past the end, written, back, past the end again",
         10,
         {{600, beg, 600, "Z"}, {5, beg, 5, "Q"}, {700, beg, 700, "W"}},
         701},
        {"before the start",
         10,
         {{-1, beg, -1, ""}, {-11, cur, -1, ""}, {-11, end, -1, "ab"}},
         12},
        {"before the start of none", 0, {{-1, cur, -1, "ab"}}, 2},
        {"overflowing",
         10,
         {{kMax, cur, -1, ""}, {kMax, end, -1, ""}, {kMin, cur, -1, ""}, {kMin, beg, -1, "ab"}},
         12},
        {"overflowing, back", 10, {{4, beg, 4, ""}, {kMax, cur, -1, "ab"}}, 10},
        {"a read position", 10, {{2, beg, -1, "ab", std::ios_base::in}}, 12},
    };
    for (const auto& c : cases) {
        KTZMemoryBuffer buffer;
        std::ostream out(&buffer);
        std::string file = Pattern(c.before);
        out << file;
        std::size_t at = file.size();
        for (const Step& step : c.steps) {
            EXPECT_EQ(OffType(buffer.pubseekoff(step.offset, step.origin, step.which)),
                      step.position)
                << c.what << ": " << step.offset;
            if (step.position >= 0) {
                at = static_cast<std::size_t>(step.position);
            }
            out << step.then;
            if (!step.then.empty()) {
                file.resize(std::max(file.size(), at + step.then.size()), '\0');
                file.replace(at, step.then.size(), step.then);
                at += step.then.size();
            }
        }
        ASSERT_TRUE(out.good()) << c.what;
        EXPECT_EQ(file.size(), c.size) << c.what;
        EXPECT_EQ(buffer.Size(), c.size) << c.what;
        EXPECT_TRUE(Content(buffer) == file) << c.what;
    }
}

}  // namespace
