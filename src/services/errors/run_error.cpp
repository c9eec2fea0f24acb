/*
 * Throws the run-ending exceptions by value; without a given statement, the location stays
 * default-constructed.
 */
#include "services/errors/run_error.h"

namespace renumber {

void raiseRunError(ErrorCode code) {
    throw RunError{code, {}};
}

void raiseRunError(ErrorCode code, std::source_location where) {
    throw RunError{code, where};
}

void breakRun() {
    throw RunBreak{};
}

}  // namespace renumber
