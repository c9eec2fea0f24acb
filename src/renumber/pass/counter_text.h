#pragma once
// The line counter together with the text it gives a statement line: its number text less the
// sign position, then the blank that follows it. While the counter and the increment are whole
// numbers whose single-precision sums come out exact, the text is kept as decimal digits and
// advanced by decimal addition; otherwise it is made by numberText and the counter advanced by
// addNumbers, as for any other number.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "services/text/number.h"
#include "services/text/number_text.h"

namespace renumber {

// The digit words are stored as text byte by byte, lowest address first.
static_assert(std::endian::native == std::endian::little);

/// Decimal digits one a byte in a 64-bit word, units in the lowest byte: up to eight digits.
namespace digit_words {

/// Every number below this fits.
inline constexpr std::int64_t limit = 100'000'000;
inline constexpr std::uint64_t highBits = 0x8080808080808080u;
inline constexpr std::uint64_t zeroCharacters = 0x3030303030303030u;

/// After a plain add or subtract of digit words, a byte of 128 or more is a digit that went
/// past 9 (when 246 was added to every byte first) or below 0: taking 246 from it leaves the
/// right digit, and the carry or borrow has already gone into the next byte.
inline std::uint64_t settle(std::uint64_t word) noexcept {
    return word - ((word & highBits) >> 7) * 0xF6u;
}
/// Decimal sum; it must stay below 10^8.
inline std::uint64_t add(std::uint64_t a, std::uint64_t b) noexcept {
    return settle(a + b + 0xF6F6F6F6F6F6F6F6u);
}
/// Decimal difference, for a >= b.
inline std::uint64_t subtract(std::uint64_t a, std::uint64_t b) noexcept {
    return settle(a - b);
}
/// The count of digits, 1 for 0.
inline int count(std::uint64_t word) noexcept {
    return static_cast<int>((static_cast<unsigned>(std::bit_width(word | 1u)) + 7u) / 8u);
}

}  // namespace digit_words

class CounterText {
public:
    CounterText(Number counter, Number increment);

    /// The text of the counter's value and its blank: size() bytes at bytes(), of which
    /// `room` may be read.
    static constexpr std::size_t room = 16;
    static_assert(room >= longestNumberText, "the text less its sign, and its blank");
    const char* bytes() const noexcept { return text_; }
    std::size_t size() const noexcept { return size_; }

    /// The counter becomes the single-precision sum of itself and the increment; false, with
    /// nothing changed, when that sum would go past the largest single (where addNumbers
    /// stops the run with "Overflow").
    [[nodiscard]] bool advance() {
        // Most steps fall in a stretch worked out beforehand: sums that are exact, and a text
        // with the same number of digits in the same form.
        if (stepsLeft_ != 0) {
            --stepsLeft_;
            if (plainGrowing_) {
                // The usual stretch, tested first and alone: plain digits, away from zero.
                digits_ = digit_words::add(digits_, stepDigits_);
                writePlainText();
                return true;
            }
            if (sevenPlaces_) {
                // A step of whole tens leaves the last digit, and so the rounding, as it is: the
                // seven digits shown move by the tens of the step.
                sevenShown_ = step(sevenShown_, stepTens_);
                writeExponentText(sevenShown_);
                return true;
            }
            digits_ = step(digits_, stepDigits_);
            if (exponentForm_) {
                writeExponentText(roundedToSeven(digits_));
            } else {
                writePlainText();
            }
            return true;
        }
        // Out of line, and by value, so that a counter held in a loop's locals stays there.
        const std::optional<CounterText> next = advancedSlowly(*this);
        if (!next) return false;
        *this = *next;
        return true;
    }

    Number value() const noexcept { return decimal_ ? static_cast<Number>(currentValue()) : number_; }

private:
    static std::optional<CounterText> advancedSlowly(CounterText counter);
    bool tryDecimal(Number counter);
    bool advanceSlowly();
    void advanceDecimally();
    void planStretch() noexcept;
    std::uint64_t stepsInStretch() noexcept;
    void writeDecimalText() noexcept;
    void writeNumberText();

    // The counter kept in decimal, from where its stretch began and the steps taken since: the
    // steps within a stretch leave value_ as it was. Unsigned, as the steps of a zero step
    // may count past any whole number.
    std::int64_t currentValue() const noexcept {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(value_) +
                                         static_cast<std::uint64_t>(step_) * (stretchSteps_ - stepsLeft_));
    }

    // The digits highest first, moved to the front of the word, then the '0's and the blank,
    // which stay where they are for the whole stretch.
    void writePlainText() noexcept {
        const std::uint64_t text = (__builtin_bswap64(digits_) >> plainShift_) | plainMask_;
        std::memcpy(text_, &text, sizeof text);
    }

    // One step of the digits, away from zero or towards it. A branch, not a choice between
    // both: the direction holds for a whole stretch.
    std::uint64_t step(std::uint64_t digits, std::uint64_t by) const noexcept {
        if (growing_) return digit_words::add(digits, by);
        return digit_words::subtract(digits, by);
    }

    // Eight digits show seven of them, the eighth deciding the rounding: 5 to 9 round up.
    static std::uint64_t roundedToSeven(std::uint64_t digits) noexcept {
        return digit_words::add(digits >> 8, (digits & 0xFFu) >= 5 ? 1 : 0);
    }

    // The exponent form of an eight-digit number, from the seven digits shown: trailing zeros
    // dropped, and the point only before a second digit.
    void writeExponentText(std::uint64_t seven) noexcept {
        if ((seven >> 56) != 0) {
            std::memcpy(text_, "1E+08 ", 6);
            size_ = 6;
            return;
        }
        const auto kept = 7u - static_cast<unsigned>(std::countr_zero(seven)) / 8u;
        // Highest first: the first digit, the point, the six after it.
        const std::uint64_t digits = __builtin_bswap64(seven << 8) | digit_words::zeroCharacters;
        const std::uint64_t head = (digits & 0xFFu) | (((digits & ~std::uint64_t{0xFF}) | '.') << 8);
        std::memcpy(text_, &head, sizeof head);
        const std::size_t at = kept > 1 ? 1 + std::size_t{kept} : 1;
        std::memcpy(text_ + at, "E+07 ", 5);
        size_ = at + 5;
    }

    Number increment_;
    bool decimal_ = false;
    bool decimalIncrement_ = false;
    bool growing_ = false;          // each step takes the counter away from zero
    bool exponentForm_ = false;     // the stretch's texts have eight digits
    bool sevenPlaces_ = false;      // and its steps are whole tens: digits_ waits, sevenShown_ moves
    bool plainGrowing_ = false;     // the stretch's texts are plain and each step is away from zero
    Number number_ = 0;             // the counter, when it is not kept in decimal
    std::int64_t value_ = 0;        // the counter, when it is, as its stretch began
    std::int64_t step_ = 0;         // the increment as a whole number, when it is one
    std::uint64_t digits_ = 0;      // the digits of |value_|
    std::uint64_t stepDigits_ = 0;  // the digits of |step_|
    std::uint64_t stepsLeft_ = 0;   // steps the stretch still holds
    std::uint64_t stretchSteps_ = 0;  // and held when it began
    std::uint64_t sevenShown_ = 0;  // the seven digits the exponent form shows
    std::uint64_t stepTens_ = 0;    // the digits of |step_| / 10
    int plainShift_ = 0;            // for the plain form: 8 times the digits fewer than eight
    std::uint64_t plainMask_ = 0;   // and the '0's and the blank to put in
    char text_[room] = {};
    std::size_t size_ = 0;
};

}  // namespace renumber
