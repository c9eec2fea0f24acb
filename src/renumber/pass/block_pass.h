#pragma once
// The pass over whole lines: the lines that lie whole in the old model file's block are taken
// from it where they stand, and what is written for them is built straight in the new model
// file's block, with the same outcome as the line step would give them one by one. A line it
// cannot take so is left to the line step.

#include "renumber/pass/pass_state.h"

namespace renumber {

struct FileTable;

/// Renumbers the lines of the old model file (file 1) that lie whole in its block into the
/// new model file (file 2), as processLine does, and stops before the first line it leaves to
/// the line step: one that reaches the end of the block, holds a byte 0 or 26, is too long to
/// be sure it fits with its number, does not fit in what is left of the new model file's
/// block, or would take the counter past the largest single (the line step then raises the
/// overflow, naming its own statement). Raises nothing but a pending signal.
void renumberWholeLines(PassState& state, FileTable& files);

}  // namespace renumber
