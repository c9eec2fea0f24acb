#pragma once

namespace renumber {

/// Makes the process safe to run: standard input, output and error that were closed are
/// opened on /dev/null (so no model file can take their place), and the signal handlers are
/// installed. Call first in main.
void prepareProcess();

}  // namespace renumber
