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

}  // namespace renumber
