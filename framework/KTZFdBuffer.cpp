/*
 * Implements an output stream buffer over a POSIX file descriptor. Characters collect in a BUFSIZ
 * buffer set as the put area. Overflow, sync, seeking, Close and the destructor all go through
 * Flush, which passes the pending bytes to WriteAll and then empties the put area. WriteAll
 * retries partial writes, interrupted calls and would-block replies until everything is taken or
 * some other error occurs.
 */
#include "KTZFdBuffer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ktz {
namespace ktzlib {

namespace {

// As a standard file stream buffers.
const std::size_t kBufferSize = BUFSIZ;

}  // namespace

KTZFdBuffer::KTZFdBuffer(int fd) : descriptor(fd), buffer(kBufferSize) {
    setp(buffer.data(), buffer.data() + buffer.size());
}

KTZFdBuffer::~KTZFdBuffer() { Flush(); }

bool KTZFdBuffer::Close() {
    if (!Flush()) {
        descriptor.Reset();
        return false;
    }
    // Release hands the descriptor over first, so close runs only once and its own result is the
    // one reported.
    return ::close(descriptor.Release()) == 0;
}

bool KTZFdBuffer::WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written == 0) {
            // Nothing taken and no error: never wait on such a file forever.
            errno = EIO;
            return false;
        }
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        // On a non-blocking descriptor, poll with no timeout waits until the descriptor can be
        // written; an interrupted poll just loops back to write.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            struct pollfd ready = {fd, POLLOUT, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) {
                return false;
            }
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool KTZFdBuffer::Flush() {
    if (!descriptor.IsOpen()) {
        return pbase() == pptr();
    }
    const bool written =
        WriteAll(descriptor.Get(), pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // The put area is emptied whether or not the write succeeded, so bytes that failed are not
    // tried again.
    setp(buffer.data(), buffer.data() + buffer.size());
    return written;
}

KTZFdBuffer::int_type KTZFdBuffer::overflow(int_type c) {
    if (!Flush()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    // not_eof turns an eof argument, which is a plain flush request, into a success value.
    return traits_type::not_eof(c);
}

int KTZFdBuffer::sync() {
    return Flush() ? 0 : -1;
}

KTZFdBuffer::pos_type KTZFdBuffer::seekoff(off_type offset, std::ios_base::seekdir origin,
                                           std::ios_base::openmode which) {
    // Flushing first leaves nothing buffered, so the descriptor's offset equals the stream
    // position before it is moved.
    if (!(which & std::ios_base::out) || !Flush()) {
        return pos_type(off_type(-1));
    }
    const int whence = origin == std::ios_base::beg   ? SEEK_SET
                       : origin == std::ios_base::cur ? SEEK_CUR
                                                      : SEEK_END;
    return pos_type(::lseek(descriptor.Get(), offset, whence));
}

}  // namespace ktzlib
}  // namespace ktz
