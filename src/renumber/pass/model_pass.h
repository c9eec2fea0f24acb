#pragma once
// The pass over the model, called by the drivers once both files are open.

#include "renumber/pass/pass_state.h"

namespace renumber {

struct FileTable;

/// Every line of the old model file (file 1) into the new one (file 2): the lines that lie
/// whole in the block through renumberWholeLines, the others through the line step.
void renumberModel(PassState& state, FileTable& files);

/// One line through the line step; false at the end of the old model file. Both routes of the
/// pass test for the end and read here only, so a fault of either is reported at one statement.
bool renumberNextLine(PassState& state, FileTable& files);

}  // namespace renumber
