// The control events of a real console reach the run as the signals they stand for: a break
// as SIGINT, which the key wait takes as the character 3.

#include <windows.h>

#include <gtest/gtest.h>

#include "services/errors/run_error.h"
#include "services/errors/signal_event_windows.h"
#include "services/errors/signals.h"

namespace renumber {
namespace {

// A console of the test's own: Ctrl+C and Ctrl+Break are sent to the processes on it.
bool haveConsole() {
    return ::GetConsoleWindow() != nullptr || ::AllocConsole() || ::GetLastError() == ERROR_ACCESS_DENIED;
}

TEST(WindowsSignals, ABreakIsRecordedWakesTheWaitAndIsTakenOnce) {
    if (!haveConsole()) GTEST_SKIP() << "no console to send the break on";
    installSignalHandlers();
    ASSERT_NE(signalArrivedEvent(), nullptr);
    EXPECT_FALSE(takeBreakSignal());
    EXPECT_EQ(pendingSignal(), 0);
    // Under CTest the test may have no console that takes events (the tmux tests send a real
    // Ctrl+C to the program instead).
    if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) GTEST_SKIP() << "the console takes no control event";
    ASSERT_EQ(::WaitForSingleObject(signalArrivedEvent(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(pendingSignal(), 2);
    {
        const SignalHold hold;
        checkForSignal();  // held: the ending goes on
    }
    EXPECT_THROW(checkForSignal(), RunSignal);
    EXPECT_TRUE(takeBreakSignal());
    EXPECT_FALSE(takeBreakSignal());
    EXPECT_EQ(pendingSignal(), 0);
    EXPECT_EQ(::WaitForSingleObject(signalArrivedEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    checkForSignal();
}

}  // namespace
}  // namespace renumber
