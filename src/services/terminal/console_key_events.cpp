#include "services/terminal/console_key_events.h"

#include "services/terminal/glyphs.h"

namespace renumber {

namespace {

// The virtual keys the editor knows, as Windows numbers them.
namespace vk {
constexpr std::uint16_t cancel = 0x03;  // Ctrl+Break
constexpr std::uint16_t back = 0x08;
constexpr std::uint16_t tab = 0x09;
constexpr std::uint16_t enter = 0x0D;
constexpr std::uint16_t shift = 0x10;
constexpr std::uint16_t control = 0x11;
constexpr std::uint16_t menu = 0x12;  // Alt
constexpr std::uint16_t pause = 0x13;
constexpr std::uint16_t capital = 0x14;
constexpr std::uint16_t escape = 0x1B;
constexpr std::uint16_t prior = 0x21;
constexpr std::uint16_t next = 0x22;
constexpr std::uint16_t end = 0x23;
constexpr std::uint16_t home = 0x24;
constexpr std::uint16_t left = 0x25;
constexpr std::uint16_t up = 0x26;
constexpr std::uint16_t right = 0x27;
constexpr std::uint16_t down = 0x28;
constexpr std::uint16_t snapshot = 0x2C;  // PrtSc
constexpr std::uint16_t insert = 0x2D;
constexpr std::uint16_t del = 0x2E;
constexpr std::uint16_t digit2 = 0x32;
constexpr std::uint16_t leftWindows = 0x5B;
constexpr std::uint16_t rightWindows = 0x5C;
constexpr std::uint16_t apps = 0x5D;
constexpr std::uint16_t f1 = 0x70;
constexpr std::uint16_t f12 = 0x7B;
constexpr std::uint16_t f24 = 0x87;
constexpr std::uint16_t numLock = 0x90;
constexpr std::uint16_t scrollLock = 0x91;
constexpr std::uint16_t leftShift = 0xA0;
constexpr std::uint16_t rightMenu = 0xA5;
constexpr std::uint16_t oemPlus = 0xBB;   // the = key
constexpr std::uint16_t oemMinus = 0xBD;  // the - key
}  // namespace vk

bool isModifierKey(std::uint16_t key) {
    return key == vk::shift || key == vk::control || key == vk::menu || key == vk::capital ||
           key == vk::numLock || key == vk::scrollLock || key == vk::leftWindows || key == vk::rightWindows ||
           key == vk::apps || (key >= vk::leftShift && key <= vk::rightMenu);
}

Key named(KeyName name, std::uint8_t code = 0) {
    return Key{name, code};
}

// Alt with a letter, a digit, "-" or "=", by the key rather than the character it gives.
std::optional<std::uint8_t> altCharacterOf(std::uint16_t key, char16_t character) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        if (character >= u'a' && character <= u'z') return static_cast<std::uint8_t>(character);
        return static_cast<std::uint8_t>(key);
    }
    if (key == vk::oemMinus) return '-';
    if (key == vk::oemPlus) return '=';
    return std::nullopt;
}

}  // namespace

std::optional<Key> keyOfConsoleEvent(const ConsoleKeyEvent& event) {
    if (!event.keyDown || isModifierKey(event.virtualKey)) return std::nullopt;
    const std::uint32_t modifiers = event.modifiers;
    // Right Alt with Ctrl is AltGr, which types the character of the key.
    const bool altGr = (modifiers & console_keys::rightAlt) != 0 && (modifiers & console_keys::leftCtrl) != 0 &&
                       event.character != 0;
    const bool ctrl = !altGr && (modifiers & (console_keys::leftCtrl | console_keys::rightCtrl)) != 0;
    const bool alt = !altGr && (modifiers & (console_keys::leftAlt | console_keys::rightAlt)) != 0;
    const bool shift = (modifiers & console_keys::shift) != 0;
    switch (event.virtualKey) {
    case vk::left: return named(ctrl ? KeyName::CtrlLeft : KeyName::Left);
    case vk::right: return named(ctrl ? KeyName::CtrlRight : KeyName::Right);
    case vk::home: return named(ctrl ? KeyName::CtrlHome : KeyName::Home);
    case vk::end: return named(ctrl ? KeyName::CtrlEnd : KeyName::End);
    case vk::prior: return named(ctrl ? KeyName::CtrlPageUp : KeyName::PageUp);
    case vk::next: return named(ctrl ? KeyName::CtrlPageDown : KeyName::PageDown);
    case vk::up: return named(KeyName::Up);
    case vk::down: return named(KeyName::Down);
    case vk::insert: return named(KeyName::Insert);
    case vk::del: return named(KeyName::Delete);
    case vk::cancel: return named(KeyName::Character, 3);
    case vk::pause: return named(KeyName::Ignored);
    case vk::tab:
        if (shift) return named(KeyName::ShiftTab);
        return named(KeyName::Character, 9);
    case vk::back: return named(KeyName::Character, 8);
    case vk::enter: return named(KeyName::Character, ctrl ? 10 : 13);
    case vk::escape: return named(KeyName::Character, 27);
    case vk::snapshot: return ctrl ? named(KeyName::Character, 0) : named(KeyName::Ignored);
    default: break;
    }
    if (event.virtualKey >= vk::f1 && event.virtualKey <= vk::f12) {
        const auto number = static_cast<std::uint8_t>(event.virtualKey - vk::f1 + 1);
        return named(shift || ctrl || alt ? KeyName::ModifiedFunction : KeyName::Function, number);
    }
    if (event.virtualKey > vk::f12 && event.virtualKey <= vk::f24) return named(KeyName::Ignored);
    if (alt) {
        if (const auto code = altCharacterOf(event.virtualKey, event.character)) {
            return named(KeyName::AltCharacter, *code);
        }
        return named(KeyName::Ignored);
    }
    // Ctrl+2 gives no character: it is the code 0.
    if (ctrl && event.virtualKey == vk::digit2) return named(KeyName::Character, 0);
    if (ctrl && event.character == 0 && event.virtualKey >= 'A' && event.virtualKey <= 'Z') {
        return named(KeyName::Character, static_cast<std::uint8_t>(event.virtualKey - 'A' + 1));
    }
    if (event.character == 0) return std::nullopt;  // a dead key, or one that types nothing
    if (const auto code = codeOfGlyph(event.character)) return named(KeyName::Character, *code);
    return named(KeyName::Ignored);
}

}  // namespace renumber
