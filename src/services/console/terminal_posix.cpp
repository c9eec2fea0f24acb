#include "services/console/terminal_posix.h"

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
#include <cstring>
#include <vector>

#include "services/console/console.h"
#include "services/console/escape_sequences.h"
#include "services/console/glyphs.h"
#include "services/console/key_decoder.h"
#include "services/console/terminal_kind.h"
#include "services/errors/signal_mask_posix.h"
#include "services/errors/signals.h"

namespace renumber {

namespace {

// ---------------------------------------------------------------------------------------------
// The emergency restore: everything a crash handler needs, prepared before each change of the
// terminal's state, so the handler only calls write and tcsetattr.

struct EmergencyRestore {
    char bytes[256];
    std::size_t length = 0;
    int screenFd = -1;
    int keyboardFd = -1;
    termios savedTermios{};
    bool haveTermios = false;
};

EmergencyRestore emergency;

void restoreInEmergency() noexcept {
    if (emergency.screenFd >= 0 && emergency.length > 0) {
        const ssize_t written = write(emergency.screenFd, emergency.bytes, emergency.length);
        static_cast<void>(written);
    }
    if (emergency.haveTermios) {
        tcsetattr(emergency.keyboardFd, TCSANOW, &emergency.savedTermios);
    }
}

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

// Waits up to `timeoutMs` (-1: without limit) for input on `fd`. The signals that end the run
// are blocked except inside ppoll, so one that arrives just before the wait still ends it.
WaitResult waitForInput(int fd, int timeoutMs) {
    const sigset_t terminating = orderlyEndSignalSet();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &terminating, &previous);
    int ready = -1;
    int error = EINTR;
    if (pendingSignal() == 0) {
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

CellPosition clampedPosition(int row, int column, int width, int height) {
    return {std::clamp(row, 1, height), std::clamp(column, 1, width)};
}

constexpr std::int16_t unknownCell = -1;  // the screen's content at start is not known
constexpr std::int16_t blankCell = ' ';

// ---------------------------------------------------------------------------------------------

class UnixTerminal final : public Terminal {
public:
    explicit UnixTerminal(const UnixTerminalSetup& setup)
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

    ~UnixTerminal() override { restore(); }

    UnixTerminal(const UnixTerminal&) = delete;
    UnixTerminal& operator=(const UnixTerminal&) = delete;

    /// Puts the terminal into the state the run needs; false when the keyboard is no terminal.
    bool start();

    int width() const override { return width_; }
    int height() const override { return height_; }
    CellPosition cursorAtStart() const override { return cursorAtStart_; }

    void writeCells(int row, int column, std::string_view codes) override;
    void scrollUp(int top, int bottom) override;
    void blankRows(int first, int last) override;
    void showCursor(int row, int column, CursorShape shape) override;
    void bell() override { out_ += escape::bell; }
    void flush() override;

    std::optional<Key> readKey() override;
    bool keyWaiting() override;
    void discardTypeAhead() override;

    void restore() override;

private:
    void readScreenSize();
    bool enterRawMode();
    std::optional<CellPosition> askCursorPosition();
    void registerUndo(std::string_view undo);
    void prepareEmergencyRestore();

    void placeCursor(int row, int column);
    void appendGlyph(std::uint8_t code);
    void moveShadowUp(int top, int bottom);
    void scrollInRegion(int top, int bottom);
    void applyWantedCursor();
    bool moveToFreshRow();
    void send(bool mayEndBySignal);

    void readAvailable();
    std::int16_t& cell(int row, int column) { return shadow_[(row - 1) * width_ + (column - 1)]; }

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

    std::string out_;                              // collected until flush
    std::vector<std::int16_t> shadow_;             // the codes the terminal shows, row by row
    std::optional<CellPosition> terminalCursor_;   // where the terminal's cursor is, if known
    bool terminalCursorVisible_ = true;            // a terminal starts with its cursor shown
    std::optional<CursorShape> shapeSent_;         // nullopt: the user's own shape
    bool cursorWanted_ = false;
    CellPosition cursorWantedAt_;
    CursorShape shapeWanted_ = CursorShape::Underline;
    int regionTop_ = 0;                            // the scroll region set, 0 for none
    int regionBottom_ = 0;
    CellPosition lastOutput_;                      // where output ended; the shell goes on below

    termios savedTermios_{};
    bool rawMode_ = false;
    std::vector<std::string> undo_;                // escape sequences, in the order of the changes
    bool restored_ = false;
};

// ---------------------------------------------------------------------------------------------
// Start and restore. Each change is registered with its undo before it is sent.

bool UnixTerminal::start() {
    readScreenSize();
    shadow_.assign(static_cast<std::size_t>(width_) * height_, unknownCell);
    cursorAtStart_ = {height_, 1};
    if (keyboardFd_ >= 0 && !enterRawMode()) {
        return false;
    }
    if (const auto reply = askCursorPosition()) {
        cursorAtStart_ = clampedPosition(reply->row, reply->column, width_, height_);
    }
    lastOutput_ = cursorAtStart_;
    if (screenFd_ < 0) {
        return true;
    }
    registerUndo(escape::showCursor);
    out_ += escape::hideCursor;
    terminalCursorVisible_ = false;
    if (height_ >= 3) {  // a region needs two rows; the bottom row stays outside it
        // Resetting the region sends the cursor home; saving it around the reset keeps the
        // cursor where the run left it.
        registerUndo(std::string(escape::saveCursor) + std::string(escape::resetScrollRegion) +
                     std::string(escape::restoreCursor));
        out_ += escape::scrollRegion(1, height_ - 1);
        regionTop_ = 1;
        regionBottom_ = height_ - 1;
        terminalCursor_.reset();
    }
    send(true);
    return true;
}

void UnixTerminal::readScreenSize() {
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
bool UnixTerminal::enterRawMode() {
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
    rawMode_ = true;
    prepareEmergencyRestore();
    tcsetattr(keyboardFd_, TCSANOW, &raw);
    return true;
}

// Keys typed before the answer are kept: they stay in the decoder for readKey. A reply that
// comes after the time-out is still taken as a reply when it comes, so it is never typed.
std::optional<CellPosition> UnixTerminal::askCursorPosition() {
    if (keyboardFd_ < 0 || screenFd_ < 0 || !answersQueries_) {
        return std::nullopt;
    }
    awaitCursorReply(decoder_);
    out_ += escape::queryCursorPosition;
    send(true);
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

void UnixTerminal::registerUndo(std::string_view undo) {
    undo_.emplace_back(undo);
    prepareEmergencyRestore();
}

void UnixTerminal::prepareEmergencyRestore() {
    std::string bytes;
    for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) {
        bytes += *step;
    }
    bytes += escape::newLine;  // the shell's prompt on a row of its own
    emergency.length = 0;
    std::memcpy(emergency.bytes, bytes.data(), std::min(bytes.size(), sizeof emergency.bytes));
    emergency.screenFd = screenFd_;
    emergency.keyboardFd = keyboardFd_;
    emergency.savedTermios = savedTermios_;
    emergency.haveTermios = rawMode_;
    emergency.length = std::min(bytes.size(), sizeof emergency.bytes);
    setEmergencyRestore(restoreInEmergency);
}

void UnixTerminal::restore() {
    if (restored_) {
        return;
    }
    restored_ = true;
    if (screenFd_ >= 0 && !undo_.empty()) {
        const bool scrollAfterwards = moveToFreshRow();
        for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) {
            out_ += *step;
        }
        if (scrollAfterwards) {
            out_ += escape::indexDown;  // the whole screen scrolls once the region is gone
        }
        send(false);
    }
    if (rawMode_) {
        tcsetattr(keyboardFd_, TCSANOW, &savedTermios_);
    }
    setEmergencyRestore(nullptr);
    emergency = EmergencyRestore{};
    if (ownsScreenFd_) {
        close(screenFd_);
    }
}

// The shell goes on at the start of the row after the last output; true when that row is
// below the screen, so the screen has to scroll.
bool UnixTerminal::moveToFreshRow() {
    const int row = lastOutput_.column > 1 ? lastOutput_.row + 1 : lastOutput_.row;
    placeCursor(std::min(row, height_), 1);
    return row > height_;
}

// ---------------------------------------------------------------------------------------------
// Screen output: collected in out_, compared with the shadow, sent by flush.

void UnixTerminal::placeCursor(int row, int column) {
    const CellPosition target{row, column};
    if (terminalCursor_ == target) {
        return;
    }
    if (terminalCursor_ && terminalCursor_->row == row && column == 1) {
        out_ += escape::carriageReturn;
    } else {
        out_ += escape::cursorTo(row, column);
    }
    terminalCursor_ = target;
}

void UnixTerminal::appendGlyph(std::uint8_t code) {
    if (utf8_) {
        out_ += glyphUtf8(code);
    } else {
        out_ += glyphAscii(code);
    }
}

void UnixTerminal::writeCells(int row, int column, std::string_view codes) {
    if (row < 1 || row > height_ || column < 1 || column > width_) {
        return;
    }
    const int count = std::min<int>(static_cast<int>(codes.size()), width_ - column + 1);
    lastOutput_ = {row, column + count};
    auto codeAt = [&](int i) -> std::int16_t {
        const auto code = static_cast<std::uint8_t>(codes[i]);
        return code == 0 ? blankCell : code;  // code 0 shows as a blank
    };
    int first = 0;
    while (first < count && cell(row, column + first) == codeAt(first)) {
        ++first;
    }
    if (first == count) {
        return;
    }
    int last = count - 1;
    while (cell(row, column + last) == codeAt(last)) {
        --last;
    }
    placeCursor(row, column + first);
    for (int i = first; i <= last; ++i) {
        cell(row, column + i) = codeAt(i);
        appendGlyph(static_cast<std::uint8_t>(codeAt(i)));
    }
    // After the last column the terminal waits to wrap; where it stands then differs.
    const int next = column + last + 1;
    terminalCursor_ = next <= width_ ? std::optional<CellPosition>({row, next}) : std::nullopt;
}

void UnixTerminal::blankRows(int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, height_);
    for (int row = first; row <= last; ++row) {
        int column = 1;
        while (column <= width_ && cell(row, column) == blankCell) {
            ++column;
        }
        if (column > width_) {
            continue;
        }
        placeCursor(row, column);
        out_ += escape::eraseToEndOfRow;
        std::fill(&cell(row, column), &cell(row, width_) + 1, blankCell);
    }
}

void UnixTerminal::moveShadowUp(int top, int bottom) {
    auto rowStart = [&](int row) { return shadow_.begin() + (row - 1) * width_; };
    std::copy(rowStart(top + 1), rowStart(bottom + 1), rowStart(top));
    std::fill(rowStart(bottom), rowStart(bottom + 1), blankCell);
    if (lastOutput_.row > top && lastOutput_.row <= bottom) {
        --lastOutput_.row;
    }
}

// IND at the bottom margin scrolls just the region; a region other than the one set is set
// for the one scroll.
void UnixTerminal::scrollInRegion(int top, int bottom) {
    const bool regionSet = top == regionTop_ && bottom == regionBottom_;
    const bool wholeScreen = regionTop_ == 0 && top == 1 && bottom == height_;
    if (!regionSet && !wholeScreen) {
        out_ += escape::scrollRegion(top, bottom);
        terminalCursor_.reset();
    }
    if (!terminalCursor_ || terminalCursor_->row != bottom) {
        placeCursor(bottom, 1);  // IND scrolls from any column of the bottom row
    }
    out_ += escape::indexDown;
    if (!regionSet && !wholeScreen) {
        out_ += regionTop_ > 0 ? escape::scrollRegion(regionTop_, regionBottom_)
                               : std::string(escape::resetScrollRegion);
        terminalCursor_.reset();
    }
}

void UnixTerminal::scrollUp(int top, int bottom) {
    top = std::max(top, 1);
    bottom = std::min(bottom, height_);
    if (top >= bottom) {
        blankRows(top, bottom);
        return;
    }
    scrollInRegion(top, bottom);
    moveShadowUp(top, bottom);
}

void UnixTerminal::showCursor(int row, int column, CursorShape shape) {
    const CellPosition position = clampedPosition(row, column, width_, height_);
    lastOutput_ = position;
    cursorWanted_ = shape != CursorShape::Hidden;
    if (cursorWanted_) {
        cursorWantedAt_ = position;
        shapeWanted_ = shape;
    }
}

// The cursor's shape and visibility are settled once per flush, so a character typed at the
// end of an answer costs its glyph alone.
void UnixTerminal::applyWantedCursor() {
    if (!cursorWanted_) {
        if (terminalCursorVisible_) {
            out_.insert(0, escape::hideCursor);
            terminalCursorVisible_ = false;
        }
        return;
    }
    placeCursor(cursorWantedAt_.row, cursorWantedAt_.column);
    const std::string_view shape = cursorShapeSequence(shapeForm_, shapeWanted_);
    if (!shape.empty() && shapeSent_ != shapeWanted_) {
        if (!shapeSent_) {
            registerUndo(userCursorShapeSequence(shapeForm_));
        }
        out_ += shape;
        shapeSent_ = shapeWanted_;
    }
    if (!terminalCursorVisible_) {
        out_ += escape::showCursor;
        terminalCursorVisible_ = true;
    }
}

void UnixTerminal::flush() {
    if (screenFd_ < 0 || restored_) {
        out_.clear();
        return;
    }
    applyWantedCursor();
    send(true);
}

// One write for all that was collected. A failed write loses the output: there is nobody to
// tell when the screen itself is gone.
void UnixTerminal::send(bool mayEndBySignal) {
    std::size_t sent = 0;
    while (sent < out_.size()) {
        const ssize_t written = write(screenFd_, out_.data() + sent, out_.size() - sent);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            if (mayEndBySignal && pendingSignal() != 0) {
                out_.erase(0, sent);
                checkForSignal();
            }
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd poller{screenFd_, POLLOUT, 0};
            if (poll(&poller, 1, 1000) > 0) {
                continue;
            }
        }
        break;
    }
    out_.clear();
}

// ---------------------------------------------------------------------------------------------
// The keyboard.

void UnixTerminal::readAvailable() {
    char bytes[256];
    const ssize_t count = read(keyboardFd_, bytes, sizeof bytes);
    if (count > 0) {
        feedKeyBytes(decoder_, std::string_view(bytes, static_cast<std::size_t>(count)), millisecondsNow());
    } else if (count == 0) {
        endOfInput_ = true;
    } else if (errno == EINTR) {
        checkForSignal();
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        endOfInput_ = true;  // a hung-up terminal delivers no more keys
    }
}

std::optional<Key> UnixTerminal::readKey() {
    flush();
    if (keyboardFd_ < 0) {
        return std::nullopt;
    }
    for (;;) {
        if (auto key = takeKey(decoder_, millisecondsNow())) {
            return key;
        }
        if (endOfInput_) {
            finishKeyBytes(decoder_);
            return takeKey(decoder_, millisecondsNow());
        }
        const auto wait = millisecondsUntilKey(decoder_, millisecondsNow());
        const WaitResult result = waitForInput(keyboardFd_, wait ? static_cast<int>(*wait) : -1);
        if (result == WaitResult::Ready) {
            readAvailable();
        } else if (result == WaitResult::Failed) {
            endOfInput_ = true;
        }
    }
}

bool UnixTerminal::keyWaiting() {
    if (keyboardFd_ < 0) {
        return false;
    }
    if (!keyBytesHeld(decoder_) && !endOfInput_ && waitForInput(keyboardFd_, 0) == WaitResult::Ready) {
        readAvailable();
    }
    return keyBytesHeld(decoder_);
}

void UnixTerminal::discardTypeAhead() {
    if (keyboardFd_ >= 0) {
        tcflush(keyboardFd_, TCIFLUSH);
    }
    discardKeyBytes(decoder_);
}

}  // namespace

std::unique_ptr<Terminal> openTerminalOn(const UnixTerminalSetup& setup) {
    if (setup.keyboardFd < 0 && setup.screenFd < 0) {
        return nullptr;
    }
    auto terminal = std::make_unique<UnixTerminal>(setup);
    if (!terminal->start()) {
        return nullptr;
    }
    return terminal;
}

std::unique_ptr<Terminal> openUnixTerminal(bool keyboard, bool screenOnStandardOutput) {
    UnixTerminalSetup setup;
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
    return openTerminalOn(setup);
}

}  // namespace renumber
