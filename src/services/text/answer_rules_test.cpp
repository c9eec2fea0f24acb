#include "services/text/answer_rules.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace renumber {
namespace {

const char* refusalName(AnswerRefusal refusal) {
    switch (refusal) {
        case AnswerRefusal::None: return "None";
        case AnswerRefusal::Plain: return "Plain";
        case AnswerRefusal::Overflow: return "Overflow";
        case AnswerRefusal::TypeMismatch: return "TypeMismatch";
    }
    return "?";
}

// ---- Text rules ---------------------------------------------------------------------------

struct TextCase {
    std::string_view answer;
    AnswerRefusal refusal;
    std::string_view text;
};

TEST(TextRules, AnswerTable) {
    const TextCase cases[] = {
        {"", AnswerRefusal::None, ""},
        {"    ", AnswerRefusal::None, ""},
        {"  OLD.DAT  ", AnswerRefusal::None, "OLD.DAT"},
        {"my file", AnswerRefusal::None, "my file"},
        {"\"  x  \"", AnswerRefusal::None, "  x  "},
        {"\"a,b\"", AnswerRefusal::None, "a,b"},
        {"\"abc", AnswerRefusal::None, "abc"},
        {"a,b", AnswerRefusal::Plain, ""},
        {"\"abc\"x", AnswerRefusal::Plain, ""},
        {"ab\"c", AnswerRefusal::None, "ab\"c"},
        {"abc", AnswerRefusal::None, "abc"},
        {"AbC", AnswerRefusal::None, "AbC"},
    };
    for (const auto& c : cases) {
        const TextAnswer result = applyTextRules(c.answer);
        EXPECT_EQ(refusalName(result.refusal), std::string_view(refusalName(c.refusal))) << "'" << c.answer << "'";
        if (c.refusal == AnswerRefusal::None) {
            EXPECT_EQ(result.text.view(), c.text) << "'" << c.answer << "'";
        }
    }
}

TEST(TextRules, QuotesCommasAndBlanksAtTheEdges) {
    const TextCase cases[] = {
        {"   \"quoted\"   ", AnswerRefusal::None, "quoted"},      // spaces after the closing quote
        {"\"\"", AnswerRefusal::None, ""},                        // an empty quoted text
        {"\"", AnswerRefusal::None, ""},                          // a lone quote
        {"\"a\"\"", AnswerRefusal::Plain, ""},                    // a second quote follows
        {"\"a\",", AnswerRefusal::Plain, ""},
        {"\"a\" b", AnswerRefusal::Plain, ""},
        {"  \"  lead", AnswerRefusal::None, "  lead"},            // blanks inside quotes are kept
        {",", AnswerRefusal::Plain, ""},
        {"abc,", AnswerRefusal::Plain, ""},
        {"  ,abc", AnswerRefusal::Plain, ""},
        {"x \"y\"", AnswerRefusal::None, "x \"y\""},              // not the first non-blank: ordinary
        {"a\tb\t", AnswerRefusal::None, "a\tb\t"},                // only blanks are trimmed
        {"\xC8\xFF z ", AnswerRefusal::None, "\xC8\xFF z"},
        {std::string_view("a\0b ", 4), AnswerRefusal::None, std::string_view("a\0b", 3)},
    };
    for (const auto& c : cases) {
        const TextAnswer result = applyTextRules(c.answer);
        EXPECT_EQ(refusalName(result.refusal), std::string_view(refusalName(c.refusal))) << "'" << c.answer << "'";
        if (c.refusal == AnswerRefusal::None) {
            EXPECT_EQ(result.text.view(), c.text) << "'" << c.answer << "'";
        }
    }
}

TEST(TextRules, TheLongestAnswerIsKeptWhole) {
    const std::string answer(255, 'q');
    EXPECT_EQ(applyTextRules(answer).text.view(), answer);
    const std::string quoted = "\"" + std::string(254, ',');
    EXPECT_EQ(applyTextRules(quoted).text.view(), std::string(254, ','));
}

// ---- Number rules: tables -----------------------------------------------------------------

struct NumberCase {
    std::string_view answer;
    AnswerRefusal refusal;
    double value;  // exactly the single expected, when accepted
};

void expectNumberCases(std::initializer_list<NumberCase> cases) {
    for (const auto& c : cases) {
        const NumberAnswer result = applyNumberRules(c.answer);
        EXPECT_EQ(refusalName(result.refusal), std::string_view(refusalName(c.refusal))) << "'" << c.answer << "'";
        if (c.refusal == AnswerRefusal::None && result.refusal == AnswerRefusal::None) {
            EXPECT_EQ(result.value, static_cast<Number>(c.value)) << "'" << c.answer << "'";
        }
    }
}

constexpr auto kNone = AnswerRefusal::None;
constexpr auto kPlain = AnswerRefusal::Plain;
constexpr auto kOverflow = AnswerRefusal::Overflow;
constexpr auto kMismatch = AnswerRefusal::TypeMismatch;

TEST(NumberRules, AnswerTable) {
    expectNumberCases({
        {"", kNone, 0}, {"   ", kNone, 0}, {"10", kNone, 10}, {"+10", kNone, 10}, {"10.", kNone, 10},
        {"1E1", kNone, 10}, {"1D1", kNone, 10}, {"- 2.5", kNone, -2.5}, {"1 000", kNone, 1000},
        {".5", kNone, 0.5}, {"5E", kNone, 5}, {"5E+", kNone, 5}, {"-", kNone, 0}, {".", kNone, 0},
        {"E5", kNone, 0}, {"&H1F", kNone, 31}, {"&HFFFF", kNone, -1}, {"&17", kNone, 15},
        {"&O17", kNone, 15}, {"&H", kNone, 0}, {"12!", kNone, 12}, {"12#", kNone, 12}, {"12%", kNone, 12},
        {"12&", kNone, 12}, {"40000&", kNone, 40000}, {"40000%", kMismatch, 0}, {"1.5%", kMismatch, 0},
        {"1E2%", kMismatch, 0}, {"1E39", kOverflow, 0}, {"1E400", kOverflow, 0}, {"1,000", kPlain, 0},
        {"12x", kPlain, 0}, {"1.2.3", kPlain, 0}, {"abc", kPlain, 0}, {"0.1", kNone, 0.1f},
        {"16777217", kNone, 16777216},
    });
}

TEST(NumberRules, DecimalForms) {
    expectNumberCases({
        {"  -  5", kNone, -5},
        {"1 2 . 5 e 1", kNone, 125},
        {"5.e-1", kNone, 0.5},
        {"5d+2", kNone, 500},
        {"5e-", kNone, 5},
        {"-.E400", kNone, 0},                 // no mantissa digit: 0 whatever the exponent says
        {"000000000000000000000012", kNone, 12},   // leading zeros are not significant
        {"0.000000000000000000000000000000000000000000000000000001e54", kNone, 1},
        {"1e-46", kNone, 0},                  // too small for a single: 0 without a message
        {"8e-46", kNone, 1.4012984643e-45},   // rounds up to the smallest subnormal
        {"7e-46", kNone, 0},                  // below half of it
        {"3.4028235e38", kNone, 3.4028235e38f},
        {"3.40282356e38", kNone, 3.4028235e38f},     // below the halfway point to the next power
        {"3.4028236e38", kOverflow, 0},
        {"-1e39", kOverflow, 0},
        {"1e309", kOverflow, 0},              // beyond the double range
        {"0e99999", kNone, 0},                // a zero mantissa never overflows
        {"1e99999", kOverflow, 0},            // exponent capped at 32767, still far too big
        {"1e-99999", kNone, 0},
        {"+-5", kPlain, 0},
        {"5-", kPlain, 0},
        {"1e5.5", kPlain, 0},
        {"12 !", kNone, 12},
        {"12! ", kNone, 12},
        {"12!!", kPlain, 0},
        {"12!%", kPlain, 0},
        {"\t12", kPlain, 0},                  // only blanks are skipped
    });
}

TEST(NumberRules, OnlyEighteenSignificantDigitsCount) {
    expectNumberCases({
        // 1 + 2^-24 is halfway between two singles and 2^-53 above it halfway between two
        // doubles. Cut to 18 digits the answer lies below that double midpoint, becomes the
        // single midpoint as a double and goes to even; all its digits would have rounded up.
        {"1.0000000596046448865", kNone, 1.0},
        {"1.00000005960464488", kNone, 1.0},
        {"1.00000005960464489", kNone, 1.0000001192092896},
        // Rounded twice: to the double 1 + 2^-24, then to even, where rounding the decimal
        // straight to a single would have given the single above.
        {"1.00000005960464478", kNone, 1.0},
        // Dropped digits before the point still count for the magnitude.
        {"1234567890123456789012", kNone, 1.2345678901234568e21},
        {"123456789012345678999999", kNone, 1.2345678901234568e23},
    });
}

TEST(NumberRules, TypeMarksNeedAWholeNumberInTheirRange) {
    expectNumberCases({
        {"32767%", kNone, 32767}, {"-32768%", kNone, -32768}, {"32768%", kMismatch, 0},
        {"-32769%", kMismatch, 0}, {"2147483647&", kNone, 2147483647.0}, {"-2147483648&", kNone, -2147483648.0},
        {"2147483648&", kMismatch, 0}, {"99999999999999999999999&", kMismatch, 0},
        {"00000000000000000000000000000000000012%", kNone, 12},
        {"12.%", kMismatch, 0}, {"5E%", kMismatch, 0}, {"1.5!", kNone, 1.5}, {"1E2#", kNone, 100},
        {"-%", kNone, 0}, {"1 2 %", kNone, 12},
        // The first fault from the left decides the refusal.
        {"1E400%", kOverflow, 0}, {"1E400x", kOverflow, 0}, {"40000%x", kMismatch, 0},
    });
}

TEST(NumberRules, RadixForms) {
    expectNumberCases({
        {"&H7FFF", kNone, 32767}, {"&H8000", kNone, -32768}, {"&HFFFF", kNone, -1}, {"&H10000", kNone, 65536},
        {"&hff", kNone, 255}, {"&o777", kNone, 511}, {"&777", kNone, 511}, {"&", kNone, 0}, {"&O", kNone, 0},
        {"&H-1", kNone, -1}, {"&H-8000", kNone, -32768}, {"&H-FFFF", kNone, -65535}, {"&-17", kNone, -15},
        {"&H+1F", kNone, 31}, {"&HFFFFFFFF", kNone, -1}, {"&H80000000", kNone, -2147483648.0},
        {"&H7FFFFFFF", kNone, 2147483648.0},    // 2^31 - 1 rounds to a single of 2^31
        {"&H01000001", kNone, 16777216},        // rounded to single, ties to even
        {"&H00000000000000001F", kNone, 31},    // leading zeros never overflow
        {"&H100000000", kOverflow, 0},
        {"&37777777777", kNone, -1}, {"&40000000000", kOverflow, 0},
        {"  &H1F  ", kNone, 31}, {"&H1F%", kNone, 31}, {"&H1F&", kNone, 31}, {"&H1F!", kNone, 31},
        {"&H10000%", kMismatch, 0}, {"&H10000&", kNone, 65536}, {"&HFFFF%", kNone, -1},
        {"&H 1F", kPlain, 0},                    // no spaces inside a radix form
        {"&H1G", kPlain, 0}, {"&18", kPlain, 0}, {"&O8", kPlain, 0}, {"&X1", kPlain, 0},
        {"&H1F,", kPlain, 0}, {"-&H1", kPlain, 0},
    });
}

TEST(NumberRules, AnswersOfAnyBytes) {
    expectNumberCases({
        {std::string_view("1\0", 2), kPlain, 0},
        {"\xC8", kPlain, 0},
        {std::string(255, ' '), kNone, 0},
        {std::string(255, '9'), kOverflow, 0},
        {"." + std::string(254, '0'), kNone, 0},
        {std::string(254, '0') + "7", kNone, 7},
    });
}

// ---- Number rules against an independent route --------------------------------------------
// Answers are built from random parts; the expected result is worked out from the parts: the
// significant digits cut to eighteen, the exponent capped, then strtod and a cast to single.

struct GeneratedAnswer {
    std::string text;
    AnswerRefusal refusal = AnswerRefusal::None;
    Number value = 0.0f;
};

// A decimal form as its parts, before blanks are put in.
struct DecimalParts {
    std::string sign;
    std::string whole;
    bool point = false;
    std::string fraction;
    bool exponent = false;
    std::string exponentSign;
    std::string exponentDigits;
};

class AnswerGenerator {
public:
    explicit AnswerGenerator(std::uint64_t seed) : random_(seed) {}

    DecimalParts randomParts();
    DecimalParts nearHalfwayParts();
    GeneratedAnswer decimal(const DecimalParts& parts);
    GeneratedAnswer radix();

private:
    int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    std::string digits(int count, int zeroPercent);
    std::string randomSign(int percent);
    std::string withSpaces(const std::string& part);
    void appendTail(GeneratedAnswer& answer, bool wholeIn16, bool wholeIn32, bool ampersandMark = true);

    std::mt19937_64 random_;
};

std::string AnswerGenerator::digits(int count, int zeroPercent) {
    std::string out;
    for (int i = 0; i < count; ++i) out += chance(zeroPercent) ? '0' : static_cast<char>('0' + below(10));
    return out;
}

// "+" or "-" in `percent` of the cases, else nothing.
std::string AnswerGenerator::randomSign(int percent) {
    if (!chance(percent)) return {};
    return std::string(1, chance(50) ? '-' : '+');
}

std::string AnswerGenerator::withSpaces(const std::string& part) {
    std::string out;
    for (char c : part) {
        if (chance(4)) out.append(static_cast<std::size_t>(1 + below(2)), ' ');
        out += c;
    }
    return out;
}

// The first eighteen significant digits kept, later digits before the point made zeros and
// later digits after it dropped.
std::string cutToEighteen(const std::string& whole, const std::string& fraction) {
    std::string kept;
    int significant = 0;
    for (char c : whole) {
        if (c != '0' || significant > 0) ++significant;
        kept += significant > 18 ? '0' : c;
    }
    kept += '.';
    for (char c : fraction) {
        if (c != '0' || significant > 0) ++significant;
        if (significant > 18) break;
        kept += c;
    }
    return kept;
}

int cappedExponent(const std::string& exponentDigits) {
    const auto first = exponentDigits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    if (exponentDigits.size() - first > 5) return 32767;
    return std::min(std::stoi(exponentDigits.substr(first)), 32767);
}

bool wholeWithin(const std::string& whole, bool negative, long long lowest, long long highest) {
    const auto first = whole.find_first_not_of('0');
    if (first == std::string::npos) return true;
    if (whole.size() - first > 12) return false;
    const long long magnitude = std::stoll(whole.substr(first));
    return negative ? -magnitude >= lowest : magnitude <= highest;
}

void AnswerGenerator::appendTail(GeneratedAnswer& answer, bool wholeIn16, bool wholeIn32, bool ampersandMark) {
    static constexpr char kMarks[] = {'!', '#', '%', '&'};
    answer.text.append(static_cast<std::size_t>(below(3)), ' ');
    const bool marked = chance(25);
    if (marked) {
        const char mark = kMarks[below(ampersandMark ? 4 : 3)];
        answer.text += mark;
        const bool fits = mark == '%' ? wholeIn16 : mark == '&' ? wholeIn32 : true;
        if (!fits && answer.refusal == AnswerRefusal::None) answer.refusal = AnswerRefusal::TypeMismatch;
    }
    answer.text.append(static_cast<std::size_t>(below(3)), ' ');
    if (chance(8)) {
        // Characters that can continue neither the number nor its tail; after a mark, a second
        // mark too.
        static constexpr char kStray[] = {',', 'x', '$', '?', ';', 'g', '!', '#'};
        answer.text += kStray[below(marked ? 8 : 6)];
        answer.text.append(static_cast<std::size_t>(below(2)), ' ');
        if (answer.refusal == AnswerRefusal::None) answer.refusal = AnswerRefusal::Plain;
    }
}

DecimalParts AnswerGenerator::randomParts() {
    const bool longDigits = chance(10);
    const int zeroPercent = chance(30) ? 80 : 10;
    DecimalParts parts;
    parts.sign = randomSign(40);
    parts.whole = digits(below(longDigits ? 60 : 12), zeroPercent);
    parts.point = chance(60);
    parts.fraction = parts.point ? digits(below(longDigits ? 60 : 12), zeroPercent) : "";
    parts.exponent = chance(50);
    parts.exponentSign = randomSign(50);
    parts.exponentDigits = chance(10) ? digits(below(8), 30) : std::to_string(below(chance(80) ? 50 : 400));
    return parts;
}

// Decimals within a few units of the 17th to 24th digit of a point that is halfway between two
// doubles next to a point halfway between two singles: there every digit up to the 18th, and
// the rounding to double before single, decide the result.
DecimalParts AnswerGenerator::nearHalfwayParts() {
    const auto bits = static_cast<std::uint32_t>(0x00800000u + random_() % (0x7F000000u - 0x00800000u));
    const auto low = static_cast<long double>(std::bit_cast<Number>(bits));
    const auto high = static_cast<long double>(std::bit_cast<Number>(bits + 1));
    const long double singleMidpoint = (low + high) / 2;
    const long double doubleHalfUlp = std::ldexp(static_cast<long double>(std::nextafter(
                                                     static_cast<double>(singleMidpoint), 1e300) -
                                                 static_cast<double>(singleMidpoint)),
                                                 -1);
    const long double target = singleMidpoint + doubleHalfUlp * static_cast<long double>(below(3) - 1);
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.*Le", 16 + below(8), target);
    const std::string text = printed;  // d.ddd...e+XX
    const auto e = text.find('e');
    DecimalParts parts;
    parts.sign = chance(50) ? std::string(1, '-') : std::string();
    parts.whole = text.substr(0, 1);
    parts.point = true;
    parts.fraction = text.substr(2, e - 2);
    parts.exponent = true;
    parts.exponentSign = text.substr(e + 1, 1);
    parts.exponentDigits = text.substr(e + 2);
    return parts;
}

GeneratedAnswer AnswerGenerator::decimal(const DecimalParts& parts) {
    static constexpr char kLetters[] = {'E', 'e', 'D', 'd'};
    GeneratedAnswer answer;
    answer.text.append(static_cast<std::size_t>(below(3)), ' ');
    std::string form = parts.sign;
    form.append(parts.whole).append(parts.point ? "." : "").append(parts.fraction);
    if (parts.exponent) form.append(1, kLetters[below(4)]).append(parts.exponentSign).append(parts.exponentDigits);
    answer.text += withSpaces(form);

    const bool negative = parts.sign == "-";
    if (parts.whole.empty() && parts.fraction.empty()) {
        answer.value = 0.0f;
    } else {
        int power = parts.exponent ? cappedExponent(parts.exponentDigits) : 0;
        if (parts.exponent && parts.exponentSign == "-") power = -power;
        std::string normal = negative ? "-" : "";
        normal.append(cutToEighteen(parts.whole, parts.fraction)).append("e").append(std::to_string(power));
        errno = 0;
        const double rounded = std::strtod(normal.c_str(), nullptr);
        const auto single = static_cast<Number>(rounded);
        if ((errno == ERANGE && std::isinf(rounded)) || std::isinf(single)) {
            answer.refusal = AnswerRefusal::Overflow;
        } else {
            answer.value = single;
        }
    }
    const bool writtenWhole = !parts.point && !parts.exponent;
    // An answer that starts with "&" is a radix form, so an empty form takes no "&" mark.
    appendTail(answer, writtenWhole && wholeWithin(parts.whole, negative, -32768, 32767),
               writtenWhole && wholeWithin(parts.whole, negative, -2147483648LL, 2147483647LL), !form.empty());
    return answer;
}

GeneratedAnswer AnswerGenerator::radix() {
    static constexpr const char* kPrefixes[] = {"&H", "&h", "&O", "&o", "&"};
    const int prefix = below(5);
    const bool hex = prefix < 2;
    const std::string sign = randomSign(30);
    std::string number;
    const int count = below(hex ? 11 : 14);
    for (int i = 0; i < count; ++i) number += hex ? "0123456789ABCDEFabcdef"[below(22)] : static_cast<char>('0' + below(8));

    GeneratedAnswer answer;
    answer.text.assign(static_cast<std::size_t>(below(3)), ' ').append(kPrefixes[prefix]).append(sign).append(number);
    const unsigned long long digitsValue = number.empty() ? 0 : std::strtoull(number.c_str(), nullptr, hex ? 16 : 8);
    const bool tooWide = digitsValue > 0xFFFFFFFFull || (number.size() > 16);
    std::int64_t value = 0;
    if (tooWide) {
        answer.refusal = AnswerRefusal::Overflow;
    } else {
        const std::uint32_t v = sign == "-" ? static_cast<std::uint32_t>(-digitsValue) : static_cast<std::uint32_t>(digitsValue);
        value = v <= 0xFFFF ? static_cast<std::int16_t>(v) : static_cast<std::int32_t>(v);
        answer.value = static_cast<Number>(static_cast<double>(value));
    }
    appendTail(answer, value >= -32768 && value <= 32767, true);
    return answer;
}

void expectGenerated(const GeneratedAnswer& expected, int& failures) {
    const NumberAnswer result = applyNumberRules(expected.text);
    const bool same = result.refusal == expected.refusal &&
                      (result.refusal != AnswerRefusal::None ||
                       std::bit_cast<std::uint32_t>(result.value) == std::bit_cast<std::uint32_t>(expected.value));
    if (!same && ++failures <= 10) {
        ADD_FAILURE() << "'" << expected.text << "': got " << refusalName(result.refusal) << " " << result.value
                      << ", expected " << refusalName(expected.refusal) << " " << expected.value;
    }
}

TEST(NumberRulesGenerated, DecimalAnswersMatchTheStrtodRoute) {
    AnswerGenerator generator(20240611);
    int failures = 0;
    for (int i = 0; i < 400'000; ++i) {
        const GeneratedAnswer answer = generator.decimal(generator.randomParts());
        ASSERT_LE(answer.text.size(), 255u);
        expectGenerated(answer, failures);
    }
    EXPECT_EQ(failures, 0);
}

TEST(NumberRulesGenerated, AnswersNearHalfwayPointsMatchTheStrtodRoute) {
    AnswerGenerator generator(4242);
    int failures = 0;
    for (int i = 0; i < 200'000; ++i) expectGenerated(generator.decimal(generator.nearHalfwayParts()), failures);
    EXPECT_EQ(failures, 0);
}

TEST(NumberRulesGenerated, RadixAnswersMatchTheirDigits) {
    AnswerGenerator generator(77);
    int failures = 0;
    for (int i = 0; i < 100'000; ++i) expectGenerated(generator.radix(), failures);
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace renumber
