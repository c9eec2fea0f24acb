#pragma once
// Terminating signals are not acted on inside the handler: the handler only records the
// signal, and the run checks for it at its blocking points and between lines of the pass,
// so the model files can be closed in the ordinary way.

namespace renumber {

/// Every signal whose default action ends the process gets a handler: the crash signals (below)
/// the emergency restore, all others (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, the real-time
/// signals and the rest) one that records the signal, without SA_RESTART so that a blocking
/// read or write returns EINTR; one of these that was ignored at start stays ignored. SIGPIPE
/// is ignored. The stop signals and SIGCONT get the handlers of setJobControl. Call once at
/// start.
void installSignalHandlers();

/// The signal received and not yet acted on, or 0.
int pendingSignal() noexcept;

/// Raises RunSignal when a terminating signal has arrived. Call after EINTR and in loops.
void checkForSignal();

/// While one exists, checkForSignal does nothing (signals are still recorded), so the ending
/// closes the model files whole.
class SignalHold {
public:
    SignalHold() noexcept;
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;
};

/// Registers a function that restores the terminal; it is run, async-signal-safely, from the
/// handlers of the crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS)
/// before the signal's default action. Pass nullptr to remove it.
void setEmergencyRestore(void (*restore)() noexcept) noexcept;

/// Registers a function that removes what must not outlive the process (a half-written file);
/// the crash handlers run it, async-signal-safely, before the emergency restore.
void setEmergencyCleanup(void (*cleanup)() noexcept) noexcept;

/// True once after the window's size has changed (SIGWINCH, whose handler only notes it).
bool takeWindowResize() noexcept;
bool windowResizePending() noexcept;

/// True once after a SIGCONT: the process has been continued, in the foreground or not.
bool takeContinue() noexcept;
bool continuePending() noexcept;

/// Where a read has found the end of its input: a terminating signal already received is
/// acted on first, and a terminal that has hung up (closed, a dropped connection) ends the run
/// as SIGHUP does, whether or not that signal has come yet; unless SIGHUP is ignored.
void checkAtEndOfInput(int descriptor);

/// Job control. A stop (SIGTSTP, SIGTTIN, SIGTTOU) runs `giveBack` and then stops the process
/// with the signal's default action; when it goes on (and on every SIGCONT) `takeAgain` runs.
/// Both are called from signal handlers, so they may use async-signal-safe calls only. With
/// none registered (nullptr), a stop is the default one. A stop signal ignored at start stays
/// ignored.
void setJobControl(void (*giveBack)() noexcept, void (*takeAgain)() noexcept) noexcept;

}  // namespace renumber
