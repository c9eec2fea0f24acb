#pragma once

#include "renumber/pass/pass_state.h"

namespace renumber {

struct Console;
struct FileTable;

/// The whole dialogue and pass, from the first empty line to the answer of the final prompt.
/// The caller ends the run (normally, or by whatever the run raised).
void runRenumber(Console& console, FileTable& files, PassState& state);

}  // namespace renumber
