#include "services/errors/signals.h"

#include <pthread.h>
#include <signal.h>
#include <termios.h>

#include <cerrno>

#include "services/errors/run_error.h"
#include "services/errors/signal_hold.h"
#include "services/errors/signal_mask_posix.h"

namespace renumber {

namespace {

volatile sig_atomic_t receivedSignal = 0;
volatile sig_atomic_t windowResized = 0;
volatile sig_atomic_t continued = 0;
void (*volatile jobGiveBack)() noexcept = nullptr;
void (*volatile jobTakeAgain)() noexcept = nullptr;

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

// Job control: a stop gives the terminal back first, a continue takes it again.
const int stopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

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

// A crash cannot be ended in the ordinary way; remove the half-written files, put the terminal
// back and let the default action (core, status) happen.
extern "C" void restoreAndDie(int signalNumber) {
    runEmergencyActions();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// The stop itself is the default action, let through for the one signal; the process goes
// on from here when continued. SIGCONT is held meanwhile, so its handler runs after this one.
extern "C" void stopWithTerminalGivenBack(int signalNumber) {
    const int savedErrno = errno;
    if (auto giveBack = jobGiveBack) {
        giveBack();
    }
    struct sigaction byDefault {}, previous {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signalNumber, &byDefault, &previous);
    sigset_t only, mask;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &only, &mask);
    raise(signalNumber);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    sigaction(signalNumber, &previous, nullptr);
    // An orphaned process group is not stopped at all; the terminal is taken again either way.
    if (auto takeAgain = jobTakeAgain) {
        takeAgain();
    }
    errno = savedErrno;
}

extern "C" void noteWindowResize(int) {
    windowResized = 1;
}

extern "C" void continueWithTerminalTaken(int) {
    const int savedErrno = errno;
    continued = 1;
    if (auto takeAgain = jobTakeAgain) {
        takeAgain();
    }
    errno = savedErrno;
}

void install(int signalNumber, void (*handler)(int), int flags, const sigset_t* held = nullptr) {
    struct sigaction action {};
    action.sa_handler = handler;
    if (held != nullptr) {
        action.sa_mask = *held;
    } else {
        sigemptyset(&action.sa_mask);
    }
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
    // Reads and writes go on after a stop (SA_RESTART); a wait in ppoll returns, so the key
    // wait sees that the screen must be drawn again.
    const sigset_t jobSignals = jobControlSignalSet();
    for (int signalNumber : stopSignals) {
        if (!ignoredAtStart(signalNumber)) {
            install(signalNumber, stopWithTerminalGivenBack, SA_RESTART, &jobSignals);
        }
    }
    install(SIGCONT, continueWithTerminalTaken, SA_RESTART, &jobSignals);
    // The size is read again where the run waits; a wait in ppoll returns for it.
    install(SIGWINCH, noteWindowResize, SA_RESTART);
}

namespace {

// The stops and the continue, to `set`.
void addJobControlSignals(sigset_t& set) noexcept {
    for (int signalNumber : stopSignals) {
        sigaddset(&set, signalNumber);
    }
    sigaddset(&set, SIGCONT);
}

}  // namespace

sigset_t jobControlSignalSet() noexcept {
    sigset_t set;
    sigemptyset(&set);
    addJobControlSignals(set);
    return set;
}

sigset_t keyWaitSignalSet() noexcept {
    sigset_t set = orderlyEndSignalSet();
    addJobControlSignals(set);
    sigaddset(&set, SIGWINCH);
    return set;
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
    if (const int signalNumber = receivedSignal; signalNumber != 0 && !signalsHeld()) {
        throw RunSignal{signalNumber};
    }
}

bool takeWindowResize() noexcept {
    return takeSignalFlag(windowResized);
}

bool windowResizePending() noexcept {
    return windowResized != 0;
}

bool takeContinue() noexcept {
    return takeSignalFlag(continued);
}

bool continuePending() noexcept {
    return continued != 0;
}

// A terminal that has hung up refuses every request with EIO; a file, a pipe or a terminal
// at a typed end of input does not. A run that ignores SIGHUP (nohup) sees only the end.
void checkAtEndOfInput(int descriptor) {
    checkForSignal();
    termios settings{};
    if (tcgetattr(descriptor, &settings) != 0 && errno == EIO && !ignoredAtStart(SIGHUP)) {
        if (receivedSignal == 0) {
            receivedSignal = SIGHUP;
        }
        checkForSignal();
    }
}

void setJobControl(void (*giveBack)() noexcept, void (*takeAgain)() noexcept) noexcept {
    const JobControlHold hold;
    jobGiveBack = giveBack;
    jobTakeAgain = takeAgain;
}

}  // namespace renumber
