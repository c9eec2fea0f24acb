#pragma once
// The seam between the console logic and a real screen and keyboard. The logic above keeps
// the screen state (ConsoleScreen) and tells this layer which cells to change; it never
// reads the screen back. One implementation drives a Unix terminal, one lives in memory.

#include <cstdint>
#include <optional>
#include <string_view>

#include "services/terminal/cursor_shape.h"

namespace renumber {

/// The keys the entry line editor tells apart. Enter, Backspace, Tab, Esc and Ctrl+letter
/// arrive as Character with their code (13, 8, 9, 27, 1 to 26).
enum class KeyName : std::uint8_t {
    Character,         // `code` is the byte typed, 0 to 255
    Delete,
    Left,
    Right,
    Home,
    End,
    CtrlLeft,
    CtrlRight,
    CtrlEnd,
    Insert,
    Up,
    Down,
    PageUp,
    PageDown,
    CtrlHome,
    CtrlPageUp,
    CtrlPageDown,
    ShiftTab,
    Function,          // F1 to F12 alone; `code` is 1 to 12
    ModifiedFunction,  // F1 to F12 with Shift, Ctrl or Alt; `code` is 1 to 12
    AltCharacter,      // Alt with a letter, digit, "-" or "="; `code` is that character
    Ignored,           // a key or sequence without a meaning here
};

struct Key {
    KeyName name = KeyName::Character;
    std::uint8_t code = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

/// A cell of the screen, 1-based.
struct CellPosition {
    int row = 1;
    int column = 1;
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

class Terminal {
public:
    virtual ~Terminal() = default;

    /// Columns and rows found at start (80 x 25 when unknown), each 1 to 255.
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// Where the terminal's cursor stood at start.
    virtual CellPosition cursorAtStart() const = 0;

    /// Shows `codes` (each byte a PC character code, 0 to 255, shown as its glyph) in the
    /// cells of `row` from `column` on; the caller never passes column width().
    virtual void writeCells(int row, int column, std::string_view codes) = 0;
    /// Rows top to bottom move up by one; `bottom` becomes blank; other rows stay.
    virtual void scrollUp(int top, int bottom) = 0;
    /// Rows first to last become blank.
    virtual void blankRows(int first, int last) = 0;
    /// The cursor at (row, column) in `shape`; CursorShape::Hidden hides it.
    virtual void showCursor(int row, int column, CursorShape shape) = 0;
    virtual void bell() = 0;
    /// Sends what the calls above have collected, in one write.
    virtual void flush() = 0;

    /// Waits for the next key; nullopt when the keyboard can deliver no more.
    virtual std::optional<Key> readKey() = 0;
    virtual bool keyWaiting() = 0;
    virtual void discardTypeAhead() = 0;

    /// Puts the terminal back as it was found at start. Safe to call more than once.
    virtual void restore() = 0;
};

}  // namespace renumber
