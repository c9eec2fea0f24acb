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

/// The instructions a scan may be made with; the best the processor has is used unless one is
/// named (the tests name each).
enum class ScanInstructions { Best, Bytes, Sse2, Avx2 };
bool processorHas(ScanInstructions instructions);

class BlockScan {
public:
    /// Scans the bytes of `block` from `from` (taken from the start of its 64-byte word) to
    /// `fill`, and reads none beyond `fill`.
    void scan(const char* block, std::size_t from, std::size_t fill,
              ScanInstructions instructions = ScanInstructions::Best);

    /// The first byte 13, 10, 0 or 26 at `at` or after it; `fill` or more when there is none
    /// before the end of the bytes scanned. `at` lies within them.
    std::size_t nextLineByte(std::size_t at) const noexcept {
        // Most lines end within the 64 bytes from their start, which come from two words.
        const std::uint64_t bits = bitsFrom(lineBytes_, at);
        if (bits != 0) return at + static_cast<std::size_t>(std::countr_zero(bits));
        std::size_t word = at / 64 + 1;
        while (lineBytes_[word] == 0) ++word;  // the word past the end has its bits set
        return word * 64 + static_cast<std::size_t>(std::countr_zero(lineBytes_[word]));
    }

    /// The places from `from` to before `to` where a reminder word may begin, as bits counted
    /// from `from`. Only the first 64 places are in them; the rest are told by wordStartAt.
    std::uint64_t wordStartsFrom(std::size_t from, std::size_t to) const noexcept {
        const std::uint64_t bits = bitsFrom(wordStarts_, from);
        return to - from < 64 ? bits & ((std::uint64_t{1} << (to - from)) - 1) : bits;
    }
    bool wordStartAt(std::size_t at) const noexcept { return (wordStarts_[at / 64] >> (at % 64)) & 1u; }

private:
    // The 64 bits from `at` on, from the word it lies in and the next one; the next one is
    // shifted in two steps, so that none is by 64.
    static std::uint64_t bitsFrom(const std::vector<std::uint64_t>& bits, std::size_t at) noexcept {
        const std::size_t word = at / 64;
        const unsigned offset = at % 64;
        return (bits[word] >> offset) | ((bits[word + 1] << 1) << (63 - offset));
    }

    std::vector<std::uint64_t> lineBytes_;
    std::vector<std::uint64_t> wordStarts_;
};

/// What one 64-byte word of a block gives: bit i for byte i of it.
struct ScannedWord {
    std::uint64_t lineBytes;
    std::uint64_t wordStarts;
};

/// The definition the vector code must match, a byte at a time: the 64 bytes at `bytes` are
/// looked at, and the byte after them for the pairs.
ScannedWord scanWordByBytes(const char* bytes) noexcept;

}  // namespace renumber
