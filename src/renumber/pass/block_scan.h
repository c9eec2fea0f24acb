#pragma once
// One pass over a block of the old model file that finds, together, the line bytes (13, 10, 0
// and 26) and the candidates of the reminder words (byte_classes.h). The results are masks of
// the block's windows, so a line's end and the places to look at in it come out of a few
// operations on them.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "renumber/pass/byte_classes.h"

namespace renumber {

// The bit maps are also read byte by byte, lowest address first.
static_assert(std::endian::native == std::endian::little);

/// The bits of the bytes from a line's start, the start in bit 0: at least the first
/// `LineBits::span`; the bits after them are those of further bytes, or 0.
struct LineBits {
    static constexpr std::size_t span = 56;
    std::uint64_t lineBytes;
    std::uint64_t candidates;
};

/// Answers about a scanned stretch of a block, by plain pointers to its bit maps, so a loop
/// over the lines can keep them at hand. Places are offsets in the block.
class ScannedBlock {
public:
    ScannedBlock(const std::uint64_t* lineBytes, const std::uint64_t* candidates, std::size_t base) noexcept
        : lineBytes_(lineBytes), candidates_(candidates), base_(base) {}

    /// The bits of the places from `at` on; `at` lies within the bytes scanned.
    LineBits bitsAt(std::size_t at) const noexcept {
        return {placesFrom(lineBytes_, at - base_), placesFrom(candidates_, at - base_)};
    }

    /// The first byte 13, 10, 0 or 26 at `at` or after it; the end of the bytes scanned or
    /// beyond when there is none before it.
    std::size_t nextLineByte(std::size_t at) const noexcept {
        const std::uint64_t bits = placesFrom(lineBytes_, at - base_);
        if (bits != 0) return at + static_cast<std::size_t>(std::countr_zero(bits));
        std::size_t window = (at - base_) / 64;
        std::uint64_t rest = lineBytes_[window] & (~std::uint64_t{0} << ((at - base_) % 64));
        while (rest == 0) rest = lineBytes_[++window];  // the window past the end has its bits set
        return base_ + window * 64 + static_cast<std::size_t>(std::countr_zero(rest));
    }

    /// The candidates from `at`, as LineBits::candidates; `at` lies within the bytes scanned.
    std::uint64_t candidatesFrom(std::size_t at) const noexcept { return placesFrom(candidates_, at - base_); }

private:
    // The masks are read as bytes too: the eight from the one that holds the bit of `place`
    // give at least `LineBits::span` bits from it, with one load and one shift.
    static std::uint64_t placesFrom(const std::uint64_t* masks, std::size_t place) noexcept {
        std::uint64_t bits;
        std::memcpy(&bits, reinterpret_cast<const unsigned char*>(masks) + place / 8, sizeof bits);
        return bits >> (place % 8);
    }

    const std::uint64_t* lineBytes_;
    const std::uint64_t* candidates_;
    std::size_t base_;
};

class BlockScan {
public:
    /// The most bytes one scan covers, counted from the start of the window of `from`.
    static constexpr std::size_t mostBytes = 64 * 1024;

    /// Scans the bytes of `block` from `from` (taken from the start of its window) to `end`,
    /// at most `mostBytes` of them, and reads none at or beyond `end`, marking the candidates
    /// of `openings`: in the form chosen at start, or in `form` (the tests name each).
    void scan(const char* block, std::size_t from, std::size_t end, const byte_classes::Openings& openings);
    void scan(const char* block, std::size_t from, std::size_t end, const byte_classes::Openings& openings,
              byte_classes::Form form);

    /// What the last scan found; valid until the next one.
    ScannedBlock scanned() const noexcept { return {lineBytes_, candidates_, base_}; }

private:
    template <typename Classify>
    void scanWith(const char* block, std::size_t from, std::size_t end, const byte_classes::Openings& openings,
                  Classify classify);

    // Two windows more than the bytes take: the end mark past them, and one that a look at the
    // places from one in the last window may touch. Not set up front: a scan writes all it reads.
    static constexpr std::size_t windows = mostBytes / 64 + 2;
    std::uint64_t lineBytes_[windows];
    std::uint64_t candidates_[windows];
    std::size_t base_ = 0;
};

}  // namespace renumber
