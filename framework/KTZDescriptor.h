#ifndef KTZDESCRIPTOR_H
#define KTZDESCRIPTOR_H

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ktz {
namespace ktzlib {

// An open file descriptor owned by one object, closed when the object goes.
class KTZDescriptor {
public:
    KTZDescriptor() = default;
    explicit KTZDescriptor(int descriptor) : fd(descriptor) {}
    ~KTZDescriptor() { Reset(); }

    KTZDescriptor(KTZDescriptor&& other) noexcept : fd(other.Release()) {}
    // Moved onto itself too, it keeps its descriptor.
    KTZDescriptor& operator=(KTZDescriptor&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    KTZDescriptor(const KTZDescriptor&) = delete;
    KTZDescriptor& operator=(const KTZDescriptor&) = delete;

    int Get() const { return fd; }
    bool IsOpen() const { return fd >= 0; }
    // Gives the descriptor up without closing it.
    int Release() { return std::exchange(fd, -1); }
    // Keeps errno: a close in the cleanup of a failure leaves its reason.
    void Reset(int next = -1) {
        if (fd >= 0) {
            const int failure = errno;
            ::close(fd);
            errno = failure;
        }
        fd = next;
    }

private:
    int fd = -1;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
