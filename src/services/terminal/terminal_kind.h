#pragma once
// What the environment says about the terminal: how it sets the cursor shape (from TERM) and
// whether it takes UTF-8 (from the locale variables).

#include <string_view>

#include "services/terminal/cursor_shape.h"

namespace renumber {

enum class CursorShapeForm {
    None,          // TERM=dumb or unset: the shape is left alone
    Decscusr,      // ESC [ n SP q, honoured by most terminal emulators and ignored by the rest
    LinuxConsole,  // ESC [ ? n c, the Linux console's own form
};

/// The form of cursor shape sequence for terminal type `term` (the value of TERM, empty when unset).
CursorShapeForm cursorShapeFormFor(std::string_view term);

/// Whether a terminal of type `term` can be asked where its cursor stands (a dumb one cannot).
bool terminalAnswersQueries(std::string_view term);

/// Whether a terminal of type `term` can place its cursor: not when TERM is unset or empty,
/// nor for the few kinds known to have no cursor addressing (dumb, unknown, glass and
/// printing terminals). Such a terminal gets no escape sequence at all.
bool terminalAddressesCursor(std::string_view term);

/// The sequence that gives the cursor `shape` (Underline or HalfBlock) in `form`; empty for
/// CursorShapeForm::None and for CursorShape::Hidden.
std::string_view cursorShapeSequence(CursorShapeForm form, CursorShape shape);

/// The sequence that gives back the user's own cursor shape in `form`; empty for None.
std::string_view userCursorShapeSequence(CursorShapeForm form);

/// Whether the terminal is to get UTF-8, from the locale variables LC_ALL, LC_CTYPE and LANG
/// (each empty when unset): the first one set decides.
bool localeUsesUtf8(std::string_view lcAll, std::string_view lcCtype, std::string_view lang);

}  // namespace renumber
