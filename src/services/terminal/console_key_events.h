#pragma once
// The keys of a PC console's key events (Windows' ReadConsoleInputW): the virtual key, the
// character and the state of the modifier keys, as the entry line editor tells keys apart.
// No Windows header here, so the mapping is tested on every platform.

#include <cstdint>
#include <optional>

#include "services/terminal/keyboard.h"

namespace renumber {

/// The modifier bits of a key event, as the console reports them.
namespace console_keys {
inline constexpr std::uint32_t rightAlt = 0x0001;
inline constexpr std::uint32_t leftAlt = 0x0002;
inline constexpr std::uint32_t rightCtrl = 0x0004;
inline constexpr std::uint32_t leftCtrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
}  // namespace console_keys

struct ConsoleKeyEvent {
    bool keyDown = true;
    std::uint16_t virtualKey = 0;
    char16_t character = 0;       // the UTF-16 character the key gives, 0 for none
    std::uint32_t modifiers = 0;  // console_keys bits; others (Num Lock, ...) are ignored
};

/// The key of `event`; nullopt for an event that is no keystroke (a release, a modifier key
/// alone, a dead key). Characters come as their PC code (code page 437); one the PC set lacks
/// is Ignored.
std::optional<Key> keyOfConsoleEvent(const ConsoleKeyEvent& event);

}  // namespace renumber
