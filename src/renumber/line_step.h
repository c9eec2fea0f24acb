#pragma once

#include <string_view>

#include "renumber/pass_state.h"

namespace renumber {

struct FileTable;

/// Whether `line` holds any of the statement keywords anywhere, byte for byte.
bool holdsStatementKeyword(std::string_view line);

/// Classifies the current line and turns it into what is written for it: false for an empty
/// line (nothing is written); otherwise true, with the line to write left in the current line.
bool stepLine(PassState& state);

/// The line step of the pass: stepLine, then the line written to the new model file (file 2).
void processLine(PassState& state, FileTable& files);

}  // namespace renumber
