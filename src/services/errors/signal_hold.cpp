#include "services/errors/signal_hold.h"

#include <atomic>

#include "services/errors/signals.h"

namespace renumber {

namespace {

using EmergencyAction = void (*)() noexcept;

// A crash handler reads these, on POSIX in a signal handler and on Windows on any thread:
// a lock-free atomic is safe in both.
static_assert(std::atomic<EmergencyAction>::is_always_lock_free);

int holds = 0;
std::atomic<EmergencyAction> emergencyRestore{nullptr};
std::atomic<EmergencyAction> emergencyCleanup{nullptr};

}  // namespace

bool signalsHeld() noexcept {
    return holds != 0;
}

void runEmergencyActions() noexcept {
    if (auto cleanup = emergencyCleanup.load()) cleanup();
    if (auto restore = emergencyRestore.load()) restore();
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

void setEmergencyCleanup(void (*cleanup)() noexcept) noexcept {
    emergencyCleanup = cleanup;
}

}  // namespace renumber
