#include "services/text/decimal_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace renumber {
namespace {

using namespace decimal_digits;

std::string textOf(Digits digits) {
    const int n = count(digits);
    const std::uint64_t bytes = characters(digits, n);
    return std::string(reinterpret_cast<const char*>(&bytes), static_cast<std::size_t>(n));
}

// The digit words against the integers they stand for: the text, and sums and differences with
// every carry and borrow, up to the eighth digit.
TEST(DecimalDigits, AddAndSubtractAsTheIntegersDo) {
    for (const std::uint64_t value : {0ull, 1ull, 9ull, 10ull, 99ull, 1000ull, 9999999ull, 10000000ull, 99999999ull}) {
        EXPECT_EQ(textOf(of(value)), std::to_string(value));
    }
    std::mt19937_64 random(3);
    for (int i = 0; i < 20000; ++i) {
        // Values of all sizes, nines often, so that carries run far.
        const auto draw = [&] {
            const std::uint64_t v = random() % limit;
            return random() % 4 == 0 ? v | 99999 : v >> (random() % 24);
        };
        std::uint64_t a = draw() % limit;
        std::uint64_t b = draw() % limit;
        if (a < b) std::swap(a, b);
        if (a + b < limit) {
            ASSERT_EQ(add(of(a), of(b)), of(a + b)) << a << " + " << b;
        }
        ASSERT_EQ(subtract(of(a), of(b)), of(a - b)) << a << " - " << b;
        ASSERT_EQ(textOf(of(a)), std::to_string(a));
    }
}

// The eighth digit alone decides, and a carry out of all seven is a 1 one place higher.
TEST(DecimalDigits, SevenShownAreRoundedByTheEighth) {
    const struct {
        std::uint64_t eight;
        std::string text;
    } cases[] = {
        {12345674, "1.234567E+07"}, {12345675, "1.234568E+07"}, {10000000, "1E+07"},
        {99999994, "9.999999E+07"}, {99999995, "1E+08"},        {10000050, "1.000005E+07"},
        {19999996, "2E+07"},
    };
    for (const auto& c : cases) {
        char out[16] = {};
        const std::size_t size = writeExponentForm(shownOf(of(c.eight), 7), out);
        EXPECT_EQ(std::string(out, size), c.text) << c.eight;
        const Shown shown = shownOf(of(c.eight), 7);
        EXPECT_EQ(count(shown.seven), 7) << c.eight;
    }
    char out[16] = {};
    EXPECT_EQ(std::string(out, writeExponentForm(shownOf(of(15000000), -8), out)), "1.5E-08");
}

}  // namespace
}  // namespace renumber
