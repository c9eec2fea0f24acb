#include "services/errors/signals.h"

#include <signal.h>

#include "services/errors/run_error.h"
#include "services/errors/signal_mask_posix.h"

namespace renumber {

namespace {

volatile sig_atomic_t receivedSignal = 0;
int holds = 0;
void (*volatile emergencyRestore)() noexcept = nullptr;

// Every signal whose default action ends the process and that says "stop" rather than "the
// program is broken": the run ends as after SIGTERM. SIGPIPE is not among them: it is ignored,
// so a reader that goes away only loses the output. (On Linux SIGIO is SIGPOLL.)
const int orderlyEndSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// A fault in the program itself: carrying on after one is unsafe. SIGTRAP and SIGSYS are raised
// at a breakpoint and at a forbidden system call, so they count as crashes too.
const int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

template <typename Action>
void forEachOrderlyEndSignal(Action action) {
    for (int signalNumber : orderlyEndSignals) {
        action(signalNumber);
    }
#ifdef SIGRTMIN
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
        action(signalNumber);
    }
#endif
}

extern "C" void recordSignal(int signalNumber) {
    if (receivedSignal == 0) {
        receivedSignal = signalNumber;
    }
}

// A crash cannot be ended in the ordinary way; put the terminal back and let the default
// action (core, status) happen.
extern "C" void restoreAndDie(int signalNumber) {
    if (auto restore = emergencyRestore) {
        restore();
    }
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void install(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signalNumber, &action, nullptr);
}

bool ignoredAtStart(int signalNumber) {
    struct sigaction current {};
    return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void installSignalHandlers() {
    forEachOrderlyEndSignal([](int signalNumber) {
        // A signal ignored by whoever started the run (nohup, a background job of a shell
        // without job control) stays ignored.
        if (!ignoredAtStart(signalNumber)) {
            install(signalNumber, recordSignal, 0);  // no SA_RESTART: blocking calls return EINTR
        }
    });
    for (int signalNumber : crashSignals) {
        install(signalNumber, restoreAndDie, SA_RESETHAND);
    }
    install(SIGPIPE, SIG_IGN, 0);
}

sigset_t orderlyEndSignalSet() noexcept {
    sigset_t set;
    sigemptyset(&set);
    forEachOrderlyEndSignal([&set](int signalNumber) { sigaddset(&set, signalNumber); });
    return set;
}

int pendingSignal() noexcept {
    return receivedSignal;
}

void checkForSignal() {
    if (const int signalNumber = receivedSignal; signalNumber != 0 && holds == 0) {
        throw RunSignal{signalNumber};
    }
}

SignalHold::SignalHold() noexcept {
    ++holds;
}

SignalHold::~SignalHold() {
    --holds;
}

void setEmergencyRestore(void (*restore)() noexcept) noexcept {
    emergencyRestore = restore;
}

}  // namespace renumber
