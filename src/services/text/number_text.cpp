// The text form of a single: seven significant digits taken from the exact decimal value,
// the eighth digit alone deciding the rounding.

#include "services/text/number_text.h"

#include "services/text/decimal_digits.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace renumber {

namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr std::uint32_t tenToTheSeventh = 10'000'000;
constexpr std::uint32_t tenToTheEighth = 100'000'000;
constexpr std::size_t maxTextLength = longestNumberText;

// The room a text is written in, which a text value holds without storage of its own: the
// digits go out eight bytes at a time, some of them past the end of the text. The furthest
// reach is that of the digits after a point, which follow at most six before it: the sign, six
// digits, the point and eight bytes.
constexpr std::size_t textRoom = 16;
static_assert(textRoom >= maxTextLength && textRoom >= 1 + 6 + 1 + 8);

// Powers of five up to 5^55, the largest that fits 128 bits; the smallest subnormal needs
// about 5^53 to bring eight digits above the point.
constexpr int maxPowerOfFive = 55;

constexpr std::array<Uint128, maxPowerOfFive + 1> makePowersOfFive() {
    std::array<Uint128, maxPowerOfFive + 1> powers{};
    Uint128 power = 1;
    for (auto& p : powers) {
        p = power;
        power *= 5;
    }
    return powers;
}

constexpr auto powersOfFive = makePowersOfFive();

// A single's magnitude as mantissa times a power of two, the mantissa without trailing zeros
// left out: subnormals simply have a smaller mantissa.
struct BinaryValue {
    std::uint32_t mantissa;
    int exponent;
};

BinaryValue splitMagnitude(std::uint32_t bits) {
    const std::uint32_t field = (bits >> 23) & 0xFFu;
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    if (field == 0) return {fraction, -149};
    return {fraction | 0x800000u, static_cast<int>(field) - 150};
}

// floor(m * 2^e * 10^q), exact. Only called where the result lies below 10^9.
std::uint64_t scaledFloor(BinaryValue v, int q) {
    if (q >= 0) {
        // m * 5^q * 2^(q + e): the product takes up to 152 bits, kept as low and high parts.
        const Uint128 five = powersOfFive[static_cast<std::size_t>(q)];
        const Uint128 low = static_cast<Uint128>(static_cast<std::uint64_t>(five)) * v.mantissa;
        const Uint128 high = static_cast<Uint128>(static_cast<std::uint64_t>(five >> 64)) * v.mantissa;
        const int shift = q + v.exponent;
        if (shift >= 0) {
            // The whole product is small here, so the high part is zero.
            return static_cast<std::uint64_t>(low << shift);
        }
        const int right = -shift;
        // (high * 2^64 + low) >> right, of which only the low 64 bits matter.
        // The smallest values need a shift of about 104, so `right` stays below 128.
        const Uint128 upper = high + (low >> 64);  // the product's bits from 64 upward
        if (right >= 64) return static_cast<std::uint64_t>(upper >> (right - 64));
        const std::uint64_t lowBits = static_cast<std::uint64_t>(low);
        return static_cast<std::uint64_t>((upper << (64 - right)) | (lowBits >> right));
    }
    // A negative q only comes with values of 10^8 or more, which are whole: m * 2^e / 10^p,
    // taken as floor(floor(m * 2^e / 2^p) / 5^p).
    const int p = -q;
    const Uint128 whole = static_cast<Uint128>(v.mantissa) << v.exponent;
    return static_cast<std::uint64_t>((whole >> p) / powersOfFive[static_cast<std::size_t>(p)]);
}

using decimal_digits::Digits;
using decimal_digits::Shown;

// The seven digits shown of any magnitude but zero.
Shown roundToSevenDigits(BinaryValue v) {
    const int topBit = std::bit_width(v.mantissa) - 1 + v.exponent;  // floor(log2 value)
    // floor(topBit * log10(2)) + 1 is the decimal length of 2^topBit; the value has that many
    // digits before its point, or one more.
    int length = ((topBit * 78913) >> 18) + 1;
    std::uint64_t eight = scaledFloor(v, 8 - length);
    if (eight >= tenToTheEighth) {
        ++length;
        eight = scaledFloor(v, 8 - length);
    }
    return decimal_digits::shownOf(decimal_digits::of(eight), length - 1);
}

// The count of decimal digits of `value`, 1 for 0.
int decimalLength(std::uint32_t value) {
    constexpr std::array<std::uint32_t, 10> powersOfTen{
        1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000};
    // bit_width * log10(2), which is the length or one short of it.
    const int guess = (std::bit_width(value | 1u) * 1233) >> 12;
    return guess + (value >= powersOfTen[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// A whole number of eight digits or more, which always takes the exponent form, from its eight
// leading digits: every line counter from 10^7 on comes here. The divisors are constants, so
// no division instruction is needed.
std::size_t formatLargeWhole(std::uint32_t whole, char* out) {
    const int length = decimalLength(whole);
    const std::uint32_t eight = length == 8 ? whole : length == 9 ? whole / 10 : whole / 100;
    return decimal_digits::writeExponentForm(decimal_digits::shownOf(decimal_digits::of(eight), length - 1), out);
}

// The text of seven digits shown, after the sign position: the plain form unless the rounded
// magnitude is 10^7 or more or its last digit lies beyond the seventh place after the point.
std::size_t formatShown(Shown shown, char* out) {
    const int kept = 7 - std::countr_zero(shown.seven | Digits{1} << 48) / 8;  // less the trailing zeros
    const int first = shown.exponent;                          // the power of ten of the first
    const int last = first - kept + 1;                         // and of the last kept
    if (first >= 7 || last < -7) return decimal_digits::writeExponentForm(shown, out);
    const std::uint64_t digits = decimal_digits::characters(shown.seven, 7);
    if (last >= 0) {
        // The digits, then zeros to the point, which is not written: the seven hold them.
        std::memcpy(out, &digits, sizeof digits);
        return static_cast<std::size_t>(first) + 1;
    }
    if (first >= 0) {
        // The digits before the point, the point, those after it.
        const auto before = static_cast<std::size_t>(first) + 1;
        std::memcpy(out, &digits, sizeof digits);
        const std::uint64_t after = digits >> (8 * before);
        out[before] = '.';
        std::memcpy(out + before + 1, &after, sizeof after);
        return static_cast<std::size_t>(kept) + 1;
    }
    // A point, zeros up to the first digit, the digits: no zero is written before the point.
    const auto zeros = static_cast<std::size_t>(-first - 1);
    out[0] = '.';
    std::memcpy(out + 1, &decimal_digits::zeroCharacters, sizeof decimal_digits::zeroCharacters);
    std::memcpy(out + 1 + zeros, &digits, sizeof digits);
    return 1 + zeros + static_cast<std::size_t>(kept);
}

// The value as an integer when it is a whole number from 1 to 2^32 - 1. Taken from the bits,
// which is quicker than converting to an integer and back.
bool wholeBelowTwoToThe32(std::uint32_t magnitude, std::uint32_t& whole) {
    const std::uint32_t field = magnitude >> 23;
    if (field < 127 || field > 158) return false;
    const std::uint32_t mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;
    const int fractionBits = 150 - static_cast<int>(field);
    if (fractionBits <= 0) {
        whole = mantissa << -fractionBits;
        return true;
    }
    if ((mantissa & ((1u << fractionBits) - 1)) != 0) return false;
    whole = mantissa >> fractionBits;
    return true;
}

// Any magnitude but zero, by way of the exact decimal value. Out of line, so the quick paths
// for whole numbers in formatNumber need none of its registers saved.
[[gnu::noinline]] std::size_t formatAnyMagnitude(std::uint32_t magnitude, char* out) {
    return formatShown(roundToSevenDigits(splitMagnitude(magnitude)), out);
}

// Kept out of line: inlined into the loop of the pass, its path for counters from 10^7 on was
// judged rare by the compiler and built for size, with a division instruction per digit pair.
[[gnu::noinline]] std::size_t formatNumber(Number value, char* out) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const auto magnitude = bits & 0x7FFFFFFFu;
    if (magnitude == 0) {
        out[0] = ' ';
        out[1] = '0';
        return 2;
    }
    out[0] = (bits >> 31) != 0 ? '-' : ' ';
    // Line counters are whole numbers: their digits come straight from the integer, with no
    // wide arithmetic; below 10^7 they need no rounding at all.
    std::uint32_t whole = 0;
    if (wholeBelowTwoToThe32(magnitude, whole)) {
        if (whole < tenToTheSeventh) {
            const int count = decimal_digits::count(decimal_digits::of(whole));
            const std::uint64_t digits = decimal_digits::characters(decimal_digits::of(whole), count);
            std::memcpy(out + 1, &digits, sizeof digits);
            return 1 + static_cast<std::size_t>(count);
        }
        return 1 + formatLargeWhole(whole, out + 1);
    }
    return 1 + formatAnyMagnitude(magnitude, out + 1);
}

}  // namespace

TextValue numberText(Number value) {
    TextValue text;
    numberTextInto(value, text);
    return text;
}

void numberTextInto(Number value, TextValue& out) {
    out.assignWritten(textRoom, [value](char* at) { return formatNumber(value, at); });
}

}  // namespace renumber
