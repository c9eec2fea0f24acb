#pragma once
// The keys of the keyboard, as the entry line editor tells them apart, and the seam through
// which the console reads them: a terminal session, or a script of keys in a test.

#include <cstdint>
#include <optional>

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
    WindowResized,     // no key: the window's size changed while a key was awaited
};

struct Key {
    KeyName name = KeyName::Character;
    std::uint8_t code = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

class Keyboard {
public:
    virtual ~Keyboard() = default;

    /// Waits for the next key; nullopt when the keyboard can deliver no more. A change of the
    /// window's size ends the wait with WindowResized.
    virtual std::optional<Key> readKey() = 0;
    /// A key can be read without waiting.
    virtual bool keyWaiting() = 0;
    /// Drops the keys typed ahead.
    virtual void discardTypeAhead() = 0;
};

}  // namespace renumber
