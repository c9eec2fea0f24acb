#include "renumber/pass/counter_text.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <type_traits>

namespace renumber {

namespace {

// A whole single of magnitude below 10^8, as an integer.
bool wholeBelowLimit(Number value, std::int64_t& whole) {
    if (!(std::fabs(value) < static_cast<Number>(decimal_digits::limit)) || std::trunc(value) != value) return false;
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
    return decimal_digits::of(static_cast<std::uint64_t>(magnitude));
}

constexpr std::int64_t exactLimit = std::int64_t{1} << 24;  // every whole number up to it is a single

std::int64_t powerOfTen(int exponent) {
    std::int64_t power = 1;
    while (exponent-- > 0) power *= 10;
    return power;
}

// The distance between neighbouring singles at `magnitude` (2^24 or more): a sum that lands in
// the same binary range as `magnitude` is exact when both are multiples of it.
std::int64_t spacingAt(std::int64_t magnitude) {
    return std::int64_t{1} << (std::bit_width(static_cast<std::uint64_t>(magnitude)) - 24);
}

// Whether the whole number `magnitude` (below 10^8) is a single, so that a sum giving it was
// exact: every whole number up to 2^24 is, and above it those that end in enough zero bits.
bool isSingle(std::int64_t magnitude) {
    return magnitude <= exactLimit || magnitude % spacingAt(magnitude) == 0;
}

}  // namespace

std::size_t statementNumberText(Number value, char* out) {
    // A number text is short enough to be held inside its TextValue, with no allocation.
    const TextValue number = numberText(value);
    // The sign position goes, as it goes from every statement line; the blank follows.
    const std::string_view text = number.view().substr(1);
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = ' ';
    return text.size() + 1;
}

bool showsMoreThan(std::string_view text, std::string_view before) {
    // Each as its significant digits, seven at most, and the power of ten of the first.
    struct Shown {
        bool zero = true;
        int exponent = 0;
        std::uint32_t digits = 0;
    };
    const auto shownOf = [](std::string_view number) {
        Shown shown;
        int beforePoint = 0;  // digits before the point, leading zeros included
        int leadingZeros = 0;
        int kept = 0;
        bool point = false;
        std::size_t at = 0;
        for (; at < number.size() && number[at] != 'E' && number[at] != ' '; ++at) {
            const char c = number[at];
            if (c == '.') {
                point = true;
                continue;
            }
            const int digit = c - '0';
            if (!point) ++beforePoint;
            if (shown.zero && digit == 0) {
                ++leadingZeros;
                continue;
            }
            shown.zero = false;
            if (kept++ < 7) shown.digits = shown.digits * 10 + static_cast<std::uint32_t>(digit);
        }
        for (; kept < 7; ++kept) shown.digits *= 10;
        int exponent = 0;
        if (at < number.size() && number[at] == 'E') {
            const bool negative = number[at + 1] == '-';
            for (at += 2; at < number.size() && number[at] != ' '; ++at) exponent = exponent * 10 + (number[at] - '0');
            if (negative) exponent = -exponent;
        }
        shown.exponent = beforePoint - leadingZeros + exponent;
        return shown;
    };
    const Shown a = shownOf(text);
    const Shown b = shownOf(before);
    if (a.zero || b.zero) return !a.zero && b.zero;
    return a.exponent != b.exponent ? a.exponent > b.exponent : a.digits > b.digits;
}

CounterText::CounterText(Number counter, Number increment, bool grew) : increment_(increment), grew_(grew) {
    wholeIncrement_ = wholeBelowLimit(increment, step_);
    stepDigits_ = digitWord(magnitudeOf(step_));
    if (!tryDecimal(counter)) writeNumberText();
    keepGrowthInStretch();
}

bool CounterText::tryDecimal(Number counter) {
    number_ = counter;
    stepsLeft_ = 0;
    stretchSteps_ = 0;
    stretch_ = Stretch::Single;
    if (!wholeIncrement_ || isNegativeZero(counter) || !wholeBelowLimit(counter, value_)) return false;
    digits_ = digitWord(magnitudeOf(value_));
    writeDecimalText();
    planStretch(value_ == 0 || step_ == 0 || (value_ > 0) == (step_ > 0));
    return true;
}

static_assert(std::is_trivially_copyable_v<CounterText>);

std::optional<CounterText> CounterText::advancedSlowly(CounterText counter) {
    if (!counter.advanceSlowly()) return std::nullopt;
    return counter;
}

bool CounterText::advanceSlowly() {
    // Whether the text grows is worked out here only for the steps the stretches do not tell.
    char before[readable];
    std::memcpy(before, text_, sizeof before);
    const std::size_t beforeSize = size_;
    if (!stepSlowly()) return false;
    grew_ = showsMoreThan(std::string_view(text_, size_), std::string_view(before, beforeSize));
    keepGrowthInStretch();
    return true;
}

// The steps of a plain or tens stretch leave whether the text grew as it is: true away from
// zero, false towards it. When the text the stretch begins at says otherwise, its first step
// is taken slowly, which tells it anew.
void CounterText::keepGrowthInStretch() noexcept {
    if (stepsLeft_ == 0 || stretch_ == Stretch::Single || stretch_ == Stretch::EightAway ||
        stretch_ == Stretch::EightTowards || grew_ == away()) {
        return;
    }
    value_ = currentValue();
    stretchSteps_ = 0;
    stepsLeft_ = 0;
}

bool CounterText::stepSlowly() {
    value_ = currentValue();
    stretchSteps_ = stepsLeft_;
    // The digits waited while the seven shown moved.
    if (tens()) digits_ = digitWord(magnitudeOf(value_));
    if (decimal()) {
        advanceDecimally();  // whole numbers below 10^8 go nowhere near the largest single
        return true;
    }
    // The sum addNumbers would stop the run at is left to the line step, which stops it where
    // it always has.
    if (std::isinf(number_ + increment_)) return false;
    if (!tryDecimal(addNumbers(number_, increment_))) writeNumberText();
    return true;
}

void CounterText::advanceDecimally() {
    const std::int64_t next = value_ + step_;
    const std::int64_t magnitude = magnitudeOf(next);
    if (magnitude >= static_cast<std::int64_t>(decimal_digits::limit) || !isSingle(magnitude)) {
        // The sum is rounded: single-precision addition decides it.
        if (!tryDecimal(addNumbers(static_cast<Number>(value_), increment_))) writeNumberText();
        return;
    }
    bool away = this->away();
    if (away) {
        digits_ = decimal_digits::add(digits_, stepDigits_);
    } else if (magnitudeOf(value_) >= magnitudeOf(step_)) {
        digits_ = decimal_digits::subtract(digits_, stepDigits_);
        away = next == 0;  // from zero every step leads away from it
    } else {
        digits_ = digitWord(magnitude);  // through zero
        away = true;
    }
    value_ = next;
    writeDecimalText();
    planStretch(away);
}

void CounterText::planStretch(bool away) noexcept {
    stepsLeft_ = stepsInStretch(away);
    stretchSteps_ = stepsLeft_;
}

// Sets the stretch of the steps from here, which go `away` from zero or towards it, and gives
// back how many of them keep every sum exact and every text in its present form and number of
// digits: up to the next power of ten, and from 2^24 on within the present binary range.
std::uint64_t CounterText::stepsInStretch(bool away) noexcept {
    const std::int64_t magnitude = magnitudeOf(value_);
    const std::int64_t step = magnitudeOf(step_);
    const int count = decimal_digits::count(digits_);
    const bool eightDigits = count == 8;
    // A step of zero goes neither way; taken as towards zero, its steps leave the digits as they are.
    stretch_ = stretchOf(eightDigits, step_ % 10 == 0, away && step != 0);
    sevenShown_ = eightDigits ? decimal_digits::roundedToSeven(digits_) : 0;
    stepTens_ = stepDigits_ >> 8;
    plainShift_ = 8 * (8 - count);
    plainMask_ = (decimal_digits::zeroCharacters >> plainShift_) | (count < 8 ? std::uint64_t{' '} << (8 * count) : 0);
    if (step == 0) return ~std::uint64_t{0};  // the counter stays, and so does its text
    if (away) {
        std::int64_t highest = powerOfTen(count) - 1;
        if (magnitude < exactLimit) {
            highest = std::min(highest, exactLimit);
        } else {
            // Within the binary range from 2^24 on, the singles are multiples of one spacing.
            if (step % spacingAt(magnitude) != 0) return 0;
            highest = std::min(highest, (std::int64_t{2} << (std::bit_width(static_cast<std::uint64_t>(magnitude)) - 1)) - 1);
        }
        return highest > magnitude ? static_cast<std::uint64_t>((highest - magnitude) / step) : 0;
    }
    // Towards zero the singles only lie closer together, so the first step decides, and the
    // digits set the end.
    if (magnitude > exactLimit && step % spacingAt(magnitude) != 0) return 0;
    const std::int64_t lowest = count == 1 ? 0 : powerOfTen(count - 1);
    return static_cast<std::uint64_t>((magnitude - lowest) / step);
}

void CounterText::writeDecimalText() noexcept {
    const int count = decimal_digits::count(digits_);
    if (count == 8) {
        writeExponentText(decimal_digits::roundedToSeven(digits_));
        return;
    }
    const std::uint64_t text = decimal_digits::characters(digits_, count) | (std::uint64_t{' '} << (8 * count));
    std::memcpy(text_, &text, sizeof text);
    size_ = static_cast<std::size_t>(count) + 1;
}

void CounterText::writeNumberText() {
    size_ = statementNumberText(number_, text_);
}

}  // namespace renumber
