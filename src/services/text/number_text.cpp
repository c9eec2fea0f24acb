// The text form of a single: seven significant digits taken from the exact decimal value,
// the eighth digit alone deciding the rounding.

#include "services/text/number_text.h"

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

// The room a text is written in: the exponent form copies eight digit bytes at once after the
// sign, the first digit and the point, some of them past the end of the text.
constexpr std::size_t textRoom = maxTextLength + 3;
static_assert(textRoom >= 3 + 8);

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

// The seven rounded digits and the power of ten of the last one.
struct DecimalDigits {
    std::uint32_t digits;
    int lastPower;
};

DecimalDigits roundToSevenDigits(BinaryValue v) {
    const int topBit = std::bit_width(v.mantissa) - 1 + v.exponent;  // floor(log2 value)
    // floor(topBit * log10(2)) + 1 is the decimal length of 2^topBit; the value has that many
    // digits before its point, or one more.
    int length = ((topBit * 78913) >> 18) + 1;
    std::uint64_t eight = scaledFloor(v, 8 - length);
    if (eight >= tenToTheEighth) {
        ++length;
        eight = scaledFloor(v, 8 - length);
    }
    auto seven = static_cast<std::uint32_t>(eight / 10);
    if (eight % 10 >= 5) ++seven;
    int lastPower = length - 7;
    if (seven == tenToTheSeventh) {
        seven = tenToTheSeventh / 10;
        ++lastPower;
    }
    return {seven, lastPower};
}

constexpr std::array<std::uint32_t, 10> powersOfTen{
    1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000};

// "00" to "99", so digits go out two at a time.
constexpr std::array<char, 200> digitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The count of decimal digits of `value`, 1 for 0.
int decimalLength(std::uint32_t value) {
    // bit_width * log10(2), which is the length or one short of it.
    const int guess = (std::bit_width(value | 1u) * 1233) >> 12;
    return guess + (value >= powersOfTen[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// Writes the decimal digits of `value` at `out`; returns the count.
int writeDigits(std::uint32_t value, char* out) {
    const int count = decimalLength(value);
    char* at = out + count;
    while (value >= 100) {
        at -= 2;
        std::memcpy(at, &digitPairs[2 * (value % 100)], 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(at - 2, &digitPairs[2 * value], 2);
    } else {
        at[-1] = static_cast<char>('0' + value);
    }
    return count;
}

// The same rounding as roundToSevenDigits for a whole number of eight digits or more. The
// divisors are constants, so no division instruction is needed.
DecimalDigits roundWholeToSevenDigits(std::uint32_t whole) {
    std::uint32_t eight = whole;
    int lastPower = 1;
    if (whole >= 1'000'000'000) {
        eight = whole / 100;
        lastPower = 3;
    } else if (whole >= tenToTheEighth) {
        eight = whole / 10;
        lastPower = 2;
    }
    std::uint32_t seven = eight / 10 + (eight % 10 >= 5 ? 1 : 0);
    if (seven == tenToTheSeventh) {
        seven = tenToTheSeventh / 10;
        ++lastPower;
    }
    return {seven, lastPower};
}

// A whole number of eight digits or more, which always takes the exponent form, written
// straight from its seven digits: every line counter from 10^7 on comes here.
std::size_t formatLargeWhole(std::uint32_t whole, char* out) {
    const DecimalDigits d = roundWholeToSevenDigits(whole);
    const std::uint32_t rest = d.digits % 1'000'000;
    out[0] = static_cast<char>('0' + d.digits / 1'000'000);
    out[1] = '.';
    std::memcpy(out + 2, &digitPairs[2 * (rest / 10'000)], 2);
    std::memcpy(out + 4, &digitPairs[2 * (rest / 100 % 100)], 2);
    std::memcpy(out + 6, &digitPairs[2 * (rest % 100)], 2);
    // Trailing zeros go, and the point with them when no digit is left after it; the first
    // digit is never 0, so this stops there.
    std::size_t end = 8;
    while (out[end - 1] == '0') --end;
    if (out[end - 1] == '.') --end;
    const int exponent = d.lastPower + 6;
    out[end] = 'E';
    out[end + 1] = '+';
    out[end + 2] = static_cast<char>('0' + exponent / 10);
    out[end + 3] = static_cast<char>('0' + exponent % 10);
    return end + 4;
}

std::size_t formatDigits(DecimalDigits d, char* out) {
    while (d.digits % 10 == 0) {
        d.digits /= 10;
        ++d.lastPower;
    }
    char digits[10] = {};
    const int n = writeDigits(d.digits, digits);
    const int p = d.lastPower;
    char* at = out;
    if (p + n > 7 || p < -7) {
        *at++ = digits[0];
        if (n > 1) {
            *at++ = '.';
            // Eight bytes at once, of which the ones past the digits are written over or cut off:
            // a copy of fixed size costs less than a call. The text buffer has room for them.
            std::memcpy(at, digits + 1, 8);
            at += n - 1;
        }
        const int x = p + n - 1;
        *at++ = 'E';
        *at++ = x < 0 ? '-' : '+';
        const int magnitude = x < 0 ? -x : x;
        *at++ = static_cast<char>('0' + magnitude / 10);
        *at++ = static_cast<char>('0' + magnitude % 10);
    } else if (p >= 0) {
        std::memcpy(at, digits, static_cast<std::size_t>(n));
        at += n;
        for (int i = 0; i < p; ++i) *at++ = '0';
    } else if (p + n > 0) {
        std::memcpy(at, digits, static_cast<std::size_t>(p + n));
        at += p + n;
        *at++ = '.';
        std::memcpy(at, digits + (p + n), static_cast<std::size_t>(-p));
        at += -p;
    } else {
        *at++ = '.';
        for (int i = 0; i < -(p + n); ++i) *at++ = '0';
        std::memcpy(at, digits, static_cast<std::size_t>(n));
        at += n;
    }
    return static_cast<std::size_t>(at - out);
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
    return formatDigits(roundToSevenDigits(splitMagnitude(magnitude)), out);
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
        if (whole < tenToTheSeventh) return 1 + static_cast<std::size_t>(writeDigits(whole, out + 1));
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
