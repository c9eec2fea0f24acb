#pragma once
// Which error an action raised, for the tests of every layer.

#include <gtest/gtest.h>

#include "services/errors/run_error.h"

namespace renumber::testing {

/// The RunError `action` raises; a test failure, and a RunError of code 0, when it raises none.
template <typename Action>
RunError raisedError(Action&& action) {
    try {
        action();
    } catch (const RunError& error) {
        return error;
    }
    ADD_FAILURE() << "no RunError was raised";
    return RunError{ErrorCode{}, {}};
}

/// The code of the RunError `action` raises; a test failure, and code 0, when it raises none.
template <typename Action>
ErrorCode raisedCode(Action&& action) {
    return raisedError(std::forward<Action>(action)).code;
}

}  // namespace renumber::testing
