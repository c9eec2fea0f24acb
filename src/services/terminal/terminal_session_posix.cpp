#include "services/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "services/errors/platform_output.h"
#include "services/errors/signal_mask_posix.h"
#include "services/errors/signals.h"
#include "services/terminal/emergency_restore_posix.h"
#include "services/terminal/escape_sequences.h"
#include "services/terminal/key_decoder.h"

namespace renumber {

namespace {

// ---------------------------------------------------------------------------------------------
// Small system helpers.

std::int64_t millisecondsNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string_view environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

enum class WaitResult { Ready, TimedOut, Failed };

// Waits up to `timeoutMs` (-1: without limit) for input on `fd`. The signals a wait is for are
// blocked except inside ppoll, so one that arrives just before the wait still ends it; so does
// `woken`, looked at while they are blocked (what a signal has noted that the key wait acts on).
WaitResult waitForInput(int fd, int timeoutMs, const std::function<bool()>& woken = nullptr) {
    const sigset_t wakers = keyWaitSignalSet();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &wakers, &previous);
    int ready = -1;
    int error = EINTR;
    if (pendingSignal() == 0 && (woken == nullptr || !woken())) {
        pollfd poller{fd, POLLIN, 0};
        timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
        ready = ppoll(&poller, 1, timeoutMs < 0 ? nullptr : &limit, &previous);
        error = errno;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (ready < 0 && error == EINTR) {
        checkForSignal();
        return WaitResult::TimedOut;  // a signal that ends nothing: look again
    }
    return ready > 0 ? WaitResult::Ready : ready == 0 ? WaitResult::TimedOut : WaitResult::Failed;
}

// ---------------------------------------------------------------------------------------------

class PosixTerminalSession final : public TerminalSession {
public:
    explicit PosixTerminalSession(const TerminalSetup& setup)
        : keyboardFd_(setup.keyboardFd),
          screenFd_(setup.screenFd),
          ownsScreenFd_(setup.ownsScreenFd),
          shapeForm_(cursorShapeFormFor(setup.term)),
          answersQueries_(terminalAnswersQueries(setup.term)),
          utf8_(setup.utf8),
          cursorQueryTimeoutMs_(setup.cursorQueryTimeoutMs) {
        decoder_.utf8 = setup.utf8;
        decoder_.escapeTimeoutMs = setup.escapeTimeoutMs;
    }

    ~PosixTerminalSession() override { restore(undoSequence()); }

    PosixTerminalSession(const PosixTerminalSession&) = delete;
    PosixTerminalSession& operator=(const PosixTerminalSession&) = delete;

    /// Raw mode, the size and the cursor; false when the keyboard is no terminal.
    bool start();

    int width() const override { return width_; }
    int height() const override { return height_; }
    CellPosition cursorAtStart() const override { return cursorAtStart_; }
    CursorShapeForm shapeForm() const override { return shapeForm_; }
    bool utf8() const override { return utf8_; }

    void registerUndo(std::string_view undo) override;
    std::string undoSequence() const override;
    void send(std::string_view bytes) override;
    void restore(std::string_view closing) override;
    bool restored() const override { return restored_; }

    bool takeRedrawRequest() override;
    void setRedrawAction(std::function<void()> action) override { redrawAction_ = std::move(action); }
    std::optional<ScreenSize> takeWindowSize() override;

    std::optional<Key> readKey() override;
    bool keyWaiting() override;
    void discardTypeAhead() override;

private:
    void redrawWhenTakenAgain();
    void stopAgainInBackground();
    bool keyWaitWoken() const;
    bool readResizedWindow();
    void endOfInput();
    void readScreenSize();
    bool enterRawMode();
    std::optional<CellPosition> askCursorPosition();
    void prepareRestore();
    void sendPending(bool mayEndBySignal);
    void readAvailable();

    int keyboardFd_;
    int screenFd_;
    bool ownsScreenFd_;
    CursorShapeForm shapeForm_;
    bool answersQueries_;
    bool utf8_;
    int cursorQueryTimeoutMs_;

    int width_ = 80;
    int height_ = 25;
    CellPosition cursorAtStart_{25, 1};

    KeyDecoder decoder_;
    bool endOfInput_ = false;

    std::string pending_;            // bytes for the screen not yet sent
    termios savedTermios_{};
    termios rawTermios_{};
    bool rawMode_ = false;
    std::vector<std::string> undo_;  // escape sequences, in the order of the changes
    bool restored_ = false;
    std::function<void()> redrawAction_;
    bool sizeChanged_ = false;       // the size was read again and not yet taken
};

// ---------------------------------------------------------------------------------------------
// Start and restore.

bool PosixTerminalSession::start() {
    readScreenSize();
    cursorAtStart_ = {height_, 1};
    if (keyboardFd_ >= 0 && !enterRawMode()) {
        return false;
    }
    if (const auto reply = askCursorPosition()) {
        cursorAtStart_ = {std::clamp(reply->row, 1, height_), std::clamp(reply->column, 1, width_)};
    }
    return true;
}

void PosixTerminalSession::readScreenSize() {
    winsize size{};
    for (int fd : {screenFd_, keyboardFd_}) {
        if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            width_ = std::clamp<int>(size.ws_col, 1, 255);
            height_ = std::clamp<int>(size.ws_row, 1, 255);
            return;
        }
    }
}

// Raw mode: every byte as typed, Ctrl+C, Ctrl+Z, Ctrl+S and Ctrl+Q included, no echo, and Enter
// as 13 rather than 10. Output processing is left alone.
bool PosixTerminalSession::enterRawMode() {
    if (tcgetattr(keyboardFd_, &savedTermios_) != 0) {
        return false;
    }
    termios raw = savedTermios_;
    raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | PARMRK);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    rawTermios_ = raw;
    rawMode_ = true;
    const JobControlHold hold;
    prepareRestore();
    tcsetattr(keyboardFd_, TCSANOW, &raw);
    return true;
}

// Keys typed before the answer are kept: they stay in the decoder for readKey. A reply that
// comes after the time-out is still taken as a reply when it comes, so it is never typed.
std::optional<CellPosition> PosixTerminalSession::askCursorPosition() {
    if (keyboardFd_ < 0 || screenFd_ < 0 || !answersQueries_) {
        return std::nullopt;
    }
    awaitCursorReply(decoder_);
    send(escape::queryCursorPosition);
    const std::int64_t deadline = millisecondsNow() + cursorQueryTimeoutMs_;
    while (!decoder_.cursorReply && !endOfInput_) {
        const std::int64_t remaining = deadline - millisecondsNow();
        if (remaining <= 0) {
            break;
        }
        const WaitResult result = waitForInput(keyboardFd_, static_cast<int>(remaining));
        if (result == WaitResult::Ready) {
            readAvailable();
        } else if (result == WaitResult::Failed) {
            break;
        }
    }
    return takeCursorReply(decoder_);
}

void PosixTerminalSession::registerUndo(std::string_view undo) {
    const JobControlHold hold;
    undo_.emplace_back(undo);
    prepareRestore();
}

std::string PosixTerminalSession::undoSequence() const {
    std::string bytes;
    for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) {
        bytes += *step;
    }
    return bytes;
}

void PosixTerminalSession::prepareRestore() {
    std::string bytes = undoSequence();
    bytes += escape::newLine;  // the shell's prompt on a row of its own
    prepareEmergencyRestore(EmergencyTerminal{screenFd_, keyboardFd_, bytes, rawMode_ ? &savedTermios_ : nullptr,
                                              rawMode_ ? &rawTermios_ : nullptr});
}

void PosixTerminalSession::restore(std::string_view closing) {
    if (restored_) {
        return;
    }
    restored_ = true;
    const JobControlHold hold;
    // A terminal already given back for a stop is as it was found.
    const bool givenBack = terminalGivenBack();
    if (screenFd_ >= 0 && !undo_.empty() && !givenBack) {
        pending_ += closing;
        sendPending(false);
    }
    if (rawMode_ && !givenBack) {
        tcsetattr(keyboardFd_, TCSANOW, &savedTermios_);
    }
    clearEmergencyRestore();
    if (ownsScreenFd_) {
        close(screenFd_);
    }
}

// ---------------------------------------------------------------------------------------------
// Screen output.

void PosixTerminalSession::send(std::string_view bytes) {
    if (screenFd_ < 0 || restored_) {
        return;
    }
    if (terminalGivenBack()) {
        // Going on in the background: wait, stopped, for the foreground. The screen is drawn
        // whole when the terminal is taken again, so these bytes are not needed.
        if (!terminalInForeground()) {
            raise(SIGTTOU);
        }
        return;
    }
    const JobControlHold hold;
    pending_ += bytes;
    sendPending(true);
}

bool PosixTerminalSession::takeRedrawRequest() {
    return !restored_ && takeRedrawWanted();
}

void PosixTerminalSession::redrawWhenTakenAgain() {
    if (redrawWanted() && redrawAction_) {
        redrawAction_();
    }
}

std::optional<ScreenSize> PosixTerminalSession::takeWindowSize() {
    if (restored_ || terminalGivenBack()) {
        return std::nullopt;  // the size is looked at again when the terminal is taken again
    }
    readResizedWindow();
    if (!std::exchange(sizeChanged_, false)) {
        return std::nullopt;
    }
    return ScreenSize{width_, height_};
}

// The size is read as soon as a change is seen, so of a burst of changes the last one counts.
bool PosixTerminalSession::readResizedWindow() {
    if (terminalGivenBack() || !takeWindowResize()) {
        return false;
    }
    readScreenSize();
    sizeChanged_ = true;
    return true;
}

// What the key wait wakes for besides a key: the terminal taken again, the window resized, or
// a continue that may have left the run in the background.
bool PosixTerminalSession::keyWaitWoken() const {
    const bool shown = !terminalGivenBack();
    return (redrawWanted() && redrawAction_) || (windowResizePending() && shown) || continuePending();
}

// Continued in the background (bg): a shell gives a running job the terminal without a
// continue, so the run stops again at once, as a read would stop it, and the continue of
// fg takes the terminal and draws the screen.
void PosixTerminalSession::stopAgainInBackground() {
    if (takeContinue() && !terminalInForeground()) {
        raise(SIGTTIN);
    }
}

// One write for all that was collected. A failed write loses the output: there is nobody to
// tell when the screen itself is gone.
void PosixTerminalSession::sendPending(bool mayEndBySignal) {
    const OnInterrupt onInterrupt = mayEndBySignal ? OnInterrupt::StopForSignal : OnInterrupt::Retry;
    const WriteOutcome outcome = writeAll(screenFd_, pending_, onInterrupt, true);
    if (outcome.interrupted) {
        // What was not sent goes out with restore(); while the ending holds signals it goes now.
        pending_.erase(0, outcome.written);
        checkForSignal();
        writeAll(screenFd_, pending_, OnInterrupt::Retry, true);
    }
    pending_.clear();
}

// ---------------------------------------------------------------------------------------------
// The keyboard.

void PosixTerminalSession::readAvailable() {
    char bytes[256];
    const ssize_t count = read(keyboardFd_, bytes, sizeof bytes);
    if (count > 0) {
        feedKeyBytes(decoder_, std::string_view(bytes, static_cast<std::size_t>(count)), millisecondsNow());
    } else if (count == 0) {
        endOfInput();
    } else if (errno == EINTR) {
        checkForSignal();
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        endOfInput();
    }
}

// In raw mode a terminal ends its input only when it hangs up: that ends the run as SIGHUP,
// which may still be on its way from the shell.
void PosixTerminalSession::endOfInput() {
    endOfInput_ = true;
    checkAtEndOfInput(keyboardFd_);
}

std::optional<Key> PosixTerminalSession::readKey() {
    if (keyboardFd_ < 0) {
        return std::nullopt;
    }
    for (;;) {
        stopAgainInBackground();
        redrawWhenTakenAgain();
        if (readResizedWindow()) {
            return Key{KeyName::WindowResized};
        }
        if (auto key = takeKey(decoder_, millisecondsNow())) {
            return key;
        }
        if (endOfInput_) {
            finishKeyBytes(decoder_);
            return takeKey(decoder_, millisecondsNow());
        }
        const auto wait = millisecondsUntilKey(decoder_, millisecondsNow());
        const WaitResult result =
            waitForInput(keyboardFd_, wait ? static_cast<int>(*wait) : -1, [this] { return keyWaitWoken(); });
        if (result == WaitResult::Ready) {
            readAvailable();
        } else if (result == WaitResult::Failed) {
            endOfInput();
        }
    }
}

bool PosixTerminalSession::keyWaiting() {
    if (keyboardFd_ < 0) {
        return false;
    }
    if (!keyBytesHeld(decoder_) && !endOfInput_ && waitForInput(keyboardFd_, 0) == WaitResult::Ready) {
        readAvailable();
    }
    return keyBytesHeld(decoder_);
}

void PosixTerminalSession::discardTypeAhead() {
    if (keyboardFd_ >= 0) {
        tcflush(keyboardFd_, TCIFLUSH);
    }
    discardKeyBytes(decoder_);
}

}  // namespace

std::unique_ptr<TerminalSession> openTerminalSessionOn(const TerminalSetup& setup) {
    if (setup.keyboardFd < 0 && setup.screenFd < 0) {
        return nullptr;
    }
    auto session = std::make_unique<PosixTerminalSession>(setup);
    if (!session->start()) {
        return nullptr;
    }
    return session;
}

std::unique_ptr<TerminalSession> openTerminalSession(bool keyboard, bool screenOnStandardOutput) {
    TerminalSetup setup;
    setup.keyboardFd = keyboard ? STDIN_FILENO : -1;
    if (screenOnStandardOutput) {
        setup.screenFd = STDOUT_FILENO;
    } else if (keyboard) {
        const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
        setup.screenFd = fd >= 0 ? fd : STDIN_FILENO;
        setup.ownsScreenFd = fd >= 0;
    }
    setup.term = environmentValue("TERM");
    setup.utf8 = localeUsesUtf8(environmentValue("LC_ALL"), environmentValue("LC_CTYPE"),
                                environmentValue("LANG"));
    return openTerminalSessionOn(setup);
}

}  // namespace renumber
