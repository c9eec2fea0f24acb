// Windows has no signals: the console control handler, which runs on a thread of its own,
// records its events under the numbers of the POSIX signals that mean the same, so the ending
// and the exit status are those of POSIX (130 for a break, 129 for a console that went away).

#include <windows.h>

#include <atomic>

#include "services/errors/run_error.h"
#include "services/errors/signal_event_windows.h"
#include "services/errors/signal_hold.h"
#include "services/errors/signals.h"

namespace renumber {

namespace {

constexpr int interruptSignal = 2;  // SIGINT: Ctrl+C, Ctrl+Break
constexpr int hangUpSignal = 1;     // SIGHUP: the console closed, a log-off, a shutdown

std::atomic<int> receivedSignal{0};
std::atomic<bool> breakIsKey{false};
HANDLE arrived = nullptr;
HANDLE mainThread = nullptr;

void record(int signalNumber) noexcept {
    int none = 0;
    receivedSignal.compare_exchange_strong(none, signalNumber);
    if (arrived != nullptr) ::SetEvent(arrived);
    // A read or write that waits (a pipe) ends with ERROR_OPERATION_ABORTED, as one on POSIX
    // ends with EINTR, and the run acts on the signal.
    if (mainThread != nullptr) ::CancelSynchronousIo(mainThread);
}

BOOL WINAPI controlHandler(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        record(interruptSignal);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Windows ends the process once this returns: the run ends on its own thread meanwhile,
        // keeping the existing new model and removing the unfinished one, and exits.
        record(hangUpSignal);
        ::Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

// A crash: what must not outlive the process is removed and the console put back, then the
// usual end of a crashed program follows.
LONG WINAPI restoreAfterCrash(EXCEPTION_POINTERS*) {
    runEmergencyActions();
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void installSignalHandlers() {
    if (arrived == nullptr) arrived = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (mainThread == nullptr) {
        ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &mainThread, 0, FALSE,
                          DUPLICATE_SAME_ACCESS);
    }
    // A process started with Ctrl+C ignored (start /b, a service) keeps it so.
    ::SetConsoleCtrlHandler(controlHandler, TRUE);
    ::SetUnhandledExceptionFilter(restoreAfterCrash);
}

HANDLE signalArrivedEvent() noexcept {
    return arrived;
}

bool takeBreakSignal() noexcept {
    int expected = interruptSignal;
    if (!receivedSignal.compare_exchange_strong(expected, 0)) return false;
    if (arrived != nullptr) ::ResetEvent(arrived);
    // One that came meanwhile keeps the event set.
    if (receivedSignal.load() != 0 && arrived != nullptr) ::SetEvent(arrived);
    return true;
}

void setBreakIsKey(bool isKey) noexcept {
    breakIsKey = isKey;
}

int pendingSignal() noexcept {
    const int signalNumber = receivedSignal.load();
    return signalNumber == interruptSignal && breakIsKey.load() ? 0 : signalNumber;
}

void checkForSignal() {
    if (const int signalNumber = pendingSignal(); signalNumber != 0 && !signalsHeld()) {
        throw RunSignal{signalNumber};
    }
}

bool takeWindowResize() noexcept {
    return false;
}

bool windowResizePending() noexcept {
    return false;
}

bool takeContinue() noexcept {
    return false;
}

bool continuePending() noexcept {
    return false;
}

void checkAtEndOfInput(int) {
    // A console that goes away comes to the control handler, which records it.
    checkForSignal();
}

void setJobControl(void (*)() noexcept, void (*)() noexcept) noexcept {
    // Windows has no job control.
}

}  // namespace renumber
