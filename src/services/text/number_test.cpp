#include "services/text/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/errors/run_error.h"
#include "support/raised_code.h"

namespace renumber {
namespace {

template <typename Call>
bool raisesOverflow(Call call) {
    return testing::raisedCode(call) == ErrorCode::Overflow;
}

TEST(AddNumbers, IsSinglePrecisionAdditionWithTiesToEven) {
    EXPECT_EQ(addNumbers(0.1f, 0.2f), 0.3f);
    EXPECT_EQ(addNumbers(16777216.0f, 1.0f), 16777216.0f);
    EXPECT_EQ(addNumbers(16777218.0f, 1.0f), 16777220.0f);
    EXPECT_EQ(static_cast<double>(addNumbers(100000.0f, 0.1f)), 100000.1015625);
    EXPECT_EQ(addNumbers(-5.0f, 5.0f), 0.0f);
}

TEST(AddNumbers, ASumBeyondTheLargestSingleIsOverflow) {
    const Number largest = std::numeric_limits<Number>::max();
    EXPECT_TRUE(raisesOverflow([] { addNumbers(3e38f, 3e38f); }));
    EXPECT_TRUE(raisesOverflow([&] { addNumbers(-largest, -largest); }));
    // Half an ulp above the largest single rounds to infinity; less than that rounds back.
    const Number halfUlp = std::ldexp(1.0f, 103);
    EXPECT_TRUE(raisesOverflow([&] { addNumbers(largest, halfUlp); }));
    EXPECT_EQ(addNumbers(largest, std::nextafter(halfUlp, 0.0f)), largest);
    EXPECT_EQ(addNumbers(largest, -largest), 0.0f);
}

TEST(AddNumbers, TenthsAccumulateTheirError) {
    Number sum = 0.0f;
    for (int i = 0; i < 10; ++i) sum = addNumbers(sum, 0.1f);
    EXPECT_FALSE(numbersEqual(sum, 1.0f));
    EXPECT_EQ(static_cast<double>(sum), 1.00000011920928955078125);
}

TEST(NumbersEqual, IsExactAndZerosAreEqual) {
    EXPECT_TRUE(numbersEqual(0.0f, -0.0f));
    EXPECT_TRUE(numbersEqual(1.0f, 1.0f));
    EXPECT_FALSE(numbersEqual(1.0f, std::nextafter(1.0f, 2.0f)));
    EXPECT_FALSE(numbersEqual(1.0f, -1.0f));
}

TEST(WholeToNumber, IsExactOverTheWholeRange) {
    for (int w = -32768; w <= 32767; ++w) {
        ASSERT_EQ(static_cast<double>(wholeToNumber(static_cast<Whole>(w))), static_cast<double>(w));
    }
}

TEST(NumberToWhole, RoundsToNearestWithTiesToEven) {
    const struct {
        Number n;
        Whole expected;
    } cases[] = {
        {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-0.5f, 0}, {0.5f, 0}, {1.5f, 2}, {0.49999997f, 0},
        {2.5000002f, 3}, {-1.7f, -2}, {32767.0f, 32767}, {32766.5f, 32766}, {-32768.5f, -32768},
        {-32767.5f, -32768}, {-0.0f, 0}, {1e-45f, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(numberToWhole(c.n), c.expected) << c.n;
    for (Whole w = 0; w < 32767; ++w) ASSERT_EQ(numberToWhole(wholeToNumber(w)), w);
}

TEST(NumberToWhole, OutsideTheSixteenBitRangeIsOverflow) {
    for (Number n : {32767.5f, 32768.0f, -32769.0f, -32768.51f, 1e10f, -3.4e38f, 3.4e38f}) {
        EXPECT_TRUE(raisesOverflow([&] { numberToWhole(n); })) << n;
    }
}

}  // namespace
}  // namespace renumber
