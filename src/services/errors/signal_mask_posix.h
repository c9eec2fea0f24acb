#pragma once
// For the platform code that waits: the signals that end the run, as a set, so they can be
// blocked around a wait and let through atomically inside it (ppoll).

#include <signal.h>

namespace renumber {

/// Every signal that installSignalHandlers makes end the run in the ordinary way.
sigset_t orderlyEndSignalSet() noexcept;

}  // namespace renumber
