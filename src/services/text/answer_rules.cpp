// The rules that turn a finished answer into a text or a number.
//
// Decisions the dialogue leaves open, taken here:
// - A radix form whose digits exceed 32 bits is refused with "Overflow", like a decimal
//   number beyond the range of a single.
// - A type mark may follow a radix form as it follows a decimal whole number: "!" and "#"
//   always, "%" when the value lies in -32768 to 32767, "&" when it lies in the 32-bit range
//   (which every radix value does).
// - A refused number answer gets the refusal of the first fault met reading left to right:
//   the number itself ("Overflow"), then its type mark ("Type mismatch"), then whatever
//   follows (plain refusal). So '1E400x' is "Overflow" and '40000%x' is "Type mismatch".
// - A decimal form counts as written with an exponent as soon as it holds the exponent
//   letter, even without exponent digits ('5E%' is "Type mismatch"). A form without any
//   digit ('-%') is the whole number 0.

#include "services/text/answer_rules.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>

namespace renumber {

namespace {

constexpr char kSpace = ' ';
constexpr char kQuote = '"';
constexpr char kComma = ',';
// Only so many significant digits of a mantissa take part in its value.
constexpr int kUsedDigits = 18;
constexpr int kLargestExponent = 32767;

// ---- Text rules -------------------------------------------------------------------------

std::size_t skipSpaces(std::string_view answer, std::size_t at) {
    while (at < answer.size() && answer[at] == kSpace) ++at;
    return at;
}

bool onlySpacesFrom(std::string_view answer, std::size_t at) {
    return skipSpaces(answer, at) == answer.size();
}

TextAnswer quotedText(std::string_view answer, std::size_t openingQuote) {
    const std::size_t begin = openingQuote + 1;
    const std::size_t closing = answer.find(kQuote, begin);
    if (closing == std::string_view::npos) return {AnswerRefusal::None, TextValue(answer.substr(begin))};
    if (!onlySpacesFrom(answer, closing + 1)) return {AnswerRefusal::Plain, {}};
    return {AnswerRefusal::None, TextValue(answer.substr(begin, closing - begin))};
}

TextAnswer plainText(std::string_view answer, std::size_t begin) {
    if (answer.find(kComma, begin) != std::string_view::npos) return {AnswerRefusal::Plain, {}};
    std::string_view text = answer.substr(begin);
    while (!text.empty() && text.back() == kSpace) text.remove_suffix(1);
    return {AnswerRefusal::None, TextValue(text)};
}

// ---- Number rules: scanning -------------------------------------------------------------

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isTypeMark(char c) {
    return c == '!' || c == '#' || c == '%' || c == '&';
}

bool isExponentLetter(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// Reads an answer left to right; the decimal form ignores spaces, the radix form does not.
struct AnswerReader {
    std::string_view answer;
    std::size_t at = 0;

    bool atEnd() const { return at >= answer.size(); }
    char current() const { return atEnd() ? '\0' : answer[at]; }
    // The next character that is not a space, or '\0' at the end.
    char peekPastSpaces() {
        at = skipSpaces(answer, at);
        return current();
    }
};

// A decimal form as written: its sign, its first significant digits, where its point sits
// among them, and how it was written (for the type marks).
struct DecimalForm {
    bool negative = false;
    bool anyDigit = false;
    bool hasPoint = false;
    bool hasExponent = false;
    char used[kUsedDigits] = {};
    int usedCount = 0;
    int significantCount = 0;
    // The value is 0.d1d2d3... times ten to this power.
    int pointPosition = 0;
    // The written whole number (digits before any point), saturating well beyond 32 bits.
    std::uint64_t whole = 0;
    int exponent = 0;  // capped at kLargestExponent in magnitude
};

void addMantissaDigit(DecimalForm& form, char c) {
    form.anyDigit = true;
    const int digit = c - '0';
    if (!form.hasPoint && form.whole < (std::uint64_t{1} << 40)) form.whole = form.whole * 10 + digit;
    if (digit == 0 && form.significantCount == 0) {
        // Leading zeros do not count, but after the point they move the value down.
        if (form.hasPoint) --form.pointPosition;
        return;
    }
    ++form.significantCount;
    if (form.usedCount < kUsedDigits) form.used[form.usedCount++] = c;
    if (!form.hasPoint) ++form.pointPosition;
}

void readMantissa(AnswerReader& reader, DecimalForm& form) {
    for (char c = reader.peekPastSpaces();; c = reader.peekPastSpaces()) {
        if (isDigit(c)) {
            addMantissaDigit(form, c);
        } else if (c == '.' && !form.hasPoint) {
            form.hasPoint = true;
        } else {
            return;
        }
        ++reader.at;
    }
}

void readExponent(AnswerReader& reader, DecimalForm& form) {
    if (!isExponentLetter(reader.peekPastSpaces())) return;
    ++reader.at;
    form.hasExponent = true;
    bool negative = false;
    const char sign = reader.peekPastSpaces();
    if (sign == '+' || sign == '-') {
        negative = sign == '-';
        ++reader.at;
    }
    int magnitude = 0;
    for (char c = reader.peekPastSpaces(); isDigit(c); c = reader.peekPastSpaces()) {
        magnitude = std::min(magnitude * 10 + (c - '0'), kLargestExponent);
        ++reader.at;
    }
    form.exponent = negative ? -magnitude : magnitude;
}

DecimalForm readDecimalForm(AnswerReader& reader) {
    DecimalForm form;
    const char sign = reader.peekPastSpaces();
    if (sign == '+' || sign == '-') {
        form.negative = sign == '-';
        ++reader.at;
    }
    readMantissa(reader, form);
    readExponent(reader, form);
    return form;
}

// ---- Number rules: values ---------------------------------------------------------------

// The value rounded to double and then to single; nullopt when beyond either range.
std::optional<Number> decimalValue(const DecimalForm& form) {
    if (!form.anyDigit) return 0.0f;
    const Number zero = form.negative ? -0.0f : 0.0f;
    if (form.significantCount == 0) return zero;
    // The used digits as an integer, times ten to the power that puts the point back.
    const int power = form.exponent + form.pointPosition - form.usedCount;
    char buffer[kUsedDigits + 16];
    char* end = std::copy(form.used, form.used + form.usedCount, buffer);
    *end++ = 'e';
    end = std::to_chars(end, buffer + sizeof buffer, power).ptr;
    double magnitude = 0.0;
    const auto parsed = std::from_chars(buffer, end, magnitude);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Out of range either way: beyond the largest double, or below the smallest.
        if (power + form.usedCount > 0) return std::nullopt;
        return zero;
    }
    const auto single = static_cast<Number>(form.negative ? -magnitude : magnitude);
    if (std::isinf(single)) return std::nullopt;
    return single;
}

bool wholeFits(const DecimalForm& form, std::int64_t lowest, std::int64_t highest) {
    if (form.hasPoint || form.hasExponent) return false;
    const auto magnitude = static_cast<std::int64_t>(form.whole);
    return form.negative ? -magnitude >= lowest : magnitude <= highest;
}

// Whether a type mark may follow a number: "%" and "&" need a whole number in their range.
bool markFits(char mark, bool wholeIn16Bits, bool wholeIn32Bits) {
    if (mark == '%') return wholeIn16Bits;
    if (mark == '&') return wholeIn32Bits;
    return true;
}

// After the number: spaces, at most one type mark, spaces, and nothing else.
NumberAnswer finishNumber(AnswerReader& reader, Number value, bool wholeIn16Bits, bool wholeIn32Bits) {
    const char next = reader.peekPastSpaces();
    if (isTypeMark(next)) {
        if (!markFits(next, wholeIn16Bits, wholeIn32Bits)) return {AnswerRefusal::TypeMismatch, 0.0f};
        ++reader.at;
    }
    if (!onlySpacesFrom(reader.answer, reader.at)) return {AnswerRefusal::Plain, 0.0f};
    return {AnswerRefusal::None, value};
}

NumberAnswer decimalAnswer(AnswerReader& reader) {
    const DecimalForm form = readDecimalForm(reader);
    const std::optional<Number> value = decimalValue(form);
    if (!value) return {AnswerRefusal::Overflow, 0.0f};
    return finishNumber(reader, *value, wholeFits(form, -32768, 32767),
                        wholeFits(form, -2147483648LL, 2147483647LL));
}

int radixDigit(char c, int base) {
    int digit = 99;
    if (isDigit(c)) digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    return digit < base ? digit : -1;
}

int readRadixBase(AnswerReader& reader) {
    const char letter = reader.current();
    if (letter == 'H' || letter == 'h') {
        ++reader.at;
        return 16;
    }
    if (letter == 'O' || letter == 'o') ++reader.at;
    return 8;
}

// The 32-bit value of the digits and sign, or nullopt when the digits need more than 32 bits.
std::optional<std::int32_t> readRadixValue(AnswerReader& reader) {
    const int base = readRadixBase(reader);
    bool negative = false;
    if (reader.current() == '+' || reader.current() == '-') {
        negative = reader.current() == '-';
        ++reader.at;
    }
    std::uint64_t digits = 0;
    for (int digit = radixDigit(reader.current(), base); !reader.atEnd() && digit >= 0;
         digit = radixDigit(reader.current(), base)) {
        digits = digits * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (digits > 0xFFFFFFFFu) return std::nullopt;
        ++reader.at;
    }
    const auto v = static_cast<std::uint32_t>(negative ? (0 - digits) : digits);
    // A value whose upper half is empty is read as a 16-bit whole number: &HFFFF is -1.
    if ((v >> 16) == 0) return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    return static_cast<std::int32_t>(v);
}

NumberAnswer radixAnswer(AnswerReader& reader) {
    ++reader.at;  // the "&"
    const std::optional<std::int32_t> value = readRadixValue(reader);
    if (!value) return {AnswerRefusal::Overflow, 0.0f};
    const bool in16Bits = *value >= -32768 && *value <= 32767;
    return finishNumber(reader, static_cast<Number>(*value), in16Bits, true);
}

}  // namespace

TextAnswer applyTextRules(std::string_view answer) {
    const std::size_t begin = skipSpaces(answer, 0);
    if (begin < answer.size() && answer[begin] == kQuote) return quotedText(answer, begin);
    return plainText(answer, begin);
}

NumberAnswer applyNumberRules(std::string_view answer) {
    AnswerReader reader{answer, 0};
    if (reader.peekPastSpaces() == '&') return radixAnswer(reader);
    return decimalAnswer(reader);
}

}  // namespace renumber
