#ifndef ALLOCATIONFAULT_H
#define ALLOCATIONFAULT_H

// Replaces the global allocation functions of the test program whose one
// test file includes this: while asked, an allocation chosen by its number
// fails with std::bad_alloc, and the sizes of array allocations (new[]) are
// noted; arrays come filled with 0xa5, never zeros. Every form of new and
// delete goes to malloc and free, so that the address sanitizer sees
// matching pairs.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace allocation_fault {

struct State {
    // The number of the allocation to fail, counted from 1 since armed; 0: none.
    long failAt = 0;
    long count = 0;
    bool failed = false;
    bool noting = false;
    // The array sizes noted, beyond the first kNoted only counted.
    static constexpr std::size_t kNoted = 4096;
    std::size_t arrays[kNoted] = {};
    std::size_t arrayCount = 0;
};

inline State& Current() {
    static State state;
    return state;
}

inline void* Allocate(std::size_t size, bool array) {
    State& state = Current();
    if (state.failAt > 0 && ++state.count == state.failAt) {
        state.failed = true;
        return nullptr;
    }
    if (array && state.noting) {
        if (state.arrayCount < State::kNoted) {
            state.arrays[state.arrayCount] = size;
        }
        ++state.arrayCount;
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    // Fresh memory is often zeros, which a test could take for zeros written.
    if (array && memory != nullptr) {
        std::memset(memory, 0xa5, size);
    }
    return memory;
}

// Not inlined: the compiler would take a free of what new gave for a mismatch.
__attribute__((noinline)) inline void Free(void* memory) noexcept { std::free(memory); }

inline void* AllocateOrThrow(std::size_t size, bool array) {
    void* memory = Allocate(size, array);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

// Fails the allocation of number failAt (from 1) made while it lives.
class FailingAllocation {
public:
    explicit FailingAllocation(long failAt) {
        State& state = Current();
        state.count = 0;
        state.failed = false;
        state.failAt = failAt;
    }
    ~FailingAllocation() { Current().failAt = 0; }
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Whether that allocation was asked for, and failed.
    bool Failed() const { return Current().failed; }
};

// Notes the sizes of the array allocations made while it lives.
class ArrayAllocations {
public:
    ArrayAllocations() {
        Current().arrayCount = 0;
        Current().noting = true;
    }
    ~ArrayAllocations() { Current().noting = false; }
    ArrayAllocations(const ArrayAllocations&) = delete;
    ArrayAllocations& operator=(const ArrayAllocations&) = delete;

    // How many there were; the sizes of the first State::kNoted, in order.
    std::size_t Count() const { return Current().arrayCount; }
    std::vector<std::size_t> Sizes() const {
        const State& state = Current();
        return std::vector<std::size_t>(
            state.arrays, state.arrays + std::min(state.arrayCount, State::kNoted));
    }
};

}  // namespace allocation_fault

void* operator new(std::size_t size) { return allocation_fault::AllocateOrThrow(size, false); }
void* operator new[](std::size_t size) { return allocation_fault::AllocateOrThrow(size, true); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocation_fault::Allocate(size, false);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocation_fault::Allocate(size, true);
}
void operator delete(void* memory) noexcept { allocation_fault::Free(memory); }
void operator delete[](void* memory) noexcept { allocation_fault::Free(memory); }
void operator delete(void* memory, std::size_t) noexcept { allocation_fault::Free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { allocation_fault::Free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    allocation_fault::Free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    allocation_fault::Free(memory);
}

#endif
