#include "services/terminal/emergency_restore_posix.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "services/errors/platform_output.h"
#include "services/errors/signal_mask_posix.h"
#include "services/errors/signals.h"

namespace renumber {

namespace {

struct EmergencyRestore {
    char bytes[256];
    std::size_t length = 0;
    int screenFd = -1;
    int keyboardFd = -1;
    termios savedTermios{};
    termios rawTermios{};
    bool haveTermios = false;
};

EmergencyRestore emergency;
volatile sig_atomic_t givenBack = 0;  // stopped, or going on in the background
volatile sig_atomic_t redraw = 0;     // taken again: the shell has written over the screen

void restoreInEmergency() noexcept {
    if (emergency.screenFd >= 0 && emergency.length > 0) {
        // The one write loop: with Retry it makes only write calls, safe in a signal handler.
        writeAll(emergency.screenFd, std::string_view(emergency.bytes, emergency.length), OnInterrupt::Retry);
    }
    if (emergency.haveTermios) {
        tcsetattr(emergency.keyboardFd, TCSANOW, &emergency.savedTermios);
    }
}

void giveBackForStop() noexcept {
    if (givenBack == 0 && terminalInForeground()) {
        restoreInEmergency();
        givenBack = 1;
    }
}

// The settings again at once, so keys typed from now on arrive raw; the escape sequences of
// the run's own state go out with the redraw.
void takeAgainAfterStop() noexcept {
    if (!terminalInForeground()) {
        return;
    }
    if (emergency.haveTermios) {
        tcsetattr(emergency.keyboardFd, TCSANOW, &emergency.rawTermios);
    }
    givenBack = 0;
    redraw = 1;
}

}  // namespace

// A job in the background leaves the terminal to the one in the foreground.
bool terminalInForeground() noexcept {
    const int fd = emergency.keyboardFd >= 0 ? emergency.keyboardFd : emergency.screenFd;
    return fd >= 0 && tcgetpgrp(fd) == getpgrp();
}

void prepareEmergencyRestore(const EmergencyTerminal& terminal) noexcept {
    const JobControlHold hold;
    emergency.length = 0;
    const std::size_t length = std::min(terminal.bytes.size(), sizeof emergency.bytes);
    std::memcpy(emergency.bytes, terminal.bytes.data(), length);
    emergency.screenFd = terminal.screenFd;
    emergency.keyboardFd = terminal.keyboardFd;
    emergency.haveTermios = terminal.saved != nullptr && terminal.raw != nullptr;
    if (emergency.haveTermios) {
        emergency.savedTermios = *terminal.saved;
        emergency.rawTermios = *terminal.raw;
    }
    emergency.length = length;
    setEmergencyRestore(restoreInEmergency);
    setJobControl(giveBackForStop, takeAgainAfterStop);
}

void clearEmergencyRestore() noexcept {
    const JobControlHold hold;
    setEmergencyRestore(nullptr);
    setJobControl(nullptr, nullptr);
    emergency = EmergencyRestore{};
    givenBack = 0;
    redraw = 0;
}

bool terminalGivenBack() noexcept {
    return givenBack != 0;
}

bool redrawWanted() noexcept {
    return redraw != 0;
}

bool takeRedrawWanted() noexcept {
    return takeSignalFlag(redraw);
}

}  // namespace renumber
