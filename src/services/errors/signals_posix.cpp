#include "services/errors/signals.h"

#include <csignal>
#include <initializer_list>

#include "services/errors/run_error.h"

namespace renumber {

namespace {

volatile std::sig_atomic_t receivedSignal = 0;
int holds = 0;
void (*volatile emergencyRestore)() noexcept = nullptr;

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
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void install(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void installSignalHandlers() {
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        install(signalNumber, recordSignal, 0);  // no SA_RESTART: blocking calls return EINTR
    }
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        install(signalNumber, restoreAndDie, SA_RESETHAND);
    }
    install(SIGPIPE, SIG_IGN, 0);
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
