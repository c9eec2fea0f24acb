#include "renumber/counter_text.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace renumber {

// The digit words are stored as text byte by byte, lowest address first.
static_assert(std::endian::native == std::endian::little);

namespace {

// Counters below 10^8 have at most eight digits: one byte each in a 64-bit word.
constexpr std::int64_t decimalLimit = 100'000'000;
constexpr std::int64_t exactLimit = std::int64_t{1} << 24;  // every whole number up to it is a single
constexpr std::uint64_t highBits = 0x8080808080808080u;
constexpr std::uint64_t zeroCharacters = 0x3030303030303030u;

// A whole single of magnitude below 10^8, as an integer.
bool wholeBelowLimit(Number value, std::int64_t& whole) {
    if (!(std::fabs(value) < static_cast<Number>(decimalLimit)) || std::trunc(value) != value) return false;
    whole = static_cast<std::int64_t>(value);
    return true;
}

// A counter of negative zero stays with numberText and addNumbers: its sums may keep the sign
// of zero, which the integer 0 has not.
bool isNegativeZero(Number value) {
    return value == 0 && std::signbit(value);
}

// Whether the exact whole number `magnitude` is a single, so that a sum giving it was exact.
bool isSingle(std::int64_t magnitude) {
    if (magnitude <= exactLimit) return true;
    const int spareBits = std::bit_width(static_cast<std::uint64_t>(magnitude)) - 24;
    return (magnitude & ((std::int64_t{1} << spareBits) - 1)) == 0;
}

std::uint64_t digitWord(std::int64_t magnitude) {
    std::uint64_t word = 0;
    for (int place = 0; magnitude != 0; ++place, magnitude /= 10) {
        word |= static_cast<std::uint64_t>(magnitude % 10) << (8 * place);
    }
    return word;
}

// After a plain add or subtract of digit words, a byte of 128 or more is a digit that went past
// 9 (when 246 was added first) or below 0: taking 246 from it leaves the right digit, and the
// carry or borrow has already gone into the next byte.
std::uint64_t settleDigits(std::uint64_t word) {
    return word - ((word & highBits) >> 7) * 0xF6u;
}

// Decimal sums of digit words; the result must stay below 10^8.
std::uint64_t addDigits(std::uint64_t a, std::uint64_t b) {
    return settleDigits(a + b + 0xF6F6F6F6F6F6F6F6u);
}
std::uint64_t subtractDigits(std::uint64_t a, std::uint64_t b) {  // a >= b
    return settleDigits(a - b);
}

int digitCount(std::uint64_t word) {
    return (std::bit_width(word | 1u) + 7) / 8;
}

}  // namespace

CounterText::CounterText(Number counter, Number increment) : increment_(increment) {
    decimalIncrement_ = wholeBelowLimit(increment, step_);
    stepDigits_ = digitWord(step_ < 0 ? -step_ : step_);
    if (!tryDecimal(counter)) writeNumberText();
}

Number CounterText::value() const noexcept {
    return decimal_ ? static_cast<Number>(value_) : number_;
}

bool CounterText::tryDecimal(Number counter) {
    number_ = counter;
    decimal_ = decimalIncrement_ && !isNegativeZero(counter) && wholeBelowLimit(counter, value_);
    if (!decimal_) return false;
    digits_ = digitWord(value_ < 0 ? -value_ : value_);
    writeDecimalText();
    return true;
}

void CounterText::advance() {
    if (decimal_) {
        advanceDecimally();
        return;
    }
    if (!tryDecimal(addNumbers(number_, increment_))) writeNumberText();
}

void CounterText::advanceDecimally() {
    const std::int64_t next = value_ + step_;
    const std::int64_t magnitude = next < 0 ? -next : next;
    if (magnitude >= decimalLimit || !isSingle(magnitude)) {
        // The sum is rounded: single-precision addition decides it.
        if (!tryDecimal(addNumbers(static_cast<Number>(value_), increment_))) writeNumberText();
        return;
    }
    if (value_ == 0 || (value_ > 0) == (step_ > 0)) {
        digits_ = addDigits(digits_, stepDigits_);
    } else if ((value_ < 0 ? -value_ : value_) >= (step_ < 0 ? -step_ : step_)) {
        digits_ = subtractDigits(digits_, stepDigits_);
    } else {
        digits_ = digitWord(magnitude);  // through zero
    }
    value_ = next;
    writeDecimalText();
}

void CounterText::writeDecimalText() noexcept {
    const int count = digitCount(digits_);
    if (count <= 7) {
        // The digits highest first, moved to the front of the word, then '0's and the blank.
        const int unused = 8 * (8 - count);
        const std::uint64_t text = (__builtin_bswap64(digits_) >> unused) | (zeroCharacters >> unused) |
                                   (std::uint64_t{' '} << (8 * count));
        std::memcpy(text_, &text, sizeof text);
        size_ = static_cast<std::size_t>(count) + 1;
        return;
    }
    // Eight digits take the exponent form: seven of them, the eighth deciding the rounding
    // (5 to 9 round up), trailing zeros dropped, and the point only before a second digit.
    std::uint64_t seven = digits_ >> 8;
    if ((digits_ & 0xFFu) >= 5) seven = addDigits(seven, 1);
    if ((seven >> 56) != 0) {
        std::memcpy(text_, "1E+08 ", 6);
        size_ = 6;
        return;
    }
    const int kept = 7 - std::countr_zero(seven) / 8;
    const std::uint64_t highestFirst = __builtin_bswap64(seven << 8) | zeroCharacters;
    char digits[8];
    std::memcpy(digits, &highestFirst, sizeof digits);
    text_[0] = digits[0];
    std::size_t at = 1;
    if (kept > 1) {
        text_[1] = '.';
        std::memcpy(text_ + 2, digits + 1, 6);
        at = 1 + static_cast<std::size_t>(kept);
    }
    std::memcpy(text_ + at, "E+07 ", 5);
    size_ = at + 5;
}

void CounterText::writeNumberText() {
    numberTextInto(number_, scratch_);
    // The sign position goes, as it goes from every statement line; the blank follows.
    const std::string_view text = scratch_.view().substr(1);
    std::memcpy(text_, text.data(), text.size());
    text_[text.size()] = ' ';
    size_ = text.size() + 1;
}

}  // namespace renumber
