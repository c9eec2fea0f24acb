/*
 * Pins addNumbers to single-precision rounding, to Overflow for sums too large in either
 * direction, and to keeping the error that repeated additions build up.
 */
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
    // From 2^24 on singles are 2 apart, so 16777217 is a tie and goes to the even mantissa: down
    // here, but up from 16777219 in the next case.
    EXPECT_EQ(addNumbers(16777216.0f, 1.0f), 16777216.0f);
    EXPECT_EQ(addNumbers(16777218.0f, 1.0f), 16777220.0f);
    // Singles near 100000 are 1/128 apart, so 0.1 lands on 13/128 = 0.1015625.
    EXPECT_EQ(static_cast<double>(addNumbers(100000.0f, 0.1f)), 100000.1015625);
    EXPECT_EQ(addNumbers(-5.0f, 5.0f), 0.0f);
}

TEST(AddNumbers, ASumBeyondTheLargestSingleIsOverflow) {
    const Number largest = std::numeric_limits<Number>::max();
    EXPECT_TRUE(raisesOverflow([] { addNumbers(3e38f, 3e38f); }));
    // The infinity check ignores the sign, so a sum rounding to negative infinity raises too.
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
    EXPECT_NE(sum, 1.0f);
    // Exactly 1 + 2^-23, the next single above 1.
    EXPECT_EQ(static_cast<double>(sum), 1.00000011920928955078125);
}

}  // namespace
}  // namespace renumber
