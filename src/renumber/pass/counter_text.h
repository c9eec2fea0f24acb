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
#include <string_view>

#include "services/text/decimal_digits.h"
#include "services/text/number.h"
#include "services/text/number_text.h"

namespace renumber {

/// What stands in front of a statement line for the counter `value`: its number text less the
/// sign position, then a blank ('10 ', and '5 ' for -5). Gives back the size; the 16 bytes from
/// `out` may be written.
std::size_t statementNumberText(Number value, char* out);

/// Whether the statement number text `text` ('10', '.5', '1.000001E+07', a blank after it or
/// not) shows a greater number than `before`: whether the line numbers still grow.
bool showsMoreThan(std::string_view text, std::string_view before);

class CounterText {
public:
    /// `grew`: whether the counter's text shows more than the text of the statement before it,
    /// told by whatever stepped the counter there.
    CounterText(Number counter, Number increment, bool grew = true);

    /// The text of the counter's value and its blank: size() bytes at bytes(), of which
    /// `readable` may be read.
    static constexpr std::size_t readable = 16;
    static_assert(readable >= longestNumberText, "the text less its sign, and its blank");
    const char* bytes() const noexcept { return text_; }
    std::size_t size() const noexcept { return size_; }
    /// Whether the text shows a greater number than the one before it. A counter that steps
    /// towards zero or not at all never grows; one that grows may stop where its text can show
    /// no more digits. Kept by the stretches without a store at each step: a plain or tens
    /// stretch grows at every step away from zero and at none towards it.
    bool grew() const noexcept { return grew_; }

    /// The counter becomes the single-precision sum of itself and the increment; false, with
    /// nothing changed, when that sum would go past the largest single (where addNumbers
    /// stops the run with "Overflow").
    [[nodiscard, gnu::always_inline]] bool advance() {
        // Most steps fall in a stretch worked out beforehand: sums that are exact, and a text
        // with the same number of digits in the same form.
        if (stepsLeft_ != 0) {
            --stepsLeft_;
            if (stretch_ == Stretch::PlainAway) {
                // The usual stretch, tested first and alone.
                digits_ = decimal_digits::add(digits_, stepDigits_);
                writePlainText();
                return true;
            }
            if (stretch_ == Stretch::TensAway || stretch_ == Stretch::TensTowards) {
                // A step of whole tens leaves the last digit, and so the rounding, as it is: the
                // seven digits shown move by the tens of the step.
                sevenShown_ = step(sevenShown_, stepTens_);
                writeExponentText(sevenShown_);
                return true;
            }
            digits_ = step(digits_, stepDigits_);
            if (stretch_ == Stretch::PlainTowards) {
                writePlainText();
            } else {
                // The seven digits of the exponent form may show no more when a step moves the
                // eighth alone.
                const std::uint64_t seven = decimal_digits::roundedToSeven(digits_);
                grew_ = away() && seven > sevenShown_;
                sevenShown_ = seven;
                writeExponentText(seven);
            }
            return true;
        }
        // Out of line, and by value, so that a counter held in a loop's locals stays there.
        const std::optional<CounterText> next = advancedSlowly(*this);
        if (!next) return false;
        *this = *next;
        return true;
    }

    Number value() const noexcept { return decimal() ? static_cast<Number>(currentValue()) : number_; }

private:
    /// How the counter is kept, and how the steps of its stretch go. In decimal the texts of a
    /// stretch all have the same form and number of digits, and its steps all go the same way:
    /// away from zero or towards it.
    enum class Stretch : std::uint8_t {
        Single,        // not in decimal: numberText and addNumbers at every step
        PlainAway,     // plain texts
        PlainTowards,
        EightAway,     // eight digits, shown as seven in the exponent form
        EightTowards,
        TensAway,      // eight digits and steps of whole tens: the seven shown move, the eighth waits
        TensTowards,
    };
    bool decimal() const noexcept { return stretch_ != Stretch::Single; }
    bool away() const noexcept {
        return stretch_ == Stretch::PlainAway || stretch_ == Stretch::EightAway || stretch_ == Stretch::TensAway;
    }
    bool tens() const noexcept { return stretch_ == Stretch::TensAway || stretch_ == Stretch::TensTowards; }
    // The stretch in decimal of a form and a direction.
    static Stretch stretchOf(bool eightDigits, bool tensOnly, bool away) noexcept {
        if (!eightDigits) return away ? Stretch::PlainAway : Stretch::PlainTowards;
        if (tensOnly) return away ? Stretch::TensAway : Stretch::TensTowards;
        return away ? Stretch::EightAway : Stretch::EightTowards;
    }

    static std::optional<CounterText> advancedSlowly(CounterText counter);
    bool tryDecimal(Number counter);
    bool advanceSlowly();
    bool stepSlowly();
    void keepGrowthInStretch() noexcept;
    void advanceDecimally();
    void planStretch(bool away) noexcept;
    std::uint64_t stepsInStretch(bool away) noexcept;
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
        if (away()) return decimal_digits::add(digits, by);
        return decimal_digits::subtract(digits, by);
    }

    // The exponent form of an eight-digit number, from the seven digits shown, and its blank.
    void writeExponentText(std::uint64_t seven) noexcept {
        size_ = decimal_digits::writeExponentForm({seven, 7}, text_);
        text_[size_++] = ' ';
    }

    Number increment_;
    bool wholeIncrement_ = false;   // the increment is a whole number below the limit, step_
    Stretch stretch_ = Stretch::Single;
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
    char text_[readable] = {};
    std::size_t size_ = 0;
    bool grew_ = true;
};

}  // namespace renumber
