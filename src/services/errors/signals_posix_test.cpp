// Each signal raised in a child process of its own, since a handler, once installed, stays.

#include "services/errors/signals.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "services/errors/run_error.h"

namespace renumber {
namespace {

// What the child found after raising the signal; the child exits with one of these.
enum ChildSaw { SignalRecorded = 10, NothingRecorded = 11, OtherSignalRecorded = 12, ExtraRestore = 13 };

// Signals whose default action ends a process and that are no sign of a fault in it.
std::vector<int> orderlyEndSignals() {
    return {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM,
            SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL,   SIGSTKFLT, SIGPWR,  SIGRTMIN, SIGRTMIN + 1,
            SIGRTMAX};
}

volatile sig_atomic_t emergencyRestores = 0;
void countRestore() noexcept {
    emergencyRestores = emergencyRestores + 1;
}

// Forks; the child runs `body` (which returns a ChildSaw) and exits with its result.
template <typename Body>
int inChild(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);  // a crash signal must leave no core file behind
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

int raiseAndLook(int signalNumber) {
    installSignalHandlers();
    setEmergencyRestore(countRestore);
    raise(signalNumber);
    if (emergencyRestores != 0) {
        return ExtraRestore;
    }
    try {
        checkForSignal();
    } catch (const RunSignal& signal) {
        return signal.signalNumber == signalNumber ? SignalRecorded : OtherSignalRecorded;
    }
    return NothingRecorded;
}

TEST(Signals, EverySignalThatEndsAProcessIsRecordedForTheOrdinaryEnding) {
    for (int signalNumber : orderlyEndSignals()) {
        const int status = inChild([signalNumber] { return raiseAndLook(signalNumber); });
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << signalNumber << " ended the process itself";
        EXPECT_EQ(WEXITSTATUS(status), SignalRecorded) << "signal " << signalNumber;
    }
}

TEST(Signals, BrokenPipeIsIgnored) {
    const int status = inChild([] { return raiseAndLook(SIGPIPE); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), NothingRecorded);
}

// nohup, or a shell starting a background job without job control, wants these to pass by.
TEST(Signals, SignalIgnoredAtStartStaysIgnored) {
    for (int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
        const int status = inChild([signalNumber] {
            signal(signalNumber, SIG_IGN);
            return raiseAndLook(signalNumber);
        });
        ASSERT_TRUE(WIFEXITED(status)) << signalNumber;
        EXPECT_EQ(WEXITSTATUS(status), NothingRecorded) << signalNumber;
    }
}

// A crash puts the terminal back through the emergency restore and then dies of its signal.
TEST(Signals, CrashSignalsRestoreInEmergencyAndDie) {
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const int status = inChild([&] {
            close(pipeEnds[0]);
            dup2(pipeEnds[1], STDERR_FILENO);  // the restore below marks itself there
            installSignalHandlers();
            setEmergencyRestore([]() noexcept { static_cast<void>(write(STDERR_FILENO, "R", 1)); });
            raise(signalNumber);
            return NothingRecorded;
        });
        close(pipeEnds[1]);
        char mark = 0;
        const ssize_t count = read(pipeEnds[0], &mark, 1);
        close(pipeEnds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << signalNumber;
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_EQ(count, 1) << "no emergency restore for signal " << signalNumber;
        EXPECT_EQ(mark, 'R');
    }
}

// The size change and the continue are only noted, each taken once.
TEST(Signals, WindowResizeAndContinueAreNotedOnce) {
    const int status = inChild([] {
        installSignalHandlers();
        raise(SIGWINCH);
        raise(SIGWINCH);  // a burst is one change to look at
        raise(SIGCONT);
        const bool noted = windowResizePending() && takeWindowResize() && !takeWindowResize() &&
                           !windowResizePending() && continuePending() && takeContinue() && !takeContinue();
        return noted && pendingSignal() == 0 ? NothingRecorded : OtherSignalRecorded;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), NothingRecorded);
}

// At the end of a read: a signal already there wins, and a terminal that has gone away is
// taken as SIGHUP; the end of a pipe, or of a terminal still there, is no signal.
TEST(Signals, EndOfInputEndsAsASignalWhenOneCameOrTheTerminalHungUp) {
    enum class Input { Pipe, Terminal, HungUpTerminal };
    const struct {
        const char* name;
        Input input;
        int received;  // raised before the end is looked at, 0 for none
        ChildSaw saw;
        int signalNumber;
        bool hangUpIgnored = false;  // as under nohup
    } cases[] = {
        {"pipe", Input::Pipe, 0, NothingRecorded, 0},
        {"pipe after SIGTERM", Input::Pipe, SIGTERM, SignalRecorded, SIGTERM},
        {"terminal", Input::Terminal, 0, NothingRecorded, 0},
        {"hung-up terminal", Input::HungUpTerminal, 0, SignalRecorded, SIGHUP},
        {"hung-up terminal after SIGTERM", Input::HungUpTerminal, SIGTERM, SignalRecorded, SIGTERM},
        {"hung-up terminal, SIGHUP ignored", Input::HungUpTerminal, 0, NothingRecorded, 0, true},
    };
    for (const auto& c : cases) {
        const int status = inChild([&c] {
            int ends[2];
            if (c.input == Input::Pipe ? pipe(ends) != 0 : openpty(&ends[1], &ends[0], nullptr, nullptr, nullptr) != 0) {
                return OtherSignalRecorded;
            }
            if (c.input != Input::Terminal) {
                close(ends[1]);  // the writer of the pipe, the master of the terminal
            }
            if (c.hangUpIgnored) {
                signal(SIGHUP, SIG_IGN);
            }
            installSignalHandlers();
            if (c.received != 0) {
                raise(c.received);
            }
            try {
                checkAtEndOfInput(ends[0]);
            } catch (const RunSignal& signal) {
                return signal.signalNumber == c.signalNumber ? SignalRecorded : OtherSignalRecorded;
            }
            return NothingRecorded;
        });
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), c.saw) << c.name;
    }
}

}  // namespace
}  // namespace renumber
