#pragma once
// Inside the signal service: what both platforms' handlers share, the holds and the
// emergency actions registered for a crash.

namespace renumber {

/// True while a SignalHold exists.
bool signalsHeld() noexcept;

/// Runs the emergency cleanup, then the emergency restore, whichever are registered.
/// Async-signal-safe: called from the crash handlers.
void runEmergencyActions() noexcept;

}  // namespace renumber
