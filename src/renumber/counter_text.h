#pragma once
// The line counter together with the text it gives a statement line: its number text less the
// sign position, then the blank that follows it. While the counter and the increment are whole
// numbers whose single-precision sums come out exact, the text is kept as decimal digits and
// advanced by decimal addition; otherwise it is made by numberText and the counter advanced by
// addNumbers, as for any other number.

#include <cstddef>
#include <cstdint>

#include "services/text/number.h"
#include "services/text/text_value.h"

namespace renumber {

class CounterText {
public:
    CounterText(Number counter, Number increment);

    /// The text of the counter's value and its blank: size() bytes at bytes(), of which
    /// `room` may be read.
    static constexpr std::size_t room = 16;
    const char* bytes() const noexcept { return text_; }
    std::size_t size() const noexcept { return size_; }

    /// The counter becomes the single-precision sum of itself and the increment; "Overflow"
    /// as addNumbers.
    void advance();
    Number value() const noexcept;
    Number increment() const noexcept { return increment_; }

private:
    bool tryDecimal(Number counter);
    void advanceDecimally();
    void writeDecimalText() noexcept;
    void writeNumberText();

    Number increment_;
    bool decimal_ = false;
    bool decimalIncrement_ = false;
    Number number_ = 0;            // the counter, when it is not kept in decimal
    std::int64_t value_ = 0;       // the counter, when it is
    std::int64_t step_ = 0;        // the increment as a whole number, when it is one
    std::uint64_t digits_ = 0;     // the digits of |value_|, one a byte, units in the lowest
    std::uint64_t stepDigits_ = 0; // the same for |step_|
    TextValue scratch_;
    char text_[room] = {};
    std::size_t size_ = 0;
};

}  // namespace renumber
