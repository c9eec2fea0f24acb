#pragma once

#include "renumber/pass_state.h"

namespace renumber {

struct Console;
struct FileTable;

/// The whole dialogue and pass, from the first empty line to the answer of the final prompt.
/// The caller ends the run (normally, or by whatever the run raised).
void runRenumber(Console& console, FileTable& files, PassState& state);

/// The pass alone: every line of file 1 through the line step into file 2.
void renumberModel(PassState& state, FileTable& files);

}  // namespace renumber
