/*
 * Turns one keyboard key or one byte of redirected input into an EntryKey: an action, plus a
 * character code that counts only for Type. Both routes meet in characterKey, which passes codes
 * of 32 and up through as text and looks lower ones up as control characters. The byte route
 * settles 0, 10 and 254 before it gets there, so these three act differently from the same codes
 * at the keyboard. No state is kept between calls, so they need no order.
 */
#include "services/console/entry_keys.h"

namespace renumber {

namespace {

constexpr std::uint8_t typedByteForZero = 254;  // byte 0 of standard input types this
constexpr std::uint8_t onlyRingingByte = 254;   // and this byte of standard input only rings
constexpr std::uint8_t lineFeed = 10;           // ends an answer from standard input, as 13 does

EntryAction actionForControl(std::uint8_t code) {
    switch (code) {
        case 2: return EntryAction::WordLeft;
        case 3: return EntryAction::Break;
        case 5: return EntryAction::DeleteToEnd;
        case 6: return EntryAction::WordRight;
        case 8: return EntryAction::Backspace;
        case 9: return EntryAction::Tab;
        case 10: return EntryAction::Nothing;
        case 11: return EntryAction::Home;
        case 13: return EntryAction::Finish;
        case 14: return EntryAction::End;
        case 18: return EntryAction::SwitchInsert;
        case 20: return EntryAction::SwitchKeyLabels;
        case 21:
        case 27: return EntryAction::Clear;
        case 28: return EntryAction::Right;
        case 29: return EntryAction::Left;
        case 0:  // Ctrl+2
        case 7:
        case 12:
        case 30:
        case 31: return EntryAction::Bell;
        default: return EntryAction::Type;  // 1, 4, 15 to 17, 19, 22 to 26
    }
}

// The code is zeroed for every action but Type, so results with the same action compare equal: 8
// gives {Backspace, 0}, while 1 gives {Type, 1}.
EntryKey characterKey(std::uint8_t code) {
    if (code >= 32) {
        return {EntryAction::Type, code};
    }
    const EntryAction action = actionForControl(code);
    return {action, action == EntryAction::Type ? code : std::uint8_t{0}};
}

}  // namespace

// key.code is read only for Character; for a named key, such as a function key, it is dropped.
EntryKey entryKeyFor(Key key) {
    switch (key.name) {
        case KeyName::Character: return characterKey(key.code);
        case KeyName::Delete: return {EntryAction::Delete};
        case KeyName::Left: return {EntryAction::Left};
        case KeyName::Right: return {EntryAction::Right};
        case KeyName::Home: return {EntryAction::Home};
        case KeyName::End: return {EntryAction::End};
        case KeyName::CtrlLeft: return {EntryAction::WordLeft};
        case KeyName::CtrlRight: return {EntryAction::WordRight};
        case KeyName::CtrlEnd: return {EntryAction::DeleteToEnd};
        case KeyName::Insert: return {EntryAction::SwitchInsert};
        case KeyName::Function: return {EntryAction::FunctionKey};
        case KeyName::Up:
        case KeyName::Down:
        case KeyName::PageUp:
        case KeyName::PageDown:
        case KeyName::CtrlHome:
        case KeyName::CtrlPageUp:
        case KeyName::CtrlPageDown:
        case KeyName::ShiftTab:
        case KeyName::ModifiedFunction:
        case KeyName::AltCharacter: return {EntryAction::Bell};
        case KeyName::Ignored: return {EntryAction::Ignore};
        case KeyName::WindowResized: return {EntryAction::FitToWindow};
    }
    return {EntryAction::Ignore};
}

EntryKey entryKeyForByte(std::uint8_t byte) {
    // Must come before characterKey, which would make 0 ring the bell. The result is built here
    // directly, so the 254 it carries never meets the onlyRingingByte test below.
    if (byte == 0) {
        return {EntryAction::Type, typedByteForZero};
    }
    if (byte == onlyRingingByte) {
        return {EntryAction::Bell};
    }
    if (byte == lineFeed) {
        return {EntryAction::Finish};
    }
    return characterKey(byte);
}

// Judges the action, not the key, so Home and Ctrl+K end insert mode alike. Actions not listed,
// such as Tab and Backspace, leave the mode on.
bool endsInsertMode(EntryAction action) {
    switch (action) {
        case EntryAction::Finish:
        case EntryAction::Left:
        case EntryAction::Right:
        case EntryAction::Home:
        case EntryAction::End:
        case EntryAction::WordLeft:
        case EntryAction::WordRight:
        case EntryAction::DeleteToEnd:
        case EntryAction::Clear:
        case EntryAction::Nothing: return true;
        default: return false;
    }
}

}  // namespace renumber
