#include "renumber/counter_text.h"

#include <cmath>
#include <string_view>

namespace renumber {

namespace {

// A whole single of magnitude below 10^8, as an integer.
bool wholeBelowLimit(Number value, std::int64_t& whole) {
    if (!(std::fabs(value) < static_cast<Number>(digit_words::limit)) || std::trunc(value) != value) return false;
    whole = static_cast<std::int64_t>(value);
    return true;
}

// A counter of negative zero stays with numberText and addNumbers: its sums may keep the sign
// of zero, which the integer 0 has not.
bool isNegativeZero(Number value) {
    return value == 0 && std::signbit(value);
}

std::int64_t magnitudeOf(std::int64_t value) {
    return value < 0 ? -value : value;
}

std::uint64_t digitWord(std::int64_t magnitude) {
    std::uint64_t word = 0;
    for (int place = 0; magnitude != 0; ++place, magnitude /= 10) {
        word |= static_cast<std::uint64_t>(magnitude % 10) << (8 * place);
    }
    return word;
}

}  // namespace

CounterText::CounterText(Number counter, Number increment) : increment_(increment) {
    decimalIncrement_ = wholeBelowLimit(increment, step_);
    stepDigits_ = digitWord(magnitudeOf(step_));
    if (!tryDecimal(counter)) writeNumberText();
}

bool CounterText::tryDecimal(Number counter) {
    number_ = counter;
    decimal_ = decimalIncrement_ && !isNegativeZero(counter) && wholeBelowLimit(counter, value_);
    growing_ = decimal_ && (value_ == 0 || step_ == 0 || (value_ > 0) == (step_ > 0));
    if (!decimal_) return false;
    digits_ = digitWord(magnitudeOf(value_));
    writeDecimalText();
    return true;
}

void CounterText::advanceSlowly() {
    if (decimal_) {
        advanceDecimally();
        return;
    }
    if (!tryDecimal(addNumbers(number_, increment_))) writeNumberText();
}

void CounterText::advanceDecimally() {
    const std::int64_t next = value_ + step_;
    const std::int64_t magnitude = magnitudeOf(next);
    if (magnitude >= digit_words::limit || !isSingle(magnitude)) {
        // The sum is rounded: single-precision addition decides it.
        if (!tryDecimal(addNumbers(static_cast<Number>(value_), increment_))) writeNumberText();
        return;
    }
    if (growing_) {
        digits_ = digit_words::add(digits_, stepDigits_);
    } else if (magnitudeOf(value_) >= magnitudeOf(step_)) {
        digits_ = digit_words::subtract(digits_, stepDigits_);
        growing_ = next == 0;  // from zero every step leads away from it
    } else {
        digits_ = digitWord(magnitude);  // through zero
        growing_ = true;
    }
    value_ = next;
    writeDecimalText();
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
