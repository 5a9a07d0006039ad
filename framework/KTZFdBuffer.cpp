#include "KTZFdBuffer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ktz {
namespace ktzlib {

namespace {

// As a standard file stream buffers.
const std::size_t kBufferSize = BUFSIZ;
// A write of this many bytes or more goes straight on, after what is buffered.
const std::size_t kDirectWrite = 1024;
// A memory block is a quarter of the content before it, within these bounds.
const std::size_t kSmallestBlock = 512;
const std::size_t kLargestBlock = 1 << 20;

}  // namespace

KTZFdBuffer::KTZFdBuffer(int fd) : descriptor(fd), buffer(kBufferSize) {
    setp(buffer.data(), buffer.data() + buffer.size());
}

KTZFdBuffer::~KTZFdBuffer() {
    Flush();
}

bool KTZFdBuffer::Close() {
    const bool flushed = Flush();
    const int failure = errno;
    const bool closed = ::close(descriptor.Release()) == 0;
    if (!flushed) {
        errno = failure;
    }
    return flushed && closed;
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
    return traits_type::not_eof(c);
}

std::streamsize KTZFdBuffer::xsputn(const char* data, std::streamsize size) {
    const std::size_t count = static_cast<std::size_t>(size);
    const bool direct = count >= kDirectWrite;
    if ((direct || count > static_cast<std::size_t>(epptr() - pptr())) && !Flush()) {
        return 0;
    }
    if (direct) {
        return WriteAll(descriptor.Get(), data, count) ? size : 0;
    }
    std::memcpy(pptr(), data, count);
    pbump(static_cast<int>(count));
    return size;
}

int KTZFdBuffer::sync() {
    return Flush() ? 0 : -1;
}

KTZFdBuffer::pos_type KTZFdBuffer::seekoff(off_type offset, std::ios_base::seekdir origin,
                                           std::ios_base::openmode which) {
    if (!(which & std::ios_base::out) || !Flush()) {
        return pos_type(off_type(-1));
    }
    const int whence = origin == std::ios_base::beg   ? SEEK_SET
                       : origin == std::ios_base::cur ? SEEK_CUR
                                                      : SEEK_END;
    return pos_type(::lseek(descriptor.Get(), offset, whence));
}

std::size_t KTZMemoryBuffer::Position() const {
    return blocks.empty() ? 0 : blocks[current].start + static_cast<std::size_t>(pptr() - pbase());
}

std::size_t KTZMemoryBuffer::Size() const { return std::max(written, Position()); }

bool KTZMemoryBuffer::WriteTo(int descriptor) const {
    const std::size_t size = Size();
    for (const Block& block : blocks) {
        if (block.start < size &&
            !KTZFdBuffer::WriteAll(descriptor, block.data.get(),
                                   std::min(block.size, size - block.start))) {
            return false;
        }
    }
    return true;
}

void KTZMemoryBuffer::Enter(std::size_t position) {
    written = Size();
    const std::size_t end = blocks.empty() ? 0 : blocks.back().start + blocks.back().size;
    if (position == end) {
        const std::size_t size = std::min(std::max(end / 4, kSmallestBlock), kLargestBlock);
        // Not zeroed: pages never written cost no memory.
        blocks.push_back(Block{std::unique_ptr<char[]>(new char[size]), end, size});
    }
    current = static_cast<std::size_t>(
        std::upper_bound(blocks.begin(), blocks.end(), position,
                         [](std::size_t at, const Block& block) { return at < block.start; }) -
        blocks.begin() - 1);
    Block& block = blocks[current];
    setp(block.data.get(), block.data.get() + block.size);
    pbump(static_cast<int>(position - block.start));
}

KTZMemoryBuffer::int_type KTZMemoryBuffer::overflow(int_type c) {
    Enter(Position());
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

KTZMemoryBuffer::pos_type KTZMemoryBuffer::seekoff(off_type offset, std::ios_base::seekdir origin,
                                                   std::ios_base::openmode which) {
    const off_type at = offset + (origin == std::ios_base::beg   ? 0
                                  : origin == std::ios_base::cur ? off_type(Position())
                                                                 : off_type(Size()));
    // As a string stream: never before the start nor past the end written.
    if (!(which & std::ios_base::out) || at < 0 || static_cast<std::size_t>(at) > Size()) {
        return pos_type(off_type(-1));
    }
    Enter(static_cast<std::size_t>(at));
    return pos_type(at);
}

}  // namespace ktzlib
}  // namespace ktz
