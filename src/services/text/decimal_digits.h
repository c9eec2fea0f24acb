#pragma once
// Decimal digits one a byte in a 64-bit word, units in the lowest byte: up to eight of them.
// The number text, the line counter's text and the batch report's line numbers all keep their
// digits so: they are added and subtracted as words, rounded to the seven a number text shows,
// and turned into characters by one byte swap.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace renumber {

// The characters are stored byte by byte, lowest address first.
static_assert(std::endian::native == std::endian::little);

namespace decimal_digits {

using Digits = std::uint64_t;

/// Every number below this fits.
inline constexpr std::uint64_t limit = 100'000'000;
inline constexpr std::uint64_t highBits = 0x8080808080808080u;
inline constexpr std::uint64_t zeroCharacters = 0x3030303030303030u;

/// The digits of `value`, below `limit`: split in halves of four digits, each half in two of
/// two, each of those in two digits, all the halves or quarters at once within the word.
constexpr Digits of(std::uint64_t value) noexcept {
    const std::uint64_t halves = value % 10'000 | (value / 10'000) << 32;
    // x / 100 is (x * 5243) >> 19 for any x below 10^4, and x / 10 is (x * 103) >> 10 below 100.
    const std::uint64_t hundreds = ((halves * 5243) >> 19) & 0x0000007F0000007Fu;
    const std::uint64_t quarters = halves + hundreds * (0x10000 - 100);
    const std::uint64_t tens = ((quarters * 103) >> 10) & 0x000F000F000F000Fu;
    return quarters + tens * (0x100 - 10);
}

/// After a plain add or subtract of digit words, a byte of 128 or more is a digit that went
/// past 9 (when 246 was added to every byte first) or below 0: taking 246 from it leaves the
/// right digit, and the carry or borrow has already gone into the next byte.
constexpr Digits settle(Digits digits) noexcept {
    return digits - ((digits & highBits) >> 7) * 0xF6u;
}
/// Decimal sum; it must stay below `limit`.
constexpr Digits add(Digits a, Digits b) noexcept {
    return settle(a + b + 0xF6F6F6F6F6F6F6F6u);
}
/// Decimal difference, for a >= b.
constexpr Digits subtract(Digits a, Digits b) noexcept {
    return settle(a - b);
}
/// The count of digits, 1 for 0.
constexpr int count(Digits digits) noexcept {
    return static_cast<int>((static_cast<unsigned>(std::bit_width(digits | 1u)) + 7u) / 8u);
}

/// The seven digits a number text shows of eight, the eighth alone deciding: 5 to 9 add one to
/// the seventh, carrying as far as needed, 0 to 4 cut it off. A carry out of all seven gives
/// eight digits, 10000000, which carried() makes a 1 one place higher.
constexpr Digits roundedToSeven(Digits eight) noexcept {
    return add(eight >> 8, (eight & 0xFFu) >= 5 ? 1 : 0);
}

/// Seven digits shown, and the power of ten of the first.
struct Shown {
    Digits seven;
    int exponent;
};

/// The carry out of all seven digits of a rounding, 10000000, as 1000000 one place higher.
constexpr Shown carried(Shown shown) noexcept {
    if ((shown.seven >> 56) == 0) return shown;
    return {Digits{1} << 48, shown.exponent + 1};
}

/// The seven digits shown of the eight leading ones of a number, the first of which stands for
/// 10 to the power `exponent`.
constexpr Shown shownOf(Digits eight, int exponent) noexcept {
    return carried({roundedToSeven(eight), exponent});
}

/// The characters of the lowest `count` digits (1 to 8), highest first, in the lowest bytes.
constexpr std::uint64_t characters(Digits digits, int count) noexcept {
    const int unused = 8 * (8 - count);
    return (__builtin_bswap64(digits) >> unused) | (zeroCharacters >> unused);
}

namespace detail {

// The exponent form of seven digits with no carry out of them.
[[gnu::always_inline]] inline std::size_t writeSevenInExponentForm(Digits seven, int exponent, char* out) noexcept {
    // Trailing zeros go, and the point with them when no digit is left after it. The first
    // digit is never 0: the bit of its place stands in for it, so the count is seen to stop.
    const auto kept = 7u - static_cast<unsigned>(std::countr_zero(seven | Digits{1} << 48)) / 8u;
    // Highest first: the first digit, the point, the six after it.
    const std::uint64_t shown = characters(seven, 7);
    const std::uint64_t head = (shown & 0xFFu) | (((shown & ~std::uint64_t{0xFF}) | '.') << 8);
    std::memcpy(out, &head, sizeof head);
    const std::size_t at = kept > 1 ? 1 + std::size_t{kept} : 1;
    const unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    const std::uint32_t tail = 'E' | (exponent < 0 ? std::uint32_t{'-'} : std::uint32_t{'+'}) << 8 |
                               (('0' + magnitude / 10) << 16) | (('0' + magnitude % 10) << 24);
    std::memcpy(out + at, &tail, sizeof tail);
    return at + 4;
}

}  // namespace detail

/// The exponent form of seven digits rounded from eight, whose first stands for 10 to the power
/// `exponent` (-99 to 99), at `out`: the first digit, a point and the others when any but zeros
/// follow, "E", the exponent's sign and two digits. Gives back its size; the 12 bytes from `out`
/// may be written.
[[gnu::always_inline]] inline std::size_t writeExponentForm(Shown rounded, char* out) noexcept {
    // Apart, so that the usual one keeps an exponent known when the program is compiled.
    if ((rounded.seven >> 56) != 0) [[unlikely]] {
        const Shown carry = carried(rounded);
        return detail::writeSevenInExponentForm(carry.seven, carry.exponent, out);
    }
    return detail::writeSevenInExponentForm(rounded.seven, rounded.exponent, out);
}

}  // namespace decimal_digits

}  // namespace renumber
