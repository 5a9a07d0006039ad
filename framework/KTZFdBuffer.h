#ifndef KTZFDBUFFER_H
#define KTZFDBUFFER_H

#include <cstddef>
#include <streambuf>
#include <vector>

#include "KTZDescriptor.h"

namespace ktz {
namespace ktzlib {

// An output stream buffer over a descriptor it owns. Every byte reaches it:
// a write cut short or interrupted is resumed, and a non-blocking descriptor
// (a pipe shared with a shell) whose reader is slow is waited for.
class KTZFdBuffer : public std::streambuf {
public:
    explicit KTZFdBuffer(int descriptor);
    // Closes the descriptor; a failure of the last flush is lost (Close tells it).
    ~KTZFdBuffer() override;

    KTZFdBuffer(const KTZFdBuffer&) = delete;
    KTZFdBuffer& operator=(const KTZFdBuffer&) = delete;

    int Descriptor() const { return descriptor.Get(); }
    // Flushes and closes; false, with errno telling why, when either failed.
    bool Close();

    // Writes all of data to descriptor as above; false (errno) when a write fails.
    static bool WriteAll(int descriptor, const char* data, std::size_t size);

protected:
    int_type overflow(int_type c) override;
    int sync() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir origin,
                     std::ios_base::openmode which) override;

private:
    bool Flush();

    KTZDescriptor descriptor;
    std::vector<char> buffer;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
