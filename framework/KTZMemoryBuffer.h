#ifndef KTZMEMORYBUFFER_H
#define KTZMEMORYBUFFER_H

#include <cstddef>
#include <memory>
#include <streambuf>
#include <vector>

namespace ktz {
namespace ktzlib {

// An output stream buffer in memory that grows without moving what it holds:
// blocks that start small and grow with the content, up to a bound, so that
// any content costs little more than its size. Seeks answer as in a file: a
// seek back overwrites, one past the end leaves zeros before the next write.
class KTZMemoryBuffer : public std::streambuf {
public:
    std::size_t Size() const;
    // Writes the content to descriptor, block by block; false (errno) when a write fails.
    bool WriteTo(int descriptor) const;

protected:
    int_type overflow(int_type c) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir origin,
                     std::ios_base::openmode which) override;

private:
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t start;
        std::size_t size;
    };
    std::size_t Position() const;
    // Puts the put area at position, zeros from the end written up to it.
    void Enter(std::size_t position);

    std::vector<Block> blocks;
    std::size_t current = 0;
    // The end written before the put area was entered at entered.
    std::size_t written = 0;
    std::size_t entered = 0;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
