#include "services/text/number.h"

#include <cmath>

#include "services/errors/run_error.h"

namespace renumber {

Number addNumbers(Number a, Number b, std::source_location where) {
    // The inputs are always finite, so an infinite sum means the exact sum rounded past the
    // largest finite single.
    const Number sum = a + b;
    if (std::isinf(sum)) raiseRunError(ErrorCode::Overflow, where);
    return sum;
}

bool numbersEqual(Number a, Number b) {
    return a == b;
}

Number wholeToNumber(Whole w) {
    return static_cast<Number>(w);
}

Whole numberToWhole(Number n, std::source_location where) {
    // Rounded by hand rather than with rint, so the result never depends on the current
    // rounding mode. Every single is exact as a double, so the halfway test is exact too.
    const double value = n;
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    if (!(whole >= -32768.0 && whole <= 32767.0)) raiseRunError(ErrorCode::Overflow, where);
    return static_cast<Whole>(whole);
}

}  // namespace renumber
