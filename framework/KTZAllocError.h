#ifndef KTZALLOCERROR_H
#define KTZALLOCERROR_H

#include <new>

namespace ktz {
namespace ktzlib {

// An allocation failure with the name of what was being allocated, thrown
// where a size comes from the input (a configuration value, a file size) so
// that the run can end with one line saying what did not fit in memory.
class KTZAllocError : public std::bad_alloc {
public:
    // what: a static text, e.g. "the star table".
    explicit KTZAllocError(const char* what) noexcept : name(what) {}
    const char* what() const noexcept override { return name; }

private:
    const char* name;
};

// Result of allocate(); a std::bad_alloc from it becomes a KTZAllocError
// naming what.
template <class Allocate>
auto AllocateNamed(const char* what, Allocate allocate) -> decltype(allocate())
{
    try {
        return allocate();
    } catch (const std::bad_alloc&) {
        throw KTZAllocError(what);
    }
}

}  // namespace ktzlib
}  // namespace ktz

#endif
