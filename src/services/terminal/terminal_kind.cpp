/*
 * Works out from the terminal's type name and the locale settings what a terminal can be sent. The
 * functions keep no state. cursorShapeFormFor() picks a form, which the two sequence functions
 * turn into bytes; an empty result means there is nothing to send.
 */
#include "services/terminal/terminal_kind.h"

#include <cctype>
#include <string>

#include "services/terminal/escape_sequences.h"

namespace renumber {

CursorShapeForm cursorShapeFormFor(std::string_view term) {
    if (term.empty() || term == "dumb") {
        return CursorShapeForm::None;
    }
    // A prefix match, so variants such as linux-16color count too.
    if (term.starts_with("linux")) {
        return CursorShapeForm::LinuxConsole;
    }
    return CursorShapeForm::Decscusr;
}

bool terminalAnswersQueries(std::string_view term) {
    return !term.empty() && term != "dumb";
}

bool terminalAddressesCursor(std::string_view term) {
    // Editors' shell buffers and CI logs say dumb; the rest are the classic entries without
    // cursor motion.
    constexpr std::string_view withoutAddressing[] = {"dumb", "unknown", "glasstty", "printer", "lpr",
                                                      "tty33", "tty35", "tty37"};
    if (term.empty()) {
        return false;
    }
    // Whole names are compared here: a longer name that merely begins with one of these passes.
    for (const std::string_view kind : withoutAddressing) {
        if (term == kind) {
            return false;
        }
    }
    return true;
}

std::string_view cursorShapeSequence(CursorShapeForm form, CursorShape shape) {
    if (shape == CursorShape::Hidden) {
        return {};
    }
    const bool underline = shape == CursorShape::Underline;
    switch (form) {
    case CursorShapeForm::Decscusr:
        return underline ? escape::cursorUnderline : escape::cursorBlock;
    case CursorShapeForm::LinuxConsole:
        return underline ? escape::linuxCursorUnderline : escape::linuxCursorHalfBlock;
    case CursorShapeForm::None:
        break;
    }
    return {};
}

std::string_view userCursorShapeSequence(CursorShapeForm form) {
    switch (form) {
    case CursorShapeForm::Decscusr: return escape::cursorUserShape;
    case CursorShapeForm::LinuxConsole: return escape::linuxCursorDefault;
    case CursorShapeForm::None: break;
    }
    return {};
}

bool localeUsesUtf8(std::string_view lcAll, std::string_view lcCtype, std::string_view lang) {
    // The first setting that is not empty decides alone: with lcAll "C", a lang of "en_US.UTF-8"
    // is not looked at and the answer is false.
    std::string_view name = !lcAll.empty() ? lcAll : !lcCtype.empty() ? lcCtype : lang;
    std::string lower;
    for (char c : name) {
        if (c != '-') {
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    // The charmap follows the dot (en_US.UTF-8, de_DE.utf8, C.UTF-8) or is the whole name.
    const std::size_t dot = lower.find('.');
    // Four characters are compared, so a modifier may follow: "en_US.UTF-8@euro" becomes
    // "en_us.utf8@euro" and matches.
    return lower == "utf8" || (dot != std::string::npos && lower.compare(dot + 1, 4, "utf8") == 0);
}

}  // namespace renumber
