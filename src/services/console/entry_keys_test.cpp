// The key table: keys of the keyboard and bytes of a redirected standard input.

#include <gtest/gtest.h>

#include "services/console/entry_keys.h"

namespace renumber {
namespace {

// Compares whole EntryKey values, so a control byte that kept its code would fail too: 8 must give
// {Backspace, 0}, not {Backspace, 8}.
TEST(EntryKeys, BytesOfStandardInput) {
    struct Case {
        unsigned byte;
        EntryKey expected;
    };
    // 13 and 10 both finish, because a redirected answer may end with either. 0 and 254 are a
    // pair: the first types character 254, the second only rings, so 254 can be typed from a
    // stream by way of 0 alone.
    const Case cases[] = {
        {13, {EntryAction::Finish}},     {10, {EntryAction::Finish}},      {8, {EntryAction::Backspace}},
        {9, {EntryAction::Tab}},         {27, {EntryAction::Clear}},       {21, {EntryAction::Clear}},
        {3, {EntryAction::Break}},       {29, {EntryAction::Left}},        {28, {EntryAction::Right}},
        {11, {EntryAction::Home}},       {14, {EntryAction::End}},         {2, {EntryAction::WordLeft}},
        {6, {EntryAction::WordRight}},   {5, {EntryAction::DeleteToEnd}},  {18, {EntryAction::SwitchInsert}},
        {20, {EntryAction::SwitchKeyLabels}},
        {7, {EntryAction::Bell}},        {12, {EntryAction::Bell}},        {30, {EntryAction::Bell}},
        {31, {EntryAction::Bell}},       {254, {EntryAction::Bell}},
        {0, {EntryAction::Type, 254}},   {127, {EntryAction::Type, 127}},  {255, {EntryAction::Type, 255}},
        {32, {EntryAction::Type, 32}},   {1, {EntryAction::Type, 1}},      {4, {EntryAction::Type, 4}},
        {15, {EntryAction::Type, 15}},   {17, {EntryAction::Type, 17}},    {19, {EntryAction::Type, 19}},
        {22, {EntryAction::Type, 22}},   {26, {EntryAction::Type, 26}},
    };
    for (const Case& c : cases) {
        // Names the byte in a failure message, since every case fails at the same line.
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(entryKeyForByte(static_cast<std::uint8_t>(c.byte)), c.expected);
    }
}

// Guards the claim that the two routes share one table. A special case added to only one of them
// breaks this test unless its code joins the exceptions.
TEST(EntryKeys, KeyboardDiffersFromTheStreamOnlyAtZeroTenAnd254) {
    // The counter is wider than a byte on purpose: a std::uint8_t would wrap from 255 to 0 and the
    // loop would never end. 0 is left out here and checked on its own below.
    for (unsigned code = 1; code < 256; ++code) {
        if (code == 10 || code == 254) {
            continue;
        }
        SCOPED_TRACE(code);
        EXPECT_EQ(entryKeyFor(Key{KeyName::Character, static_cast<std::uint8_t>(code)}),
                  entryKeyForByte(static_cast<std::uint8_t>(code)));
    }
    // The keyboard has no special case for 254, so it is ordinary text of 32 or more.
    EXPECT_EQ(entryKeyFor(Key{KeyName::Character, 254}), (EntryKey{EntryAction::Type, 254}));
    EXPECT_EQ(entryKeyFor(Key{KeyName::Character, 0}).action, EntryAction::Bell);  // Ctrl+2
    // Ctrl+J at the keyboard does nothing; a script's 10 ends the answer.
    EXPECT_EQ(entryKeyFor(Key{KeyName::Character, 10}).action, EntryAction::Nothing);
}

// Only the action is compared, as named keys carry no character into the result.
TEST(EntryKeys, NamedKeys) {
    struct Case {
        KeyName name;
        EntryAction action;
    };
    const Case cases[] = {
        {KeyName::Delete, EntryAction::Delete},          {KeyName::Left, EntryAction::Left},
        {KeyName::Right, EntryAction::Right},            {KeyName::Home, EntryAction::Home},
        {KeyName::End, EntryAction::End},                {KeyName::CtrlLeft, EntryAction::WordLeft},
        {KeyName::CtrlRight, EntryAction::WordRight},    {KeyName::CtrlEnd, EntryAction::DeleteToEnd},
        {KeyName::Insert, EntryAction::SwitchInsert},    {KeyName::Function, EntryAction::FunctionKey},
        {KeyName::Ignored, EntryAction::Ignore},
        {KeyName::Up, EntryAction::Bell},                {KeyName::Down, EntryAction::Bell},
        {KeyName::PageUp, EntryAction::Bell},            {KeyName::PageDown, EntryAction::Bell},
        {KeyName::CtrlHome, EntryAction::Bell},          {KeyName::CtrlPageUp, EntryAction::Bell},
        {KeyName::CtrlPageDown, EntryAction::Bell},      {KeyName::ShiftTab, EntryAction::Bell},
        {KeyName::ModifiedFunction, EntryAction::Bell},  {KeyName::AltCharacter, EntryAction::Bell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.name));
        // Each named key is given code 5, which as a Character would mean DeleteToEnd. A name
        // wrongly sent on to characterKey would therefore show up as that action, except for
        // CtrlEnd, which expects it anyway.
        EXPECT_EQ(entryKeyFor(Key{c.name, 5}).action, c.action);
    }
}

// Moving, clearing and finishing end insert mode, while typing and deleting single characters keep
// it, so a correction made with Backspace does not stop an insertion.
TEST(EntryKeys, WhichKeysEndInsertMode) {
    for (const EntryAction off : {EntryAction::Finish, EntryAction::Left, EntryAction::Right, EntryAction::Home,
                                  EntryAction::End, EntryAction::WordLeft, EntryAction::WordRight,
                                  EntryAction::DeleteToEnd, EntryAction::Clear, EntryAction::Nothing}) {
        EXPECT_TRUE(endsInsertMode(off)) << static_cast<int>(off);
    }
    for (const EntryAction kept : {EntryAction::Type, EntryAction::Backspace, EntryAction::Delete, EntryAction::Tab,
                                   EntryAction::SwitchKeyLabels, EntryAction::FunctionKey, EntryAction::Bell,
                                   EntryAction::Ignore}) {
        EXPECT_FALSE(endsInsertMode(kept)) << static_cast<int>(kept);
    }
}

}  // namespace
}  // namespace renumber
