#pragma once
// The real terminal of this process.

#include <memory>

#include "services/console/terminal.h"

namespace renumber {

/// Opens the Unix terminal. `keyboard`: standard input is a terminal and keys are read from
/// it (raw mode). `screenOnStandardOutput`: standard output is a terminal and shows the
/// screen; when false but `keyboard` is true, the screen goes to the terminal of standard
/// input. Returns nullptr when neither applies or the terminal cannot be used.
std::unique_ptr<Terminal> openUnixTerminal(bool keyboard, bool screenOnStandardOutput);

}  // namespace renumber
