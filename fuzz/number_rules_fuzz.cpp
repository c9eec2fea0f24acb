// The number rules. Any answer: an accepted value is finite; blanks before and after the
// answer, and blanks inside a decimal form, change nothing; a minus sign put in front of an
// unsigned decimal form negates the value; "Type mismatch" needs a type mark and "Overflow"
// a digit of some base. Answers built as plain decimal forms of at most 18 digits, and as
// radix forms, are checked against their values worked out directly.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "services/text/answer_rules.h"

using namespace renumber;
using namespace renumber::fuzz;

namespace {

// Compares the bits, not the values, so 0 and -0 count as different here, which == would let pass.
// The checks further down that use == accept either zero.
bool sameNumber(Number a, Number b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Two refusals of the same kind are equal whatever their value fields hold; the numbers are
// compared when both answers were accepted.
bool sameAnswer(const NumberAnswer& a, const NumberAnswer& b) {
    return a.refusal == b.refusal &&
           (a.refusal != AnswerRefusal::None || sameNumber(a.value, b.value));
}

std::string describe(const NumberAnswer& answer) {
    switch (answer.refusal) {
        case AnswerRefusal::None:
            return "the value " + std::to_string(answer.value);
        case AnswerRefusal::Plain:
            return "a plain refusal";
        case AnswerRefusal::Overflow:
            return "\"Overflow\"";
        case AnswerRefusal::TypeMismatch:
            return "\"Type mismatch\"";
    }
    return "?";
}

// Both texts go through the rules separately, and either both are refused alike or both give the
// same bits. `change` just names the alteration for the report.
void checkSame(std::string_view answer, std::string_view variant, std::string_view change) {
    const NumberAnswer a = applyNumberRules(answer);
    const NumberAnswer b = applyNumberRules(variant);
    check(sameAnswer(a, b), [&] {
        return std::string(change) + ": '" + showEscapes(answer) + "' gives " + describe(a) + ", '" +
               showEscapes(variant) + "' gives " + describe(b);
    });
}

// Drops the space character alone; tabs and other control bytes stay, as the rule under test
// speaks of blanks.
std::string withoutBlanks(std::string_view answer) {
    std::string bytes;
    for (char c : answer) {
        if (c != ' ') bytes += c;
    }
    return bytes;
}

void checkAnyAnswer(std::string_view answer) {
    const NumberAnswer got = applyNumberRules(answer);
    check(got.refusal != AnswerRefusal::None || std::isfinite(got.value),
          [&] { return "'" + showEscapes(answer) + "' gave a value that is not finite"; });
    check(got.refusal != AnswerRefusal::TypeMismatch ||
              answer.find_first_of("%&") != std::string_view::npos,
          [&] { return "\"Type mismatch\" without a type mark in '" + showEscapes(answer) + "'"; });
    // The letters A to F count as digits because a hexadecimal form can overflow without any
    // decimal digit, as in &HFFFFFFFFF.
    check(got.refusal != AnswerRefusal::Overflow ||
              answer.find_first_of("0123456789ABCDEFabcdef") != std::string_view::npos,
          [&] { return "\"Overflow\" without a digit of any base in '" + showEscapes(answer) + "'"; });

    const std::string text(answer);
    checkSame(text, " " + text, "a blank in front");
    checkSame(text, text + " ", "a blank at the end");
    const std::size_t first = answer.find_first_not_of(' ');
    // An empty or all-blank answer has no form to vary, and a leading & starts a radix form, for
    // which blanks inside are not claimed to be harmless.
    if (first == std::string_view::npos || answer[first] == '&') return;
    checkSame(text, withoutBlanks(answer), "blanks inside a decimal form");

    const char lead = answer[first];
    // An answer that already has a sign is left out, since a second one would make another form.
    // Blanks in front stay in `text`, so the minus may be followed by blanks.
    if ((lead >= '0' && lead <= '9') || lead == '.') {
        if (answer.find_first_of("%&") != std::string_view::npos)
            return;  // ranges are not symmetric
        const NumberAnswer negated = applyNumberRules("-" + text);
        check(negated.refusal == got.refusal &&
                  (got.refusal != AnswerRefusal::None || negated.value == -got.value),
              [&] {
                  return "a minus sign in front of '" + showEscapes(answer) + "' gives " +
                         describe(negated) + " against " + describe(got);
              });
    }
}

// A decimal form of at most 18 digits with an optional point, exponent and type mark.
void checkBuiltDecimal(InputReader& input) {
    std::string answer;
    const unsigned char shape = input.byte();
    if (shape & 1) answer += (shape & 2) ? '-' : '+';
    const int digits = input.byte() % 19;
    // The point may stand before any digit or after the last: with 3 digits, 0 gives ".123", 1
    // gives "1.23" and 3 gives "123."; -1 means no point.
    const int point = (shape & 4) ? input.byte() % (digits + 1) : -1;
    std::string mantissa;
    for (int i = 0; i < digits; ++i) {
        if (i == point) mantissa += '.';
        mantissa += static_cast<char>('0' + input.byte() % 10);
    }
    // The loop ends before it reaches this position; with no digits at all it leaves a lone ".".
    if (point == digits) mantissa += '.';
    answer += mantissa;
    const bool exponent = (shape & 8) != 0 && digits > 0;
    if (exponent) {
        // -30 to 30: together with 18 digits this reaches both past the largest single and below
        // the smallest.
        const int power = static_cast<int>(input.byte() % 61) - 30;
        answer += "EeDd"[(shape >> 4) & 3];
        answer += power < 0 ? "-" : "+";
        answer += std::to_string(std::abs(power));
    }
    constexpr char marks[] = {'\0', '!', '#', '%', '&'};
    const char mark = marks[input.byte() % 5];
    if (mark != '\0') answer += mark;

    const NumberAnswer got = applyNumberRules(answer);
    std::string plain = answer;
    if (mark != '\0') plain.pop_back();
    // strtod knows no D exponent, so it is spelled E; the mark was cut off above for the same
    // reason.
    for (char& c : plain) {
        if (c == 'D' || c == 'd') c = 'E';
    }
    const bool anyDigit = digits > 0;
    const double exact = anyDigit ? std::strtod(plain.c_str(), nullptr) : 0.0;
    const auto single = static_cast<Number>(exact);
    NumberAnswer expected{AnswerRefusal::None, anyDigit ? single : 0.0f};
    // Tested before the type mark, so a value too large for a single expects "Overflow" even with
    // % or & behind it. A value too small, such as 0.00000000000000001E-30, becomes an accepted 0.
    if (std::isinf(single)) {
        expected = {AnswerRefusal::Overflow, 0.0f};
    } else if (mark == '%' || mark == '&') {
        // Wholeness goes by spelling: "5.%" and "5E+0%" are mismatches although their value is 5.
        const bool whole = point < 0 && !exponent;
        const double low = mark == '%' ? -32768.0 : -2147483648.0;
        const double high = mark == '%' ? 32767.0 : 2147483647.0;
        // The range is tested on the double: 2147483647 as a single rounds to 2147483648, and
        // "2147483647&" would wrongly count as out of range.
        if (!whole || exact < low || exact > high) expected = {AnswerRefusal::TypeMismatch, 0.0f};
    }
    check(got.refusal == expected.refusal &&
              (expected.refusal != AnswerRefusal::None || got.value == expected.value),
          [&] {
              return "'" + answer + "' gives " + describe(got) + ", expected " + describe(expected);
          });
}

// "&H", "&O" or "&", a sign, and digits of the base.
void checkBuiltRadix(InputReader& input) {
    const unsigned char shape = input.byte();
    const bool hexadecimal = (shape & 1) != 0;
    std::string answer = hexadecimal ? ((shape & 2) ? "&H" : "&h") : ((shape & 2) ? "&O" : "&");
    const bool negative = (shape & 4) != 0;
    if (shape & 8) answer += negative ? '-' : '+';
    // At most 12 digits, 48 bits in hexadecimal, so `magnitude` cannot overflow its 64 bits.
    const int digits = input.byte() % 13;
    const unsigned base = hexadecimal ? 16 : 8;
    std::uint64_t magnitude = 0;
    bool beyond32Bits = false;
    for (int i = 0; i < digits; ++i) {
        const unsigned digit = input.byte() % base;
        answer += "0123456789ABCDEF"[digit];
        magnitude = magnitude * base + digit;
        // Judges the size before the sign is applied; leading zeros add nothing to it.
        beyond32Bits |= magnitude > 0xFFFFFFFFu;
    }
    const NumberAnswer got = applyNumberRules(answer);
    NumberAnswer expected{AnswerRefusal::Overflow, 0.0f};
    if (!beyond32Bits) {
        const bool minus = negative && (shape & 8) != 0;
        // The minus is taken modulo 2^32: &H-1 becomes FFFFFFFF, which reads as -1, and
        // &H-FFFFFFFF becomes 1.
        const auto v = static_cast<std::uint32_t>(minus ? 0 - magnitude : magnitude);
        // A pattern that fits 16 bits is read as a signed 16-bit number, a longer one as 32-bit:
        // &HFFFF is -1, &H8000 is -32768, &H10000 is 65536. No digits give 0.
        const std::int64_t value =
            (v >> 16) == 0 ? static_cast<std::int16_t>(v) : static_cast<std::int32_t>(v);
        expected = {AnswerRefusal::None, static_cast<Number>(value)};
    }
    check(got.refusal == expected.refusal &&
              (expected.refusal != AnswerRefusal::None || got.value == expected.value),
          [&] {
              return "'" + answer + "' gives " + describe(got) + ", expected " + describe(expected);
          });
}

}  // namespace

// The first byte picks the check and the rest feeds it. The two builders may run out of bytes, in
// which case the remaining choices and digits are 0; empty input tests the empty answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input{data, size};
    switch (input.byte() % 3) {
        case 0:
            checkAnyAnswer(input.rest());
            break;
        case 1:
            checkBuiltDecimal(input);
            break;
        default:
            checkBuiltRadix(input);
            break;
    }
    return 0;
}
