// The descriptor buffer's writes: bytes kept in order around the writes that
// go straight to the descriptor, a write interrupted by a signal resumed, a
// full non-blocking descriptor waited for without spinning and through
// signals, and a write that takes nothing failing instead of trying again
// for ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <ostream>
#include <string>
#include <thread>

#include "KTZFdBuffer.h"
#include "support/OrdinaryUser.h"
#include "support/ScratchDir.h"
#include "support/SyscallFault.h"

using ktz::ktzlib::KTZFdBuffer;

namespace {

// Bytes of a pattern that repeats only every 251 bytes, so that a piece out
// of place shows.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

// Appends what fd gives to taken, until its end (or, for a non-blocking
// descriptor, until it has nothing more for now).
void ReadToEnd(int fd, std::string& taken) {
    char bytes[4096];
    ssize_t size;
    while ((size = ::read(fd, bytes, sizeof bytes)) > 0) {
        taken.append(bytes, static_cast<std::size_t>(size));
    }
}

// Opens a pipe of a page or so whose write end does not block, so that it
// fills at once: its capacity, 0 when that failed (errno tells why).
int OpenSmallPipe(int ends[2]) {
    if (::pipe(ends) != 0) {
        return 0;
    }
    const int capacity = ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
    return capacity > 0 && ::fcntl(ends[1], F_SETFL, O_NONBLOCK) == 0 ? capacity : 0;
}

// Writes data whole to fd, the write end of a pipe, while the timer started
// sends SIGALRM; then stops the timer, gives SIGALRM back its saved action
// and closes fd. Whether the write succeeded; its errno in failure.
bool WriteAllWhileTicking(int fd, const std::string& data, const struct sigaction& saved,
                          int& failure) {
    const bool written = KTZFdBuffer::WriteAll(fd, data.data(), data.size());
    failure = errno;
    const itimerval stopped = {};
    ::setitimer(ITIMER_REAL, &stopped, nullptr);
    ::sigaction(SIGALRM, &saved, nullptr);
    ::close(fd);
    return written;
}

// A few bytes buffered, then a piece that is buffered too (below 1 KiB) or
// goes straight to the descriptor (1 KiB or more, beyond the buffer's
// size too), then a few more: the file holds them in the order written,
// whether the buffer was closed or only destroyed with bytes still pending.
TEST(KTZFdBufferTest, PiecesWrittenStraightThroughKeepTheBufferedBytesBefore) {
    for (const bool closed : {true, false}) {
        for (const std::size_t size : {1023u, 1024u, 5000u, 20000u}) {
            ScratchDir dir;
            const std::string path = dir.File("out.bin");
            const std::string piece = Pattern(size);
            {
                KTZFdBuffer buffer(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
                ASSERT_GE(buffer.Descriptor(), 0);
                std::ostream out(&buffer);
                out << "head";
                out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                out << "tail";
                EXPECT_TRUE(out.good()) << size;
                if (closed) {
                    EXPECT_TRUE(buffer.Close()) << size;
                }
            }
            EXPECT_TRUE(dir.Read("out.bin") == "head" + piece + "tail") << size << " " << closed;
        }
    }
}

// The read end of the pipe the interrupted writes go to, and what the
// signal handler has taken from it.
int gReadEnd = -1;
std::string* gTaken = nullptr;
int gTicks = 0;

// Takes a pipe's worth on every second tick only: in between, a writer that
// has filled the pipe is blocked with nothing written when the signal comes,
// so that its write fails with EINTR rather than returning what it took.
void TakeEverySecondTick(int) {
    if (++gTicks % 2 == 0) {
        char bytes[4096];
        const ssize_t size = ::read(gReadEnd, bytes, sizeof bytes);
        if (size > 0) {
            gTaken->append(bytes, static_cast<std::size_t>(size));
        }
    }
}

// A blocking write to a full pipe interrupted by a signal whose handler has
// no SA_RESTART (a timer's, say) fails with EINTR: the write goes on, and
// the reader gets every byte in order.
TEST(KTZFdBufferTest, WritesInterruptedBySignalsGoOn) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::fcntl(ends[0], F_SETPIPE_SZ, 4096), 4096);
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    std::string taken;
    gReadEnd = ends[0];
    gTaken = &taken;
    gTicks = 0;
    struct sigaction action = {};
    action.sa_handler = TakeEverySecondTick;
    struct sigaction saved;
    ASSERT_EQ(::sigaction(SIGALRM, &action, &saved), 0);
    const itimerval every2ms = {{0, 2000}, {0, 2000}};
    ASSERT_EQ(::setitimer(ITIMER_REAL, &every2ms, nullptr), 0);

    const std::string data = Pattern(64 * 1024);
    int failure = 0;
    const bool written = WriteAllWhileTicking(ends[1], data, saved, failure);
    ReadToEnd(ends[0], taken);
    ::close(ends[0]);
    EXPECT_TRUE(written) << std::strerror(failure);
    EXPECT_GT(gTicks, 2);
    EXPECT_EQ(taken.size(), data.size());
    EXPECT_TRUE(taken == data);
}

// Processor time of the calling thread.
std::chrono::nanoseconds ThreadCpuTime() {
    timespec now = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// A non-blocking pipe that fills at once and whose reader starts only after
// a stall (a shell's pipe to a slow pager, say): the writer waits for room
// instead of trying again in a busy loop, which would burn the whole stall,
// and the reader gets every byte in order.
TEST(KTZFdBufferTest, AFullNonBlockingPipeIsWaitedForWithoutSpinning) {
    int ends[2];
    const int capacity = OpenSmallPipe(ends);
    ASSERT_GT(capacity, 0) << std::strerror(errno);
    const std::chrono::milliseconds stall(400);
    std::string taken;
    std::thread reader([&] {
        std::this_thread::sleep_for(stall);
        ReadToEnd(ends[0], taken);
    });
    const std::string data = Pattern(16 * static_cast<std::size_t>(capacity));
    const std::chrono::nanoseconds before = ThreadCpuTime();
    const bool written = KTZFdBuffer::WriteAll(ends[1], data.data(), data.size());
    const int failure = errno;
    const std::chrono::nanoseconds used = ThreadCpuTime() - before;
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_TRUE(written) << std::strerror(failure);
    EXPECT_LT(used, stall / 3) << used.count() / 1000000 << " ms of processor time";
    EXPECT_EQ(taken.size(), data.size());
    EXPECT_TRUE(taken == data);
}

// A write that takes nothing and reports no error (as a faulty driver or a
// file system may) fails with EIO, whatever error an earlier call left: it
// would never take more. The child bounds its time, so that trying again
// for ever fails the test instead of holding it.
TEST(KTZFdBufferTest, AWriteThatTakesNothingFailsWithEIO) {
    const int status = RunInChild(
        [] {
            ::alarm(10);
            return FailSyscalls({SYS_write}, 0);
        },
        [] {
            int ends[2];
            if (::pipe(ends) != 0) {
                return 1;
            }
            for (const int stale : {0, EAGAIN, EINTR}) {
                errno = stale;
                if (KTZFdBuffer::WriteAll(ends[1], "data", 4) || errno != EIO) {
                    return 2;
                }
            }
            return 0;
        });
    if (status == 100) {  // RunInChild's sign that the filter was refused
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(status, 0);
}

// Counts the ticks that reach the writing thread while it waits.
volatile std::sig_atomic_t gWaitTicks = 0;
void CountTick(int) { gWaitTicks = gWaitTicks + 1; }

// A full non-blocking pipe whose reader comes late, while a timer's signal
// (no SA_RESTART, which poll ignores anyway) keeps breaking the writer's
// wait with EINTR: the writer waits again, and the reader gets every byte
// in order.
TEST(KTZFdBufferTest, AWaitForAFullPipeBrokenBySignalsGoesOn) {
    int ends[2];
    const int capacity = OpenSmallPipe(ends);
    ASSERT_GT(capacity, 0) << std::strerror(errno);
    struct sigaction action = {};
    action.sa_handler = CountTick;
    struct sigaction saved;
    ASSERT_EQ(::sigaction(SIGALRM, &action, &saved), 0);
    // The reader is started with the signal blocked, so that each tick
    // reaches the writer.
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &alarm, nullptr), 0);
    std::string taken;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ReadToEnd(ends[0], taken);
    });
    EXPECT_EQ(::pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr), 0);
    gWaitTicks = 0;
    const itimerval every5ms = {{0, 5000}, {0, 5000}};
    EXPECT_EQ(::setitimer(ITIMER_REAL, &every5ms, nullptr), 0);

    const std::string data = Pattern(16 * static_cast<std::size_t>(capacity));
    int failure = 0;
    const bool written = WriteAllWhileTicking(ends[1], data, saved, failure);
    reader.join();
    ::close(ends[0]);
    EXPECT_TRUE(written) << std::strerror(failure);
    EXPECT_GT(gWaitTicks, 10);
    EXPECT_EQ(taken.size(), data.size());
    EXPECT_TRUE(taken == data);
}

}  // namespace
