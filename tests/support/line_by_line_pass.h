#pragma once
// The pass with every line through the line step: what the pass over whole lines is checked
// against, by the tests and the fuzz targets.

#include "renumber/pass/pass_state.h"

namespace renumber {

struct FileTable;

/// The same outcome as renumberModel, every line through the line step.
void renumberModelLineByLine(PassState& state, FileTable& files);

}  // namespace renumber
