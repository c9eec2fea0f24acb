// Bytes of terminal output the real terminal layer sends, per typed character and per printed
// line, measured on a pseudo-terminal. It prints figures; it checks nothing.

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "services/terminal/cursor_shape.h"
#include "services/terminal/terminal_posix.h"

namespace {

using renumber::CursorShape;
using renumber::Terminal;

// Counts what the terminal sends, on a thread of its own so the pty never fills up.
struct OutputCounter {
    explicit OutputCounter(int masterFd) : master(masterFd), reader([this] { run(); }) {}
    ~OutputCounter() {
        stop = true;
        reader.join();
    }

    void run() {
        char buffer[4096];
        while (!stop) {
            pollfd poller{master, POLLIN, 0};
            if (poll(&poller, 1, 20) > 0) {
                const ssize_t count = read(master, buffer, sizeof buffer);
                if (count > 0) {
                    bytes += static_cast<long>(count);
                }
            }
        }
    }

    // The count once the terminal's output has all arrived.
    long settled() {
        long previous = -1;
        while (previous != bytes) {
            previous = bytes;
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        return bytes;
    }

    int master;
    std::atomic<long> bytes{0};
    std::atomic<bool> stop{false};
    std::thread reader;
};

// What the entry line editor does for a character typed at the end of the answer.
void typeAtEnd(Terminal& terminal, int row, int column) {
    terminal.showCursor(row, column, CursorShape::Hidden);
    terminal.writeCells(row, column, "x");
    terminal.showCursor(row, column + 1, CursorShape::Underline);
    terminal.flush();
}

// A character inserted at the start of a 40-character answer: the whole answer moves right.
void insertAtStart(Terminal& terminal, int row, const std::string& answer) {
    terminal.showCursor(row, 1, CursorShape::Hidden);
    terminal.writeCells(row, 1, answer);
    terminal.showCursor(row, 2, CursorShape::HalfBlock);
    terminal.flush();
}

// What printLine does for a line at the bottom of the text area: scroll, then the text.
void printLineAtBottom(Terminal& terminal, const std::string& text) {
    terminal.showCursor(terminal.height() - 1, 1, CursorShape::Hidden);
    terminal.scrollUp(1, terminal.height() - 1);
    terminal.writeCells(terminal.height() - 1, 1, text);
    terminal.flush();
}

void report(const char* what, long bytes, int count, double seconds) {
    std::printf("%-44s %8.1f bytes each  (%d in %.3f s, %.1f us each)\n", what,
                static_cast<double>(bytes) / count, count, seconds, seconds * 1e6 / count);
}

template <typename Step>
void measure(const char* what, OutputCounter& counter, int count, Step step) {
    const long before = counter.settled();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        step(i);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report(what, counter.settled() - before, count, seconds);
}

}  // namespace

int main() {
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        return 1;
    }
    OutputCounter counter(master);
    renumber::UnixTerminalSetup setup;
    setup.keyboardFd = slave;
    setup.screenFd = slave;
    setup.term = "xterm-256color";
    setup.utf8 = true;
    setup.cursorQueryTimeoutMs = 50;
    auto terminal = renumber::openTerminalOn(setup);
    if (!terminal) {
        std::fprintf(stderr, "the pty is no terminal\n");
        return 1;
    }
    terminal->blankRows(1, 25);
    terminal->flush();

    constexpr int characters = 2000;
    measure("typed character at the end of an answer", counter, characters, [&](int i) {
        const int column = 16 + i % 60;
        if (column == 16) {
            terminal->blankRows(10, 10);
        }
        typeAtEnd(*terminal, 10, column);
    });

    std::string answer(40, 'a');
    measure("character inserted before a 40-char answer", counter, characters, [&](int i) {
        answer.insert(0, 1, static_cast<char>('a' + i % 26));
        answer.resize(40);
        insertAtStart(*terminal, 12, answer);
    });

    const std::string line = "10 TIM FUNCTION RN1,C5 and the rest of a model line, 60 ch";
    measure("printed line of 58 characters, with a scroll", counter, characters,
            [&](int) { printLineAtBottom(*terminal, line); });

    measure("row redrawn without a change", counter, characters, [&](int) {
        terminal->writeCells(24, 1, line);
        terminal->flush();
    });

    terminal->restore();
    close(slave);
    return 0;
}
