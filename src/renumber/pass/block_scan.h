#pragma once
// One pass over a block of the old model file that finds, together, the bytes that end a line
// or need the line-by-line reader (13, 10, 0 and 26), and the places where one of the
// reminder words may begin (their first two bytes). The results are
// bit maps with a bit for each byte of the block, so a line's end and the places to look at in
// it come out of a few word operations.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "renumber/pass/byte_classes.h"

namespace renumber {

// The bit maps are also read byte by byte, lowest address first.
static_assert(std::endian::native == std::endian::little);

/// The bits of the bytes from a line's start, the start in bit 0: at least the first
/// `LineBits::places`; the bits after them are those of further bytes, or 0.
struct LineBits {
    static constexpr std::size_t places = 56;
    std::uint64_t lineBytes;
    std::uint64_t wordStarts;
};

/// Answers about a scanned stretch of a block, by plain pointers to its bit maps, so a loop
/// over the lines can keep them at hand. Places are offsets in the block.
class ScannedBlock {
public:
    ScannedBlock(const std::uint64_t* lineBytes, const std::uint64_t* wordStarts, std::size_t base) noexcept
        : lineBytes_(lineBytes), wordStarts_(wordStarts), base_(base) {}

    /// The bits of the places from `at` on; `at` lies within the bytes scanned.
    LineBits bitsAt(std::size_t at) const noexcept {
        return {placesFrom(lineBytes_, at - base_), placesFrom(wordStarts_, at - base_)};
    }

    /// The first byte 13, 10, 0 or 26 at `at` or after it; the end of the bytes scanned or
    /// beyond when there is none before it.
    std::size_t nextLineByte(std::size_t at) const noexcept {
        const std::uint64_t bits = placesFrom(lineBytes_, at - base_);
        if (bits != 0) return at + static_cast<std::size_t>(std::countr_zero(bits));
        std::size_t word = (at - base_) / 64;
        std::uint64_t rest = lineBytes_[word] & (~std::uint64_t{0} << ((at - base_) % 64));
        while (rest == 0) rest = lineBytes_[++word];  // the word past the end has its bits set
        return base_ + word * 64 + static_cast<std::size_t>(std::countr_zero(rest));
    }

    /// The places from `at` where a reminder word may begin, as LineBits::wordStarts; `at` lies
    /// within the bytes scanned.
    std::uint64_t wordStartsFrom(std::size_t at) const noexcept { return placesFrom(wordStarts_, at - base_); }

private:
    // The maps are read as bytes too: the eight from the one that holds the bit of `place`
    // give at least `LineBits::places` bits from it, with one load and one shift.
    static std::uint64_t placesFrom(const std::uint64_t* bits, std::size_t place) noexcept {
        std::uint64_t word;
        std::memcpy(&word, reinterpret_cast<const unsigned char*>(bits) + place / 8, sizeof word);
        return word >> (place % 8);
    }

    const std::uint64_t* lineBytes_;
    const std::uint64_t* wordStarts_;
    std::size_t base_;
};

class BlockScan {
public:
    /// The most bytes one scan covers, counted from the start of the 64-byte word of `from`.
    static constexpr std::size_t mostBytes = 64 * 1024;

    /// Scans the bytes of `block` from `from` (taken from the start of its 64-byte word) to
    /// `end`, at most `mostBytes` of them, and reads none at or beyond `end`; with the
    /// classifier's best form unless one is named (the tests name each), marking the places of
    /// the words of `rows`.
    void scan(const char* block, std::size_t from, std::size_t end, byte_classes::Form form = byte_classes::Form::Best,
              byte_classes::WordRows rows = byte_classes::allWordRows);

    /// What the last scan found; valid until the next one.
    ScannedBlock scanned() const noexcept { return {lineBytes_, wordStarts_, base_}; }

private:
    // Two words more than the bytes take: the end mark past them, and one that a look at the
    // places from one in the last word may touch. Not set up front: a scan writes all it reads.
    static constexpr std::size_t words = mostBytes / 64 + 2;
    std::uint64_t lineBytes_[words];
    std::uint64_t wordStarts_[words];
    std::size_t base_ = 0;
};

}  // namespace renumber
