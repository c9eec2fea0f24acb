#pragma once
// What a batch run is given on the command line.

#include <string>
#include <string_view>
#include <vector>

#include "services/text/number.h"

namespace renumber {

/// The operand that names standard input (as OLD) or standard output (as NEW).
inline constexpr std::string_view standardStreamOperand = "-";

struct BatchOptions {
    Number start = 10.0f;
    Number increment = 10.0f;
    bool quiet = false;       // no reminder lines
    bool noWarnings = false;  // no warnings looked for, nor told
    std::string oldSpec;      // the operands as given
    std::string newSpec;
    std::vector<std::string> checked;  // --check: the models to read, as given
};

}  // namespace renumber
