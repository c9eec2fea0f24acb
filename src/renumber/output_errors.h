#pragma once
// Output that did not reach standard output (a full disk, a closed descriptor, a reader that
// has gone) is told once, at the very end of the run, on standard error, and the run fails.

#include <string_view>

namespace renumber {

/// Writes all of `bytes` to standard output and closes it; the error (an errno value) of the
/// write or close that failed, or 0. A reader that has gone is an error, not a signal.
int writeAndCloseStandardOutput(std::string_view bytes);

/// The exit status once standard output is done with `error` (0: everything reached it).
/// After an error its line goes to standard error, and a run that ended well fails with 1; an
/// ending of another kind (a report, a break, a signal) keeps its own status.
int statusAfterStandardOutput(int error, int status);

}  // namespace renumber
