#include "services/terminal/console_key_events.h"

#include <gtest/gtest.h>

namespace renumber {
namespace {

using namespace console_keys;

struct KeyCase {
    const char* what;
    std::uint16_t virtualKey;
    char16_t character;
    std::uint32_t modifiers;
    Key key;
};

constexpr std::uint32_t ctrl = leftCtrl;
constexpr std::uint32_t numLock = 0x0020;  // ignored, as Caps Lock and the enhanced-key bit are
constexpr std::uint32_t enhanced = 0x0100;

TEST(ConsoleKeyEvents, EveryKeyOfTheEditorMapsFromItsVirtualKeyAndModifiers) {
    const KeyCase cases[] = {
        {"Left", 0x25, 0, enhanced, {KeyName::Left}},
        {"Right", 0x27, 0, numLock, {KeyName::Right}},
        {"Ctrl+Left", 0x25, 0, ctrl, {KeyName::CtrlLeft}},
        {"Ctrl+Right (right Ctrl)", 0x27, 0, rightCtrl, {KeyName::CtrlRight}},
        {"Home", 0x24, 0, 0, {KeyName::Home}},
        {"End", 0x23, 0, 0, {KeyName::End}},
        {"Ctrl+End", 0x23, 0, ctrl, {KeyName::CtrlEnd}},
        {"Ctrl+Home", 0x24, 0, ctrl, {KeyName::CtrlHome}},
        {"Ins", 0x2D, 0, 0, {KeyName::Insert}},
        {"Del", 0x2E, 0, 0, {KeyName::Delete}},
        {"Up", 0x26, 0, 0, {KeyName::Up}},
        {"Down", 0x28, 0, 0, {KeyName::Down}},
        {"PgUp", 0x21, 0, 0, {KeyName::PageUp}},
        {"Ctrl+PgDn", 0x22, 0, ctrl, {KeyName::CtrlPageDown}},
        {"Enter", 0x0D, u'\r', 0, {KeyName::Character, 13}},
        {"Ctrl+Enter", 0x0D, u'\n', ctrl, {KeyName::Character, 10}},
        {"Backspace", 0x08, u'\b', 0, {KeyName::Character, 8}},
        {"Tab", 0x09, u'\t', 0, {KeyName::Character, 9}},
        {"Shift+Tab", 0x09, u'\t', shift, {KeyName::ShiftTab}},
        {"Esc", 0x1B, 0x1B, 0, {KeyName::Character, 27}},
        {"Ctrl+C as a key", 'C', 3, ctrl, {KeyName::Character, 3}},
        {"Ctrl+Break", 0x03, 3, ctrl, {KeyName::Character, 3}},
        {"Ctrl+T", 'T', 20, ctrl, {KeyName::Character, 20}},
        {"Ctrl+R", 'R', 18, ctrl, {KeyName::Character, 18}},
        {"Ctrl+]", 0xDD, 29, ctrl, {KeyName::Character, 29}},
        {"Ctrl+letter without its character", 'K', 0, ctrl, {KeyName::Character, 11}},
        {"Ctrl+2", '2', 0, ctrl, {KeyName::Character, 0}},
        {"F1", 0x70, 0, 0, {KeyName::Function, 1}},
        {"F12", 0x7B, 0, 0, {KeyName::Function, 12}},
        {"Shift+F3", 0x72, 0, shift, {KeyName::ModifiedFunction, 3}},
        {"Alt+F4", 0x73, 0, leftAlt, {KeyName::ModifiedFunction, 4}},
        {"Alt+x", 'X', u'x', leftAlt, {KeyName::AltCharacter, 'x'}},
        {"Alt+7", '7', u'7', leftAlt, {KeyName::AltCharacter, '7'}},
        {"Alt+-", 0xBD, u'-', leftAlt, {KeyName::AltCharacter, '-'}},
        {"Alt+=", 0xBB, u'=', rightAlt, {KeyName::AltCharacter, '='}},
        {"Alt+, has no PC meaning", 0xBC, u',', leftAlt, {KeyName::Ignored}},
        {"a", 'A', u'a', 0, {KeyName::Character, 'a'}},
        {"Shift+a", 'A', u'A', shift, {KeyName::Character, 'A'}},
        {"AltGr+q gives @", 'Q', u'@', rightAlt | leftCtrl, {KeyName::Character, '@'}},
        {"e acute, code 130", 0xDE, u'\u00E9', 0, {KeyName::Character, 130}},
        {"a box corner, code 201", 0, u'\u2554', 0, {KeyName::Character, 201}},
        {"a character the PC set lacks", 0, u'\u20AC', 0, {KeyName::Ignored}},
        {"F13", 0x7C, 0, 0, {KeyName::Ignored}},
        {"Pause", 0x13, 0, 0, {KeyName::Ignored}},
    };
    for (const auto& c : cases) {
        const auto key = keyOfConsoleEvent(ConsoleKeyEvent{true, c.virtualKey, c.character, c.modifiers});
        ASSERT_TRUE(key.has_value()) << c.what;
        EXPECT_EQ(*key, c.key) << c.what;
    }
}

TEST(ConsoleKeyEvents, ReleasesModifierKeysAndDeadKeysAreNoKeystroke) {
    EXPECT_FALSE(keyOfConsoleEvent(ConsoleKeyEvent{false, 'A', u'a', 0}));
    for (std::uint16_t modifier : {0x10, 0x11, 0x12, 0x14, 0x90, 0xA0, 0xA3, 0x5B}) {
        EXPECT_FALSE(keyOfConsoleEvent(ConsoleKeyEvent{true, modifier, 0, ctrl})) << modifier;
    }
    EXPECT_FALSE(keyOfConsoleEvent(ConsoleKeyEvent{true, 0xDE, 0, 0}));  // a dead accent
}

}  // namespace
}  // namespace renumber
