// The terminal session driven on a pseudo-terminal: the test holds the master side and sees
// the exact bytes sent, and types keys by writing to it. What the screen is sent is the
// renderer's business and tested without a terminal; here are the start, the keys and the
// restore.

#include "services/terminal/terminal_session.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "services/errors/run_error.h"
#include "services/errors/signals.h"
#include "services/terminal/terminal_display.h"
#include "support/show_escapes.h"

namespace renumber {
namespace {

using testing::showEscapes;

constexpr std::string_view query = "\x1b[6n";
constexpr std::string_view hide = "\x1b[?25l";
constexpr std::string_view show = "\x1b[?25h";
constexpr std::string_view indexDown = "\x1b" "D";
constexpr std::string_view regionReset = "\x1b" "7" "\x1b[r" "\x1b" "8";

std::string cup(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

bool sameTermios(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

class TerminalSessionTest : public ::testing::Test {
protected:
    void TearDown() override {
        display.reset();
        session.reset();
        closeMaster();
        if (slave >= 0) {
            close(slave);
            slave = -1;
        }
    }

    void openPty(int columns = 80, int rows = 25) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    }

    // The slave neither echoes nor holds lines back, so bytes typed before the session
    // opens wait unchanged, as on a terminal that answers at once.
    void quietSlave() {
        termios settings{};
        tcgetattr(slave, &settings);
        settings.c_lflag &= ~(ECHO | ICANON);
        tcsetattr(slave, TCSANOW, &settings);
    }

    TerminalSetup setupFor(std::string term) {
        TerminalSetup setup;
        setup.keyboardFd = slave;
        setup.screenFd = slave;
        setup.term = std::move(term);
        setup.utf8 = true;
        setup.cursorQueryTimeoutMs = 50;
        return setup;
    }

    // A session with its screen, as the program opens them.
    void openSession(std::string term = "xterm-256color") {
        session = openTerminalSessionOn(setupFor(std::move(term)));
        ASSERT_NE(session, nullptr);
        display = std::make_unique<TerminalDisplay>(*session);
    }

    // A session that is through its start, with the start's bytes already read.
    void openQuietSession(std::string term = "xterm-256color", int columns = 80, int rows = 25) {
        openPty(columns, rows);
        openSession(std::move(term));
        startBytes = output();
    }

    void type(std::string_view bytes) {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Everything the session has sent, once it has been quiet for a moment.
    std::string output() {
        std::string bytes;
        pollfd poller{master, POLLIN, 0};
        while (poll(&poller, 1, 50) > 0 && (poller.revents & POLLIN) != 0) {
            char buffer[4096];
            const ssize_t count = read(master, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        return bytes;
    }

    void closeMaster() {
        if (master >= 0) {
            close(master);
            master = -1;
        }
    }

    int master = -1;
    int slave = -1;
    std::unique_ptr<TerminalSession> session;
    std::unique_ptr<TerminalDisplay> display;
    std::string startBytes;
};

// ---------------------------------------------------------------------------------------------
// Start: size, cursor position, then the screen's own start.

TEST_F(TerminalSessionTest, StartAsksForTheCursorThenHidesItAndSetsTheScrollRegion) {
    openQuietSession();
    EXPECT_EQ(showEscapes(startBytes), showEscapes(std::string(query) + std::string(hide) + "\x1b[1;24r"));
}

TEST_F(TerminalSessionTest, CursorAtStartComesFromTheReplyAndEarlierKeysAreKept) {
    openPty();
    quietSlave();
    type("a\x1b[7;12R");
    openSession();
    EXPECT_EQ(session->cursorAtStart(), (CellPosition{7, 12}));
    EXPECT_EQ(session->readKey(), (Key{KeyName::Character, 'a'}));
}

TEST_F(TerminalSessionTest, TerminalThatNeverAnswersGetsTheDefaultAndALateReplyIsNotTyped) {
    openQuietSession();
    EXPECT_EQ(session->cursorAtStart(), (CellPosition{25, 1}));
    type("\x1b[3;4Rz");
    EXPECT_EQ(session->readKey(), (Key{KeyName::Character, 'z'}));
}

TEST_F(TerminalSessionTest, ReplyOutsideTheScreenIsClamped) {
    openPty(40, 10);
    quietSlave();
    type("\x1b[99;300R");
    openSession();
    EXPECT_EQ(session->cursorAtStart(), (CellPosition{10, 40}));
}

TEST_F(TerminalSessionTest, SizeFromTheTerminalClampedTo255) {
    const struct {
        int columns, rows;
        int width, height;
    } cases[] = {
        {80, 25, 80, 25},
        {40, 10, 40, 10},
        {300, 300, 255, 255},
        {0, 0, 80, 25},  // a terminal that does not know its size
    };
    for (const auto& c : cases) {
        TearDown();
        openQuietSession("xterm", c.columns, c.rows);
        EXPECT_EQ(session->width(), c.width) << c.columns << "x" << c.rows;
        EXPECT_EQ(session->height(), c.height) << c.columns << "x" << c.rows;
        EXPECT_EQ(display->width(), c.width);
        EXPECT_EQ(display->height(), c.height);
    }
}

TEST_F(TerminalSessionTest, KeyboardThatIsNoTerminalIsRefused) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    TerminalSetup setup;
    setup.keyboardFd = pipeEnds[0];
    setup.screenFd = pipeEnds[1];
    EXPECT_EQ(openTerminalSessionOn(setup), nullptr);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    EXPECT_EQ(openTerminalSessionOn(TerminalSetup{}), nullptr);
}

TEST_F(TerminalSessionTest, DumbTerminalIsNotAskedAndGetsNoShape) {
    for (std::string term : {"dumb", ""}) {
        TearDown();
        openQuietSession(term);
        display->showCursor(1, 1, CursorShape::Underline);
        display->flush();
        display->showCursor(1, 1, CursorShape::HalfBlock);
        display->flush();
        display->restore();
        const std::string bytes = startBytes + output();
        EXPECT_EQ(bytes.find(query), std::string::npos) << showEscapes(bytes);
        EXPECT_EQ(bytes.find(" q"), std::string::npos) << showEscapes(bytes);
        EXPECT_EQ(session->cursorAtStart(), (CellPosition{25, 1}));
    }
}

// ---------------------------------------------------------------------------------------------
// Restore.

TEST_F(TerminalSessionTest, RestorePutsTermiosBackExactly) {
    openPty();
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    openSession();

    termios during{};
    tcgetattr(slave, &during);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);

    display->restore();
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_TRUE(sameTermios(before, after));
}

TEST_F(TerminalSessionTest, RestoreUndoesInReverseOrderOnceOnly) {
    openQuietSession();
    display->writeCells(5, 1, "Done. Press <Enter>. ");
    display->showCursor(5, 22, CursorShape::Underline);
    display->flush();
    output();
    display->restore();
    // The shell goes on at the start of the next row; the cursor's shape, the region and the
    // cursor itself come back, the change made last undone first.
    EXPECT_EQ(showEscapes(output()),
              showEscapes(cup(6, 1) + "\x1b[0 q" + std::string(regionReset) + std::string(show)));
    display->restore();
    display->flush();
    EXPECT_EQ(output(), "");
}

TEST_F(TerminalSessionTest, RestoreAfterOutputOnTheBottomRowScrolls) {
    openQuietSession();
    display->writeCells(25, 1, "bottom");
    display->flush();
    output();
    display->restore();
    EXPECT_EQ(showEscapes(output()),
              showEscapes("\r" + std::string(regionReset) + std::string(show) + std::string(indexDown)));
}

TEST_F(TerminalSessionTest, EndingTheSessionRestoresIt) {
    openPty();
    termios before{};
    tcgetattr(slave, &before);
    openSession();
    display.reset();
    session.reset();
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_TRUE(sameTermios(before, after));
    EXPECT_NE(output().find(regionReset), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Keys.

TEST_F(TerminalSessionTest, KeysAreDecodedFromTheKeyboard) {
    openQuietSession();
    type("\x1b[D\x03\x7f\x1b[1;5C\r");
    EXPECT_EQ(session->readKey(), (Key{KeyName::Left}));
    EXPECT_EQ(session->readKey(), (Key{KeyName::Character, 3}));  // Ctrl+C is a key, no signal
    EXPECT_EQ(session->readKey(), (Key{KeyName::Character, 8}));
    EXPECT_EQ(session->readKey(), (Key{KeyName::CtrlRight}));
    EXPECT_EQ(session->readKey(), (Key{KeyName::Character, 13}));
}

TEST_F(TerminalSessionTest, LoneEscArrivesAfterTheTimeOut) {
    openQuietSession();
    type("\x1b");
    EXPECT_EQ(session->readKey(), (Key{KeyName::Character, 27}));
}

TEST_F(TerminalSessionTest, Utf8KeyboardInputBecomesThePcCode) {
    openQuietSession("xterm");
    type("\xc3\xa9");
    EXPECT_EQ(session->readKey(), (Key{KeyName::Character, 0x82}));
}

TEST_F(TerminalSessionTest, KeyWaitingSeesTypedAheadKeys) {
    openQuietSession();
    EXPECT_FALSE(session->keyWaiting());
    type("ab");
    pollfd poller{slave, POLLIN, 0};
    ASSERT_EQ(poll(&poller, 1, 1000), 1);
    EXPECT_TRUE(session->keyWaiting());
    EXPECT_EQ(session->readKey(), (Key{KeyName::Character, 'a'}));
    EXPECT_TRUE(session->keyWaiting());
    EXPECT_EQ(session->readKey(), (Key{KeyName::Character, 'b'}));
    EXPECT_FALSE(session->keyWaiting());
}

TEST_F(TerminalSessionTest, DiscardTypeAheadDropsReadAndUnreadKeys) {
    openQuietSession();
    type("abc");
    pollfd poller{slave, POLLIN, 0};
    ASSERT_EQ(poll(&poller, 1, 1000), 1);
    EXPECT_TRUE(session->keyWaiting());  // some of it is now in the decoder
    type("def");
    ASSERT_EQ(poll(&poller, 1, 1000), 1);
    session->discardTypeAhead();
    EXPECT_FALSE(session->keyWaiting());
    type("g");
    EXPECT_EQ(session->readKey(), (Key{KeyName::Character, 'g'}));
}

// ---------------------------------------------------------------------------------------------
// Ends by signal and by crash, in a child process that owns the terminal.

class TerminalSessionEndingTest : public TerminalSessionTest {
protected:
    // Runs `body` in a child on the slave side, sends it `signalNumber` (0: none) once its
    // session has started; returns its wait status.
    template <typename Body>
    int runChild(Body body, int signalNumber) {
        const pid_t child = fork();
        if (child == 0) {
            installSignalHandlers();
            auto childSession = openTerminalSessionOn(setupFor("xterm"));
            TerminalDisplay childDisplay(*childSession);
            body(*childSession, childDisplay);
            _exit(1);
        }
        std::string seen;
        int status = 0;
        bool ended = false;
        while (!ended && seen.find("\x1b[1;24r") == std::string::npos) {
            const std::string more = output();
            seen += more;
            ended = more.empty() && waitpid(child, &status, WNOHANG) == child;
        }
        if (signalNumber != 0 && !ended) {
            kill(child, signalNumber);
        }
        if (!ended) {
            waitpid(child, &status, 0);
        }
        allBytes = seen + output();
        return status;
    }

    std::string allBytes;  // everything the child sent, from its start to its end
};

TEST_F(TerminalSessionEndingTest, TerminatingSignalWhileWaitingForAKeyEndsTheWaitAndRestores) {
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGRTMIN, SIGRTMAX}) {
        TearDown();
        openPty();
        termios before{};
        tcgetattr(slave, &before);
        const int status = runChild(
            [](TerminalSession& childSession, TerminalDisplay& childDisplay) {
                try {
                    childSession.readKey();
                } catch (const RunSignal& signal) {
                    childDisplay.restore();
                    _exit(128 + signal.signalNumber);
                }
            },
            signalNumber);
        ASSERT_TRUE(WIFEXITED(status)) << signalNumber;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
        termios after{};
        tcgetattr(slave, &after);
        EXPECT_TRUE(sameTermios(before, after)) << signalNumber;
        EXPECT_NE(allBytes.find(regionReset), std::string::npos) << showEscapes(allBytes);
    }
}

// A terminal that goes away (its window closed, the connection dropped) ends the wait for a
// key as SIGHUP does, though the signal itself only comes later, from the shell; the keys
// typed before it are read first.
TEST_F(TerminalSessionEndingTest, HangUpWhileWaitingForAKeyEndsAsSighup) {
    openPty();
    const pid_t child = fork();
    if (child == 0) {
        close(master);
        installSignalHandlers();
        auto childSession = openTerminalSessionOn(setupFor("xterm"));
        TerminalDisplay childDisplay(*childSession);
        try {
            if (childSession->readKey() != Key{KeyName::Character, 'q'}) {
                _exit(3);
            }
            childSession->readKey();
        } catch (const RunSignal& signal) {
            _exit(128 + signal.signalNumber);
        }
        _exit(2);
    }
    close(slave);
    slave = -1;
    std::string seen;
    for (int round = 0; round < 100 && seen.find("\x1b[1;24r") == std::string::npos; ++round) {
        seen += output();
    }
    ASSERT_NE(seen.find("\x1b[1;24r"), std::string::npos) << showEscapes(seen);
    type("q");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    closeMaster();
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
}

// A signal that comes before the terminal has answered where its cursor is ends the opening;
// the half-opened session is put back on the way out.
TEST_F(TerminalSessionEndingTest, SignalWhileTheSessionOpensEndsTheOpeningAndRestores) {
    openPty();
    termios before{};
    tcgetattr(slave, &before);
    const pid_t child = fork();
    if (child == 0) {
        installSignalHandlers();
        raise(SIGUSR1);
        try {
            openTerminalSessionOn(setupFor("xterm"));
        } catch (const RunSignal& signal) {
            _exit(128 + signal.signalNumber);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const std::string seen = output();  // the slave stays open here, so the bytes wait
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGUSR1);
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_TRUE(sameTermios(before, after));
    EXPECT_EQ(showEscapes(seen), showEscapes(query));
}

TEST_F(TerminalSessionEndingTest, CrashRestoresThroughTheEmergencyRestore) {
    openPty();
    termios before{};
    tcgetattr(slave, &before);
    const int status = runChild(
        [](TerminalSession&, TerminalDisplay& childDisplay) {
            childDisplay.showCursor(1, 1, CursorShape::HalfBlock);
            childDisplay.flush();
            std::abort();
        },
        0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_TRUE(sameTermios(before, after));
    EXPECT_NE(allBytes.find("\x1b[0 q" + std::string(regionReset) + std::string(show)), std::string::npos)
        << showEscapes(allBytes);
}

}  // namespace
}  // namespace renumber
