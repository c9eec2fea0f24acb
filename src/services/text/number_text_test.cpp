#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "services/text/number_text.h"

namespace renumber {
namespace {

// ---- The worked table ---------------------------------------------------------------------

struct TextCase {
    Number value;
    std::string_view text;
};

Number tenthsAddedTimes(int times) {
    Number sum = 0.0f;
    for (int i = 0; i < times; ++i) sum = addNumbers(sum, 0.1f);
    return sum;
}

TEST(NumberText, WorkedTable) {
    const TextCase cases[] = {
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {10.0f, " 10"},
        {-10.0f, "-10"},
        {1.5f, " 1.5"},
        {0.5f, " .5"},
        {-0.5f, "-.5"},
        {123.456f, " 123.456"},
        {1234567.0f, " 1234567"},
        {9999999.0f, " 9999999"},
        {10000000.0f, " 1E+07"},
        {12345678.0f, " 1.234568E+07"},
        {16777216.0f, " 1.677722E+07"},
        {1234566.5f, " 1234567"},
        {-1234567.5f, "-1234568"},
        {12345665.0f, " 1.234567E+07"},
        {0.1234567f, " .1234567"},
        {0.01234567f, " 1.234567E-02"},
        {0.01f, " .01"},
        {0.0000001f, " .0000001"},
        {0.00000015f, " 1.5E-07"},
        {0.00000001f, " 1E-08"},
        {100000.1f, " 100000.1"},
        {tenthsAddedTimes(1000), " 99.99905"},
        {-3.4E+38f, "-3.4E+38"},
        {-0.000075f, "-.000075"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value).view(), c.text) << c.value;
}

TEST(NumberText, EdgesOfTheForms) {
    const TextCase cases[] = {
        {0.000001f, " .000001"},      // seven nines carry to a single digit
        {1.0f, " 1"},
        {100.0f, " 100"},
        {0.3f, " .3"},
        {addNumbers(0.1f, 0.2f), " .3"},
        {tenthsAddedTimes(10), " 1"},
        {tenthsAddedTimes(100), " 10"},
        {addNumbers(16777216.0f, 1.0f), " 1.677722E+07"},
        {addNumbers(100000.0f, 0.1f), " 100000.1"},
        {3.4028235e38f, " 3.402823E+38"},
        {1.1754944e-38f, " 1.175494E-38"},
        {std::bit_cast<Number>(std::uint32_t{1}), " 1.401298E-45"},
        {std::bit_cast<Number>(std::uint32_t{0x007FFFFF}), " 1.175494E-38"},
        {-std::bit_cast<Number>(std::uint32_t{2}), "-2.802597E-45"},
        {123456.25f, " 123456.3"},   // an exact tie at the eighth digit goes up
        {-123456.25f, "-123456.3"},
        {8388607.5f, " 8388608"},
        {1e-7f * 1.25f, " 1.25E-07"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value).view(), c.text) << c.value;
}

// A long model takes the line counter past 10^7, where whole numbers take the exponent form
// and the eighth digit rounds them.
TEST(NumberText, WholeCountersFromTenToTheSeventhOn) {
    const TextCase cases[] = {
        {25117290.0f, " 2.511729E+07"},
        {25117300.0f, " 2.51173E+07"},
        {30000000.0f, " 3E+07"},
        {19999994.0f, " 1.999999E+07"},
        {19999996.0f, " 2E+07"},          // the carry runs through every digit
        {99999992.0f, " 9.999999E+07"},
        {100000000.0f, " 1E+08"},
        {123456789.0f, " 1.234568E+08"},  // held as 123456792
        {999999936.0f, " 9.999999E+08"},
        {1000000000.0f, " 1E+09"},
        {4294967040.0f, " 4.294967E+09"},  // the largest single below 2^32
        {4294967296.0f, " 4.294967E+09"},
        {-25117290.0f, "-2.511729E+07"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value).view(), c.text) << c.value;
}

TEST(NumberText, IntoReusesTheTextsStorage) {
    TextValue out(std::string(40, 'x'));
    const char* storage = out.view().data();
    numberTextInto(-1.234567e-20f, out);
    EXPECT_EQ(out.view(), "-1.234567E-20");
    numberTextInto(20.0f, out);
    EXPECT_EQ(out.view(), " 20");
    EXPECT_EQ(out.view().data(), storage);
}

// ---- An independent exact formatter -------------------------------------------------------
// Builds the exact decimal expansion of a single from tables of powers of five and two held as
// decimal big integers, then applies the eighth-digit rule and the form rules on digit strings.

constexpr std::uint32_t kLimbBase = 1'000'000'000;
constexpr std::size_t kMaxLimbs = 14;  // 2^24 * 5^149 has 129 decimal digits

// An integer as little-endian limbs of nine decimal digits.
struct BigDecimal {
    std::array<std::uint32_t, kMaxLimbs> limbs{};
    std::size_t size = 0;
};

BigDecimal multiplied(const BigDecimal& a, std::uint32_t factor) {
    BigDecimal product;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < a.size; ++i) {
        const std::uint64_t t = static_cast<std::uint64_t>(a.limbs[i]) * factor + carry;
        product.limbs[product.size++] = static_cast<std::uint32_t>(t % kLimbBase);
        carry = t / kLimbBase;
    }
    while (carry != 0) {
        product.limbs[product.size++] = static_cast<std::uint32_t>(carry % kLimbBase);
        carry /= kLimbBase;
    }
    return product;
}

std::vector<BigDecimal> powersOf(std::uint32_t base, int count) {
    BigDecimal one;
    one.limbs[0] = 1;
    one.size = 1;
    std::vector<BigDecimal> powers{one};
    while (static_cast<int>(powers.size()) < count) powers.push_back(multiplied(powers.back(), base));
    return powers;
}

const std::vector<BigDecimal>& fives() {
    static const auto table = powersOf(5, 150);
    return table;
}

const std::vector<BigDecimal>& twos() {
    static const auto table = powersOf(2, 105);
    return table;
}

// The decimal digits of an integer held as limbs, without leading zeros; gives their count.
struct DigitString {
    std::array<char, kMaxLimbs * 9 + 8> chars{};
    std::size_t size = 0;
};

DigitString digitsOf(const BigDecimal& n) {
    DigitString digits;
    for (std::size_t i = n.size; i-- > 0;) {
        std::uint32_t limb = n.limbs[i];
        char nine[9];
        for (int k = 8; k >= 0; --k) {
            nine[k] = static_cast<char>('0' + limb % 10);
            limb /= 10;
        }
        for (char c : nine) {
            if (digits.size == 0 && c == '0') continue;
            digits.chars[digits.size++] = c;
        }
    }
    return digits;
}

std::string referenceText(Number value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::string sign = (bits >> 31) != 0 ? "-" : " ";
    const std::uint32_t field = (bits >> 23) & 0xFF;
    std::uint32_t mantissa = bits & 0x7FFFFF;
    int exponent = -149;
    if (field != 0) {
        mantissa |= 0x800000;
        exponent = static_cast<int>(field) - 150;
    }
    if (mantissa == 0) return " 0";
    // value = digits * 10^scale exactly
    DigitString digits;
    int scale = 0;
    if (exponent >= 0) {
        digits = digitsOf(multiplied(twos()[static_cast<std::size_t>(exponent)], mantissa));
    } else {
        digits = digitsOf(multiplied(fives()[static_cast<std::size_t>(-exponent)], mantissa));
        scale = exponent;
    }
    int leadPower = static_cast<int>(digits.size) - 1 + scale;  // power of ten of the first digit
    for (std::size_t i = digits.size; i < 8; ++i) digits.chars[i] = '0';
    std::string seven(digits.chars.data(), 7);
    if (digits.chars[7] >= '5') {
        int i = 6;
        while (i >= 0 && seven[static_cast<std::size_t>(i)] == '9') seven[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            seven = "1000000";
            ++leadPower;
        } else {
            ++seven[static_cast<std::size_t>(i)];
        }
    }
    while (seven.size() > 1 && seven.back() == '0') seven.pop_back();
    const int n = static_cast<int>(seven.size());
    const int lastPower = leadPower - n + 1;
    std::string text = sign;
    if (leadPower >= 7 || lastPower < -7) {
        text.push_back(seven[0]);
        if (n > 1) text.append(1, '.').append(seven, 1);
        text.append(leadPower < 0 ? "E-" : "E+");
        const int magnitude = std::abs(leadPower);
        text.push_back(static_cast<char>('0' + magnitude / 10));
        text.push_back(static_cast<char>('0' + magnitude % 10));
    } else if (leadPower >= 0) {
        const auto wholeDigits = static_cast<std::size_t>(leadPower + 1);
        text.append(seven, 0, wholeDigits);
        if (lastPower > 0) text.append(static_cast<std::size_t>(lastPower), '0');
        if (lastPower < 0) text.append(1, '.').append(seven, wholeDigits);
    } else {
        text.append(1, '.').append(static_cast<std::size_t>(-leadPower - 1), '0').append(seven);
    }
    return text;
}

TEST(ReferenceFormatter, AgreesWithTheWorkedTable) {
    // The reference is only worth comparing against when it reproduces the known results.
    EXPECT_EQ(referenceText(1234566.5f), " 1234567");
    EXPECT_EQ(referenceText(-1234567.5f), "-1234568");
    EXPECT_EQ(referenceText(0.01f), " .01");
    EXPECT_EQ(referenceText(0.00000015f), " 1.5E-07");
    EXPECT_EQ(referenceText(10000000.0f), " 1E+07");
    EXPECT_EQ(referenceText(-0.000075f), "-.000075");
    EXPECT_EQ(referenceText(-3.4E+38f), "-3.4E+38");
    EXPECT_EQ(referenceText(123.456f), " 123.456");
}

// ---- The sweep ----------------------------------------------------------------------------

#ifdef RENUMBER_SHORT_SWEEP
constexpr std::uint32_t kSweepDivisor = 8;  // sanitizer builds run an eighth of the sweep
#else
constexpr std::uint32_t kSweepDivisor = 1;
#endif

// Compares numberText with the reference on a run of consecutive bit patterns, both signs.
void checkRun(std::uint32_t firstBits, std::uint32_t count, std::uint32_t stride, std::uint64_t& checked) {
    TextValue text;
    int failures = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t bits = firstBits + i * stride;
        if ((bits & 0x7F800000u) == 0x7F800000u) break;  // no infinities or NaNs
        if (bits == 0) continue;                           // zero has no negative text
        const auto value = std::bit_cast<Number>(bits);
        const std::string expected = referenceText(value);
        numberTextInto(value, text);
        if (text.view() != expected && ++failures <= 10) {
            ADD_FAILURE() << "bits 0x" << std::hex << bits << ": got '" << text.view() << "' expected '"
                          << expected << "'";
        }
        numberTextInto(-value, text);
        if (text.view().substr(1) != std::string_view(expected).substr(1) || text.view()[0] != '-') {
            if (++failures <= 10) ADD_FAILURE() << "negated bits 0x" << std::hex << bits << ": '" << text.view() << "'";
        }
        ++checked;
    }
}

std::uint32_t bitsOf(Number value) {
    return std::bit_cast<std::uint32_t>(value);
}

TEST(NumberTextSweep, MatchesTheExactReferenceAcrossEveryBinade) {
    std::uint64_t checked = 0;
    // Every binade and the subnormals, through a stride that is not a power of two.
    checkRun(1, 0x7F800000u / 331 / kSweepDivisor, 331 * kSweepDivisor, checked);
    // Every binade's first and last patterns, where the decimal length changes.
    for (std::uint32_t field = 0; field < 255; ++field) {
        checkRun(field << 23, 2000 / kSweepDivisor, 1, checked);
        checkRun(((field + 1) << 23) - 2000 / kSweepDivisor, 2000 / kSweepDivisor, 1, checked);
    }
    // Around every power of ten a single can reach, where carries and form changes happen.
    for (int power = -45; power <= 38; ++power) {
        const auto center = bitsOf(static_cast<Number>(std::pow(10.0, power)));
        const std::uint32_t half = 5000 / kSweepDivisor;
        checkRun(center > half ? center - half : 1, 2 * half, 1, checked);
    }
    // Every third single from 10^7 to 2^24 (each whole, ties at the eighth digit among them), and
    // dense runs where halves and quarters meet the eighth digit.
    checkRun(bitsOf(1e7f), (bitsOf(16777216.0f) - bitsOf(1e7f)) / 3 / kSweepDivisor, 3 * kSweepDivisor, checked);
    checkRun(bitsOf(1e5f), 1'000'000 / kSweepDivisor, 1, checked);
    checkRun(bitsOf(1e6f), 1'000'000 / kSweepDivisor, 1, checked);
    checkRun(bitsOf(1e-7f) - 500'000 / kSweepDivisor, 1'000'000 / kSweepDivisor, 1, checked);
    std::printf("numberText sweep: %llu values, each with both signs\n", static_cast<unsigned long long>(checked));
    EXPECT_GE(checked, 10'000'000u / kSweepDivisor);
}

}  // namespace
}  // namespace renumber
