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
enum class ScanInstructions { Best, Bytes, Sse2, Avx2, Avx512 };
bool processorHas(ScanInstructions instructions);

/// The bits of one line's first 64 bytes, from its start on.
struct LineBits {
    std::uint64_t lineBytes;
    std::uint64_t wordStarts;
};

/// Answers about a scanned block, by plain pointers to its bit maps, so a loop over the lines
/// can keep them at hand.
class ScannedBlock {
public:
    ScannedBlock(const std::uint64_t* lineBytes, const std::uint64_t* wordStarts) noexcept
        : lineBytes_(lineBytes), wordStarts_(wordStarts) {}

    /// The bits of the 64 bytes from `at` on; `at` lies within the bytes scanned.
    LineBits bitsAt(std::size_t at) const noexcept {
        // From the word `at` lies in and the next one, shifted in two steps so that none is
        // by 64.
        const std::size_t word = at / 64;
        const unsigned offset = at % 64;
        return {(lineBytes_[word] >> offset) | ((lineBytes_[word + 1] << 1) << (63 - offset)),
                (wordStarts_[word] >> offset) | ((wordStarts_[word + 1] << 1) << (63 - offset))};
    }

    /// The first byte 13, 10, 0 or 26 at `at` or after it; `fill` or more when there is none
    /// before the end of the bytes scanned.
    std::size_t nextLineByte(std::size_t at) const noexcept {
        const std::uint64_t bits = bitsAt(at).lineBytes;
        if (bits != 0) return at + static_cast<std::size_t>(std::countr_zero(bits));
        std::size_t word = at / 64 + 1;
        while (lineBytes_[word] == 0) ++word;  // the word past the end has its bits set
        return word * 64 + static_cast<std::size_t>(std::countr_zero(lineBytes_[word]));
    }

    /// Whether a reminder word may begin at `at`.
    bool wordStartAt(std::size_t at) const noexcept { return (wordStarts_[at / 64] >> (at % 64)) & 1u; }

private:
    const std::uint64_t* lineBytes_;
    const std::uint64_t* wordStarts_;
};

class BlockScan {
public:
    /// Scans the bytes of `block` from `from` (taken from the start of its 64-byte word) to
    /// `fill`, and reads none beyond `fill`.
    void scan(const char* block, std::size_t from, std::size_t fill,
              ScanInstructions instructions = ScanInstructions::Best);

    /// What the last scan found; valid until the next one.
    ScannedBlock scanned() const noexcept { return {lineBytes_.data(), wordStarts_.data()}; }

private:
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
