/*
 * An output stream buffer that keeps its content in memory as a list of blocks that grow as the
 * content grows, and allows seeks past the end. overflow and seekoff both go through Enter, which
 * places the put area at a position, adds blocks up to it and zero-fills any gap. WriteTo then
 * sends Size bytes to a descriptor.
 */
#include "KTZMemoryBuffer.h"

#include <algorithm>
#include <cstring>

#include "KTZFdBuffer.h"

namespace ktz {
namespace ktzlib {

namespace {

// A block is a quarter of the content before it, within these bounds.
const std::size_t kSmallestBlock = 512;
// For example, content ending at 0 gets a 512-byte block, at 8192 a 2048-byte block, and from 4
// MiB on every block is 1 MiB.
const std::size_t kLargestBlock = 1 << 20;

}  // namespace

std::size_t KTZMemoryBuffer::Position() const {
    return blocks.empty() ? 0 : blocks[current].start + static_cast<std::size_t>(pptr() - pbase());
}

// A put area entered and not written to adds nothing.
std::size_t KTZMemoryBuffer::Size() const {
    const std::size_t at = Position();
    // written holds the size as of the last Enter; the put pointer counts only once it has moved
    // past the entered position.
    return at == entered ? written : std::max(written, at);
}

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
    // The condition end <= position makes the last block hold the byte at position: Enter(0) on no
    // blocks adds one 512-byte block at 0.
    for (std::size_t end = blocks.empty() ? 0 : blocks.back().start + blocks.back().size;
         end <= position; end += blocks.back().size) {
        const std::size_t size = std::min(std::max(end / 4, kSmallestBlock), kLargestBlock);
        blocks.push_back(Block{std::unique_ptr<char[]>(new char[size]), end, size});
    }
    for (Block& block : blocks) {
        // This zeroes the gap between the old end of the content and position, so a seek past the
        // end writes out zeros.
        if (written < position && block.start < position && block.start + block.size > written) {
            const std::size_t from = std::max(written, block.start);
            std::memset(block.data.get() + (from - block.start), 0,
                        std::min(position, block.start + block.size) - from);
        }
    }
    // upper_bound finds the first block that starts after position; the block before it holds
    // position.
    current = static_cast<std::size_t>(
        std::upper_bound(blocks.begin(), blocks.end(), position,
                         [](std::size_t at, const Block& block) { return at < block.start; }) -
        blocks.begin() - 1);
    Block& block = blocks[current];
    setp(block.data.get(), block.data.get() + block.size);
    pbump(static_cast<int>(position - block.start));
    entered = position;
}

KTZMemoryBuffer::int_type KTZMemoryBuffer::overflow(int_type c) {
    // Entering again at a full block's end moves the put area to a new block.
    Enter(Position());
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

KTZMemoryBuffer::pos_type KTZMemoryBuffer::seekoff(off_type offset, std::ios_base::seekdir origin,
                                                   std::ios_base::openmode which) {
    const std::size_t base = origin == std::ios_base::beg   ? 0
                             : origin == std::ios_base::cur ? Position()
                                                            : Size();
    off_type at = 0;
    if (!(which & std::ios_base::out) ||
        __builtin_add_overflow(offset, static_cast<off_type>(base), &at) || at < 0) {
        return pos_type(off_type(-1));
    }
    Enter(static_cast<std::size_t>(at));
    return pos_type(at);
}

}  // namespace ktzlib
}  // namespace ktz
