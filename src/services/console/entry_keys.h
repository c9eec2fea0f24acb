#pragma once
// The key table of the entry line editor: what each key, or each byte of a redirected
// standard input, does to the answer.

#include <cstdint>

#include "services/terminal/keyboard.h"

namespace renumber {

enum class EntryAction : std::uint8_t {
    Type,             // `code` joins the typed group
    Finish,           // Enter
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    WordLeft,
    WordRight,
    DeleteToEnd,
    Clear,            // Esc
    Tab,
    SwitchInsert,
    SwitchKeyLabels,
    Nothing,          // Ctrl+J: no action, but insert mode goes off
    FunctionKey,      // F1 to F12: no text is assigned to them
    Break,
    Bell,
    Ignore,           // no action, not even the typed group is put in
    FitToWindow,      // no key: the window's size changed, the screen follows it
};

struct EntryKey {
    EntryAction action = EntryAction::Ignore;
    std::uint8_t code = 0;  // the character, for Type
    friend bool operator==(const EntryKey&, const EntryKey&) = default;
};

/// A key from the keyboard.
EntryKey entryKeyFor(Key key);
/// A byte of standard input, standing for the key with that code.
EntryKey entryKeyForByte(std::uint8_t byte);
/// The keys that switch insert mode off before their action.
bool endsInsertMode(EntryAction action);

}  // namespace renumber
