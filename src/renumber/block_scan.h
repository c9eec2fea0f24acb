#pragma once
// One pass over a block of the old model file that finds, together, the bytes that end a line
// or need the line-by-line reader (13, 10, 0 and 26), and the places where one of the four
// reminder words may begin (their first two bytes "RM", "VA", "TR" and "FU"). The results are
// bit maps with a bit for each byte of the block, so a line's end and the places to look at in
// it come out of a few word operations.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace renumber {

class BlockScan {
public:
    /// Scans the bytes of `block` from `from` (taken from the start of its 64-byte word) to
    /// `fill`, and reads none beyond `fill`.
    void scan(const char* block, std::size_t from, std::size_t fill);

    /// The first byte 13, 10, 0 or 26 at `at` or after it; `fill` or more when there is none
    /// before the end of the bytes scanned. `at` lies within them.
    std::size_t nextLineByte(std::size_t at) const noexcept {
        std::size_t word = at / 64;
        std::uint64_t bits = lineBytes_[word] & (~std::uint64_t{0} << (at % 64));
        while (bits == 0) bits = lineBytes_[++word];  // the word past the end has its bits set
        return word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    }

    /// Calls `visit(at)` for each place from `from` to before `to` where a reminder word may
    /// begin, in order.
    template <typename Visit>
    void forEachWordStart(std::size_t from, std::size_t to, Visit&& visit) const {
        if (from >= to) return;
        const std::size_t last = (to - 1) / 64;
        for (std::size_t word = from / 64; word <= last; ++word) {
            std::uint64_t bits = wordStarts_[word];
            if (word == from / 64) bits &= ~std::uint64_t{0} << (from % 64);
            if (word == last && to % 64 != 0) bits &= ~(~std::uint64_t{0} << (to % 64));
            for (; bits != 0; bits &= bits - 1) {
                visit(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
            }
        }
    }

private:
    std::vector<std::uint64_t> lineBytes_;
    std::vector<std::uint64_t> wordStarts_;
};

/// What one 64-byte word of a block gives: bit i for byte i of it.
struct ScannedWord {
    std::uint64_t lineBytes;
    std::uint64_t wordStarts;
};

/// Scans the 64 bytes at `bytes`, looking at the byte after them for the pairs: 65 are read.
ScannedWord scanWord(const char* bytes) noexcept;
/// The same, a byte at a time: the definition the vector code must match.
ScannedWord scanWordByBytes(const char* bytes) noexcept;

}  // namespace renumber
