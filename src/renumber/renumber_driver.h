#pragma once

#include "renumber/block_pass.h"
#include "renumber/pass_state.h"

namespace renumber {

struct Console;
struct FileTable;

/// The whole dialogue and pass, from the first empty line to the answer of the final prompt.
/// The caller ends the run (normally, or by whatever the run raised).
void runRenumber(Console& console, FileTable& files, PassState& state);

/// The pass alone: every line of file 1 into file 2, each through the line step, and after
/// each the lines that lie whole in the block through renumberWholeLines.
void renumberModel(PassState& state, FileTable& files);
/// The same outcome, every line through the line step: what the faster pass is checked against.
void renumberModelLineByLine(PassState& state, FileTable& files);

}  // namespace renumber
