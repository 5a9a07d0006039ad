// Outputs where the system gives little: a batch of many outputs, on many
// file systems and in many directories, under a limit of a few open files; a
// directory the run may write but not read, where no unnamed file can be
// made; and content kept in memory, of every size and written in any order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KTZOBinFile.h"
#include "KTZOStrFile.h"
#include "KTZOutputBatch.h"
#include "support/DescriptorLimit.h"
#include "support/OrdinaryUser.h"
#include "support/OutputChecks.h"
#include "support/ScratchDir.h"
#include "support/SyscallFault.h"

using ktz::ktzlib::KTZFile;
using ktz::ktzlib::KTZOBinFile;
using ktz::ktzlib::KTZOStrFile;
using ktz::ktzlib::KTZOutputBatch;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ino_t InodeOf(const std::string& path) {
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Bytes of a pattern that repeats only every 251 bytes, so that a piece out
// of place shows.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

// Work files left anywhere under root.
std::vector<std::string> WorkFilesUnder(const std::string& root) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().filename().string().rfind(".quorvel-", 0) == 0) {
            left.push_back(entry.path().string());
        }
    }
    return left;
}

// An output of a batch: its path, whether a file is there before, its content.
struct Output {
    std::string path;
    bool earlier;
    std::string content;
};

const char kEarlier[] = "an earlier content, longer than some of the new ones\n";

// Makes each output's directory and its earlier file, under root only.
void Prepare(const std::string& root, const std::vector<Output>& outputs) {
    for (const Output& output : outputs) {
        if (output.path.rfind(root + "/", 0) == 0) {
            std::filesystem::create_directories(std::filesystem::path(output.path).parent_path());
            if (output.earlier) {
                std::ofstream(output.path, std::ios::binary) << kEarlier;
            }
        }
    }
}

// The descriptors the output layer may hold at once while outputs are
// written (a directory, the file replaced and its work file), and at the
// commit (a directory and one file).
const rlim_t kRoom = 4 + kSanitizerDescriptors;
const rlim_t kCommitRoom = 2 + kSanitizerDescriptors;

// Writes every output through one batch under a limit of the lowest free
// descriptor + kRoom and commits it under one of + kCommitRoom, in this
// process (a child forked for the purpose); then checks every output's
// content and that no work file is left under root. 0, or a code saying
// what failed (told on stderr).
int CommitUnderFewDescriptors(const std::vector<Output>& outputs, const std::string& root) {
    if (!LimitOpenFiles(kRoom)) return 10;
    KTZOutputBatch batch;
    if (!WriteIntoBatch(batch, outputs)) return 1;
    // The batch holds none of its outputs' descriptors.
    if (!UnlimitOpenFiles() || !LimitOpenFiles(kCommitRoom)) return 12;
    const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
    if (!UnlimitOpenFiles()) return 11;
    for (const KTZOutputBatch::Failure& failure : failures) {
        std::fprintf(stderr, "%s\n", KTZFile::FailureText(failure.path, failure.error).c_str());
    }
    if (!failures.empty()) return 2;
    for (const Output& output : outputs) {
        if (ReadAll(output.path) != output.content) {
            std::fprintf(stderr, "%s: not its new content\n", output.path.c_str());
            return 3;
        }
    }
    for (const std::string& left : WorkFilesUnder(root)) {
        std::fprintf(stderr, "%s: left\n", left.c_str());
        return 4;
    }
    return 0;
}

// Content of output i, of 10 bytes to about a kilobyte.
std::string ContentOf(int i) {
    std::string content;
    for (int line = 0; line < 1 + i % 5 * 20; ++line) {
        content += "output " + std::to_string(i) + "\n";
    }
    return content;
}

// A batch holds a few descriptors, whatever its outputs: through one batch,
// written under a limit of the lowest free descriptor + 4 and committed
// under one of + 2 (a directory and a file), 300 outputs go in place,
// spread over six file systems (where root can mount tmpfs, else all on
// the disk) and over 100 directories of their own, every third one kept in
// memory to be written into its file (in an append-only directory, root
// only), half of them replacing a file.
TEST(KTZOutputLimitsTest, ABatchHoldsFewDescriptorsWhateverItsOutputs) {
    ScratchDir disk;
    const int kSystems = 6;
    std::vector<std::string> roots;
    for (int f = 0; f < kSystems; ++f) {
        roots.push_back(disk.File("fs" + std::to_string(f)));
    }
    // In triples, each on the next file system: one alone in its directory,
    // one in a directory shared with others, one kept in memory.
    std::vector<Output> outputs;
    for (int i = 0; i < 300; ++i) {
        const std::string& system = roots[i / 3 % kSystems];
        const std::string directory = i % 3 == 0   ? "own" + std::to_string(i)
                                      : i % 3 == 1 ? std::string("shared")
                                                   : std::string("fixed");
        outputs.push_back(
            {system + "/" + directory + "/r" + std::to_string(i), i % 2 == 0, ContentOf(i)});
    }
    // Where the flag cannot be set, those outputs are renamed in too.
    const bool asRoot = ::geteuid() == 0;
    std::vector<std::unique_ptr<ScopedInodeFlag>> fixed;
    for (const std::string& system : roots) {
        Prepare(system, outputs);
        fixed.emplace_back(new ScopedInodeFlag(system + "/fixed", asRoot ? FS_APPEND_FL : 0));
    }
    const int status = RunInChild(
        [] { return true; },
        [&] {
            // The other five file systems, where they can be made; each flag set
            // there goes with its file system.
            std::vector<std::unique_ptr<ScopedInodeFlag>> mounted;
            if (asRoot && ::unshare(CLONE_NEWNS) == 0 &&
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
                for (int f = 1; f < kSystems; ++f) {
                    if (::mount("tmpfs", roots[f].c_str(), "tmpfs", 0, "size=16m") == 0) {
                        Prepare(roots[f], outputs);
                        mounted.emplace_back(
                            new ScopedInodeFlag(roots[f] + "/fixed", FS_APPEND_FL));
                    }
                }
            }
            return CommitUnderFewDescriptors(outputs, disk.Path().string());
        });
    EXPECT_EQ(status, 0);
}

// The same limits hold for 300 outputs in one directory of the disk, half of
// them replacing a file.
TEST(KTZOutputLimitsTest, ABatchOfManyOutputsInOneDirectoryHoldsFewDescriptors) {
    ScratchDir disk;
    std::vector<Output> outputs;
    for (int i = 0; i < 300; ++i) {
        outputs.push_back({disk.File("r" + std::to_string(i)), i % 2 == 0, ContentOf(i)});
    }
    Prepare(disk.Path().string(), outputs);
    EXPECT_EQ(RunInChild([] { return true; },
                         [&] { return CommitUnderFewDescriptors(outputs, disk.Path().string()); }),
              0);
}

// The file system of a batch's outputs, and a directory's renames, reach
// the disk through a new unnamed file, or where none can be made (O_TMPFILE
// refused, as by network and user-space file systems) through a file made
// and removed at once; never through an output, whose final mode may deny
// its owner reading (a new file under umask 0777, a replaced one of mode
// 0200). So the commit fails nothing and leaves no file, in a directory the
// run may read and in one it may write but not read (an ordinary user's
// own, of mode 0333), which cannot be flushed itself.
TEST(KTZOutputLimitsTest, OutputsReachTheDiskWhateverTheirModes) {
    QUORVEL_SKIP_WITHOUT_IDS({kNobody}, {kNogroup});
    struct Case {
        mode_t directoryMode;
        bool unnamedRefused;
        bool unreadable;  // the outputs' final modes deny their owner reading
    };
    const std::vector<std::string> names{"new.bin", "old.bin"};
    for (const Case& c : {Case{0333, false, true}, Case{0333, true, false}, Case{0333, true, true},
                          Case{0700, true, true}}) {
        const std::string what = std::to_string(c.directoryMode) +
                                 (c.unnamedRefused ? ", no unnamed file" : ", unnamed file") +
                                 (c.unreadable ? ", outputs unreadable" : "");
        ScratchDir dir;
        const std::string directory = std::filesystem::canonical(dir.Path()).string();
        ASSERT_TRUE(GiveToOrdinaryUser(directory));
        const std::string old = dir.Write("old.bin", "earlier\n");
        ASSERT_TRUE(GiveToOrdinaryUser(old));
        ASSERT_EQ(::chmod(old.c_str(), c.unreadable ? 0200 : 0600), 0);
        const int status = RunAsOrdinaryUser([&] {
            if (::chmod(directory.c_str(), c.directoryMode) != 0) return 1;
            if (c.unnamedRefused &&
                !FailSyscallWhenArgumentHas(SYS_openat, 2, O_TMPFILE & ~O_DIRECTORY, EOPNOTSUPP)) {
                return 100;
            }
            ::umask(c.unreadable ? 0777 : 0022);
            KTZOutputBatch batch;
            for (const std::string& name : names) {
                KTZOBinFile out(directory + "/" + name);
                out.JoinBatch(batch);
                if (!out.Open() || !out.Write("new\n", 4) || !out.Close()) return 2;
            }
            const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
            for (const KTZOutputBatch::Failure& failure : failures) {
                std::fprintf(stderr, "kind %d: %s\n", static_cast<int>(failure.kind),
                             failure.Text().c_str());
            }
            return failures.empty() ? 0 : 3;
        });
        ASSERT_EQ(::chmod(directory.c_str(), 0700), 0);
        if (status == 100) {
            GTEST_SKIP() << "the kernel refuses a system call filter here";
        }
        EXPECT_EQ(status, 0) << what;
        EXPECT_EQ(Entries(dir.Path()), names) << what;
        const mode_t modes[] = {c.unreadable ? 0000u : 0644u, c.unreadable ? 0200u : 0600u};
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(Permissions(dir.File(names[i])), modes[i]) << what << " " << names[i];
            ASSERT_EQ(::chmod(dir.File(names[i]).c_str(), 0600), 0) << names[i];
            EXPECT_EQ(dir.Read(names[i]), "new\n") << what << " " << names[i];
        }
    }
}

bool Put(KTZOBinFile& out, const std::string& piece) {
    return out.Write(piece.data(), static_cast<std::uint32_t>(piece.size()));
}
bool Put(KTZOStrFile& out, const std::string& piece) { return out.Write(piece); }

// Pieces of mixed sizes, below and above a buffer's and a block's.
const std::size_t kPieces[] = {1, 3, 1000, 1023, 1024, 1025, 4096, 4097, 65536, 300001};

// Writes content to out in pieces of mixed sizes, the position after each
// as a file's; whether all went so.
template <class File>
bool WriteInPieces(File& out, const std::string& content) {
    std::size_t at = 0;
    for (std::size_t i = 0; at < content.size(); ++i) {
        const std::string piece = content.substr(at, kPieces[i % std::size(kPieces)]);
        at += piece.size();
        if (!Put(out, piece) || out.Tell() != std::streampos(static_cast<std::streamoff>(at))) {
            return false;
        }
    }
    return out.Tell() == std::streampos(static_cast<std::streamoff>(at));
}

// Content kept in memory (in an append-only directory) is written into its
// file byte for byte at every size, from none to a few megabytes, written in
// pieces of mixed sizes; the file keeps its inode and is cut to the new
// length, or made when there was none.
TEST(KTZOutputLimitsTest, ContentKeptInMemoryIsWrittenWholeAtEverySize) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make append-only directories";
    }
    const std::size_t sizes[] = {
        0, 1, 1023, 1024, 4097, 65537, 1048575, 1048577, 3 * 1048576 + 12345};
    ScratchDir dir;
    std::vector<std::string> names;
    std::vector<ino_t> inodes;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        names.push_back("s" + std::to_string(sizes[i]));
        // Every other one replaces a file longer than the small ones.
        inodes.push_back(i % 2 == 0 ? InodeOf(dir.Write(names.back(), std::string(5000, 'e'))) : 0);
    }
    const ScopedInodeFlag fixed(dir.Path().string(), FS_APPEND_FL);
    if (!fixed.Set()) {
        GTEST_SKIP() << "no append-only directories here";
    }
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const std::string path = dir.File(names[i]);
        const std::string content = Pattern(sizes[i]);
        // Binary and text outputs, new and replacing.
        KTZOBinFile binary(path);
        KTZOStrFile text(path);
        EXPECT_TRUE(i % 3 == 0 ? binary.Open() && WriteInPieces(binary, content) && binary.Close()
                               : text.Open() && WriteInPieces(text, content) && text.Close())
            << sizes[i];
        const std::string now = ReadAll(path);
        EXPECT_TRUE(now == content) << sizes[i] << " bytes written, " << now.size() << " there";
        if (inodes[i] != 0) {
            EXPECT_EQ(InodeOf(path), inodes[i]) << sizes[i];
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Entries(dir.Path()), names);
}

// Content kept in memory is what a file would hold after the same writes
// and seeks (an events file's writer goes back to fill in its counts): a
// shorter overwrite after a seek back keeps the later tail, one across the
// end extends it, the position is a file's after each step, and the
// content ends at the highest position written, not the last. The same
// steps on an output renamed in show the file's behaviour.
TEST(KTZOutputLimitsTest, ContentKeptInMemoryIsOverwrittenAfterASeekBackAsAFileIs) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make append-only directories";
    }
    ScratchDir plain;
    ScratchDir dir;
    const ScopedInodeFlag fixed(dir.Path().string(), FS_APPEND_FL);
    if (!fixed.Set()) {
        GTEST_SKIP() << "no append-only directories here";
    }
    for (const std::string& path :
         {plain.Write("out.txt", "earlier\n"), dir.Write("out.txt", "earlier\n")}) {
        KTZOStrFile out(path);
        ASSERT_TRUE(out.Open()) << path;
        std::string expected;
        std::size_t at = 0;
        const auto position = [&] {
            return out.Tell() == std::streampos(static_cast<std::streamoff>(at));
        };
        const auto write = [&](const std::string& piece) {
            expected.resize(std::max(expected.size(), at + piece.size()));
            expected.replace(at, piece.size(), piece);
            at += piece.size();
            return out.Write(piece) && position();
        };
        const auto seek = [&](std::int64_t offset, std::ios_base::seekdir origin) {
            at = static_cast<std::size_t>((origin == std::ios_base::beg ? 0
                                           : origin == std::ios_base::cur
                                               ? static_cast<std::int64_t>(at)
                                               : static_cast<std::int64_t>(expected.size())) +
                                          offset);
            return out.Seek(offset, origin) && position();
        };
        const std::string content = Pattern(3 * 1048576 + 777);
        EXPECT_TRUE(WriteInPieces(out, content));
        expected = content;
        at = content.size();
        EXPECT_TRUE(seek(2, std::ios_base::beg) && write("ab"));
        EXPECT_TRUE(seek(1048576 - 5, std::ios_base::beg) && write("overwrite!"));
        EXPECT_TRUE(seek(-3, std::ios_base::cur) && write("XYZ123"));
        EXPECT_TRUE(seek(0, std::ios_base::end) && write("end\n"));
        EXPECT_TRUE(seek(-2, std::ios_base::end) && write("tail beyond\n"));
        EXPECT_TRUE(seek(100, std::ios_base::beg) && write(std::string(70000, 'w')));
        EXPECT_TRUE(out.Close()) << path;
        const std::string now = ReadAll(path);
        EXPECT_TRUE(now == expected) << path;
        EXPECT_EQ(now.size(), expected.size()) << path;
    }
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.txt"});
}

}  // namespace
