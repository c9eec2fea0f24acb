// The Windows console through its cell functions and its input records: no escape sequence is
// sent (a console need not take them) and no text mode stands between the program and a cell.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "services/errors/signal_event_windows.h"
#include "services/errors/signals.h"
#include "services/terminal/console_key_events.h"
#include "services/terminal/console_window.h"

namespace renumber {

namespace {

constexpr WORD normalColours = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;  // light grey on black
constexpr DWORD underlineSize = 12;  // per cent of the cell: a low underline
constexpr DWORD halfBlockSize = 50;

// What the console was found with, also for the restore after a crash, which may only read it.
struct SavedConsole {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    bool inputModeSaved = false;
    DWORD inputMode = 0;
    bool outputModeSaved = false;
    DWORD outputMode = 0;
    bool cursorSaved = false;
    CONSOLE_CURSOR_INFO cursor{};
    UINT inputCodePage = 0;
    UINT outputCodePage = 0;
};

SavedConsole saved;
std::atomic<bool> restoreDue{false};

void restoreSavedState() noexcept {
    if (!restoreDue.exchange(false)) return;
    setBreakIsKey(false);
    if (saved.cursorSaved) ::SetConsoleCursorInfo(saved.output, &saved.cursor);
    if (saved.inputModeSaved) ::SetConsoleMode(saved.input, saved.inputMode);
    if (saved.outputModeSaved) ::SetConsoleMode(saved.output, saved.outputMode);
    if (saved.inputCodePage != 0 && ::GetConsoleCP() != saved.inputCodePage) ::SetConsoleCP(saved.inputCodePage);
    if (saved.outputCodePage != 0 && ::GetConsoleOutputCP() != saved.outputCodePage) {
        ::SetConsoleOutputCP(saved.outputCodePage);
    }
}

class WindowsConsoleCells final : public ConsoleCells {
public:
    explicit WindowsConsoleCells(HANDLE output) : output_(output) { followWindow(); }

    ScreenSize windowSize() override {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!::GetConsoleScreenBufferInfo(output_, &info)) return size_;
        return ScreenSize{info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
    }

    CellPosition cursor() override {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!::GetConsoleScreenBufferInfo(output_, &info)) return CellPosition{size_.height, 1};
        return CellPosition{info.dwCursorPosition.Y - origin_.Y + 1, info.dwCursorPosition.X - origin_.X + 1};
    }

    void followWindow() override {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!::GetConsoleScreenBufferInfo(output_, &info)) return;
        origin_ = COORD{info.srWindow.Left, info.srWindow.Top};
        size_ = ScreenSize{info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
    }

    void write(int row, int column, std::u16string_view glyphs) override {
        if (glyphs.empty()) return;
        cells_.resize(glyphs.size());
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            cells_[i].Char.UnicodeChar = static_cast<WCHAR>(glyphs[i]);
            cells_[i].Attributes = normalColours;
        }
        SMALL_RECT region = cellRow(row, column, static_cast<int>(glyphs.size()));
        ::WriteConsoleOutputW(output_, cells_.data(), COORD{static_cast<SHORT>(glyphs.size()), 1}, COORD{0, 0}, &region);
    }

    void scrollUp(int top, int bottom, int width) override {
        const SMALL_RECT moved{origin_.X, static_cast<SHORT>(origin_.Y + top), static_cast<SHORT>(origin_.X + width - 1),
                               static_cast<SHORT>(origin_.Y + bottom - 1)};
        const SMALL_RECT kept{origin_.X, static_cast<SHORT>(origin_.Y + top - 1),
                              static_cast<SHORT>(origin_.X + width - 1), static_cast<SHORT>(origin_.Y + bottom - 1)};
        CHAR_INFO fill{};
        fill.Char.UnicodeChar = L' ';
        fill.Attributes = normalColours;
        ::ScrollConsoleScreenBufferW(output_, &moved, &kept, COORD{origin_.X, static_cast<SHORT>(origin_.Y + top - 1)},
                                     &fill);
    }

    void blank(int row, int column, int count) override {
        const COORD start = at(row, column);
        DWORD done = 0;
        ::FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(count), start, &done);
        ::FillConsoleOutputAttribute(output_, normalColours, static_cast<DWORD>(count), start, &done);
    }

    void placeCursor(int row, int column, CursorShape shape) override {
        // The cursor is hidden before it moves, and moved before it is shown.
        if (shape == CursorShape::Hidden) setShape(shape);
        ::SetConsoleCursorPosition(output_, at(row, column));
        if (shape != CursorShape::Hidden) setShape(shape);
    }

    void beep() override {
        DWORD written = 0;
        ::WriteConsoleW(output_, L"\a", 1, &written, nullptr);
    }

    void restore(int row, int column) override {
        if (row > size_.height) {
            // The shell goes on below the last row: the console moves its lines up for it.
            ::SetConsoleCursorPosition(output_, at(size_.height, 1));
            DWORD written = 0;
            ::WriteConsoleW(output_, L"\r\n", 2, &written, nullptr);
        } else {
            ::SetConsoleCursorPosition(output_, at(std::max(row, 1), column));
        }
        restoreSavedState();
    }

private:
    COORD at(int row, int column) const {
        return COORD{static_cast<SHORT>(origin_.X + column - 1), static_cast<SHORT>(origin_.Y + row - 1)};
    }

    SMALL_RECT cellRow(int row, int column, int count) const {
        const COORD start = at(row, column);
        return SMALL_RECT{start.X, start.Y, static_cast<SHORT>(start.X + count - 1), start.Y};
    }

    void setShape(CursorShape shape) {
        if (shapeSet_ && shape == shape_) return;
        CONSOLE_CURSOR_INFO info{};
        info.bVisible = shape != CursorShape::Hidden;
        info.dwSize = shape == CursorShape::HalfBlock ? halfBlockSize : underlineSize;
        ::SetConsoleCursorInfo(output_, &info);
        shape_ = shape;
        shapeSet_ = true;
    }

    HANDLE output_;
    COORD origin_{0, 0};  // the window's top left cell in the screen buffer
    ScreenSize size_;
    std::vector<CHAR_INFO> cells_;
    CursorShape shape_ = CursorShape::Hidden;
    bool shapeSet_ = false;
};

class WindowsConsole final : public ConsoleWindow {
public:
    WindowsConsole(HANDLE input, HANDLE output, bool ownsOutput)
        : input_(input), output_(output), ownsOutput_(ownsOutput), cells_(output) {}

    ~WindowsConsole() override {
        restoreSavedState();
        if (ownsOutput_) ::CloseHandle(output_);
    }

    ConsoleCells& cells() override { return cells_; }

    std::optional<Key> readKey() override {
        if (repeats_ > 0) {
            --repeats_;
            return repeated_;
        }
        if (input_ == nullptr) return std::nullopt;
        for (;;) {
            checkForSignal();
            DWORD waiting = 0;
            if (!::GetNumberOfConsoleInputEvents(input_, &waiting)) return consoleGone();
            if (waiting == 0) {
                // Ctrl+C and Ctrl+Break that came to the control handler are the break key, after
                // the keys typed before them.
                if (takeBreakSignal()) return Key{KeyName::Character, 3};
                // A signal already taken note of, while the ending holds signals, wakes no wait.
                const HANDLE waitFor[] = {input_, signalArrivedEvent()};
                const DWORD handles = waitFor[1] != nullptr && pendingSignal() == 0 ? 2 : 1;
                ::WaitForMultipleObjects(handles, waitFor, FALSE, INFINITE);
                continue;
            }
            INPUT_RECORD record{};
            DWORD count = 0;
            if (!::ReadConsoleInputW(input_, &record, 1, &count)) return consoleGone();
            if (count == 0) continue;
            if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) return Key{KeyName::WindowResized};
            if (record.EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
            const auto key = keyOfConsoleEvent(ConsoleKeyEvent{event.bKeyDown != 0, event.wVirtualKeyCode,
                                                               static_cast<char16_t>(event.uChar.UnicodeChar),
                                                               event.dwControlKeyState});
            if (!key) continue;
            if (event.wRepeatCount > 1) {
                repeats_ = event.wRepeatCount - 1;
                repeated_ = *key;
            }
            return key;
        }
    }

    bool keyWaiting() override {
        if (repeats_ > 0) return true;
        if (input_ == nullptr) return false;
        // A break that came to the control handler waits as a key.
        if (const HANDLE event = signalArrivedEvent();
            event != nullptr && ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0 && pendingSignal() == 0) {
            return true;
        }
        INPUT_RECORD records[64];
        DWORD count = 0;
        if (!::PeekConsoleInputW(input_, records, 64, &count)) return false;
        for (DWORD i = 0; i < count; ++i) {
            if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) return true;
            if (records[i].EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
            if (keyOfConsoleEvent(ConsoleKeyEvent{event.bKeyDown != 0, event.wVirtualKeyCode,
                                                  static_cast<char16_t>(event.uChar.UnicodeChar),
                                                  event.dwControlKeyState})) {
                return true;
            }
        }
        return false;
    }

    void discardTypeAhead() override {
        repeats_ = 0;
        if (input_ == nullptr) return;
        ::FlushConsoleInputBuffer(input_);
        takeBreakSignal();  // a break typed ahead goes with the other keys
    }

private:
    // A console that went away is told to the control handler; it is given a moment to.
    std::optional<Key> consoleGone() {
        if (const HANDLE event = signalArrivedEvent()) ::WaitForSingleObject(event, 2000);
        if (takeBreakSignal()) return Key{KeyName::Character, 3};
        checkForSignal();
        input_ = nullptr;
        return std::nullopt;
    }

    HANDLE input_;
    HANDLE output_;
    bool ownsOutput_;
    WindowsConsoleCells cells_;
    int repeats_ = 0;  // a key held down comes once with the count of its repeats
    Key repeated_;
};

bool consoleMode(HANDLE handle, DWORD& mode) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

}  // namespace

std::unique_ptr<ConsoleWindow> openConsoleWindow(bool keysFromConsole, bool screenOnStandardOutput) {
    HANDLE input = keysFromConsole ? ::GetStdHandle(STD_INPUT_HANDLE) : nullptr;
    HANDLE output = screenOnStandardOutput ? ::GetStdHandle(STD_OUTPUT_HANDLE)
                                           : ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                           nullptr);
    DWORD outputMode = 0;
    if (!consoleMode(output, outputMode)) {
        if (!screenOnStandardOutput && output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
        return nullptr;
    }
    DWORD inputMode = 0;
    if (input != nullptr && !consoleMode(input, inputMode)) input = nullptr;

    saved = SavedConsole{};
    saved.input = input;
    saved.output = output;
    saved.outputModeSaved = true;
    saved.outputMode = outputMode;
    saved.cursorSaved = ::GetConsoleCursorInfo(output, &saved.cursor) != 0;
    saved.inputCodePage = ::GetConsoleCP();
    saved.outputCodePage = ::GetConsoleOutputCP();
    if (input != nullptr) {
        saved.inputModeSaved = true;
        saved.inputMode = inputMode;
        // Keys one at a time, not echoed, Ctrl+C among them, and the window's size changes;
        // the user's choice of selecting with the mouse stays.
        const DWORD quickEdit = inputMode & ENABLE_QUICK_EDIT_MODE;
        ::SetConsoleMode(input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS | quickEdit);
    }
    // The bell and the last line end are the only text written; the cells are written directly.
    ::SetConsoleMode(output, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
    restoreDue = true;
    setEmergencyRestore(restoreSavedState);
    // Typed at the console, Ctrl+C is a key of the editor, wherever the run is when it comes.
    if (input != nullptr) setBreakIsKey(true);
    return std::make_unique<WindowsConsole>(input, output, !screenOnStandardOutput);
}

}  // namespace renumber
