/*
 * Tables of TERM and locale values pin down which escape sequences a terminal may be sent and
 * whether it gets UTF-8. The functions under test take their strings as arguments, so no case
 * touches the process environment or needs a terminal. The form chosen from TERM is what the
 * sequence functions take as input; the two steps are checked separately here.
 */
#include "services/terminal/terminal_kind.h"

#include <gtest/gtest.h>

#include "services/terminal/cursor_shape.h"

namespace renumber {
namespace {

TEST(TerminalKindTest, CursorShapeFormFollowsTerm) {
    // A suffix does not change the kind: linux-16color gets the same console form as linux. Both
    // rows with form None also expect no answer to a cursor query.
    const struct {
        std::string_view term;
        CursorShapeForm form;
        bool answers;
    } cases[] = {
        {"xterm-256color", CursorShapeForm::Decscusr, true},
        {"tmux-256color", CursorShapeForm::Decscusr, true},
        {"screen", CursorShapeForm::Decscusr, true},
        {"rxvt-unicode", CursorShapeForm::Decscusr, true},
        {"linux", CursorShapeForm::LinuxConsole, true},
        {"linux-16color", CursorShapeForm::LinuxConsole, true},
        {"dumb", CursorShapeForm::None, false},
        {"", CursorShapeForm::None, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cursorShapeFormFor(c.term), c.form) << c.term;
        EXPECT_EQ(terminalAnswersQueries(c.term), c.answers) << c.term;
    }
}

TEST(TerminalKindTest, ShapeSequences) {
    EXPECT_EQ(cursorShapeSequence(CursorShapeForm::Decscusr, CursorShape::Underline), "\x1b[3 q");
    // This form has no half-height cursor, so HalfBlock goes out as the full block.
    EXPECT_EQ(cursorShapeSequence(CursorShapeForm::Decscusr, CursorShape::HalfBlock), "\x1b[1 q");
    EXPECT_EQ(cursorShapeSequence(CursorShapeForm::LinuxConsole, CursorShape::Underline), "\x1b[?2c");
    EXPECT_EQ(cursorShapeSequence(CursorShapeForm::LinuxConsole, CursorShape::HalfBlock), "\x1b[?4c");
    EXPECT_EQ(cursorShapeSequence(CursorShapeForm::None, CursorShape::Underline), "");
    // Hidden gives nothing even in a form that has sequences, because hiding is not a shape.
    EXPECT_EQ(cursorShapeSequence(CursorShapeForm::Decscusr, CursorShape::Hidden), "");
    EXPECT_EQ(userCursorShapeSequence(CursorShapeForm::Decscusr), "\x1b[0 q");
    EXPECT_EQ(userCursorShapeSequence(CursorShapeForm::LinuxConsole), "\x1b[?0c");
    EXPECT_EQ(userCursorShapeSequence(CursorShapeForm::None), "");
}

TEST(TerminalKindTest, LocaleDecidesUtf8) {
    // The first non-empty variable decides even when it names no charset: with de_DE@euro in
    // LC_CTYPE, the UTF-8 in LANG is not consulted.
    const struct {
        std::string_view lcAll, lcCtype, lang;
        bool utf8;
    } cases[] = {
        {"", "", "en_US.UTF-8", true},
        {"", "", "de_DE.utf8", true},
        {"", "", "C.UTF-8", true},
        {"", "", "en_US.UTF-8@euro", true},
        {"", "UTF-8", "", true},
        {"", "", "", false},
        {"", "", "C", false},
        {"", "", "POSIX", false},
        {"", "", "de_DE.ISO-8859-1", false},
        {"C", "", "en_US.UTF-8", false},           // LC_ALL overrides the rest
        {"", "en_US.UTF-8", "C", true},            // LC_CTYPE before LANG
        {"", "de_DE@euro", "en_US.UTF-8", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localeUsesUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8)
            << c.lcAll << " / " << c.lcCtype << " / " << c.lang;
    }
}

}  // namespace
}  // namespace renumber

namespace renumber {
namespace {

TEST(TerminalAddressesCursor, OnlyTheKindsWithoutCursorMotionAreRefused) {
    for (std::string_view term : {"", "dumb", "unknown", "glasstty", "printer", "lpr", "tty33"}) {
        EXPECT_FALSE(terminalAddressesCursor(term)) << term;
    }
    // dumbo must pass although it begins with dumb, so a refused name may not be matched as a mere
    // prefix.
    for (std::string_view term : {"xterm", "xterm-256color", "screen", "tmux-256color", "linux", "vt100", "dumbo",
                                  "rxvt-unicode"}) {
        EXPECT_TRUE(terminalAddressesCursor(term)) << term;
    }
}

}  // namespace
}  // namespace renumber
