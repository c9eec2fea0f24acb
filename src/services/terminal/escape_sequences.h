#pragma once
// Every escape sequence this program sends to a terminal, in one place. The fixed ones are
// constants; the few that carry numbers are built by the small functions at the end.

#include <string>
#include <string_view>

namespace renumber::escape {

/// Asks for the cursor position; the terminal answers ESC [ row ; column R.
inline constexpr std::string_view queryCursorPosition = "\x1b[6n";

/// Hides the text cursor.
inline constexpr std::string_view hideCursor = "\x1b[?25l";
/// Shows the text cursor.
inline constexpr std::string_view showCursor = "\x1b[?25h";

/// DECSCUSR: blinking underline cursor (overwrite mode).
inline constexpr std::string_view cursorUnderline = "\x1b[3 q";
/// DECSCUSR: blinking block cursor (insert mode; no half-height block exists in this form).
inline constexpr std::string_view cursorBlock = "\x1b[1 q";
/// DECSCUSR: the cursor shape the user has configured.
inline constexpr std::string_view cursorUserShape = "\x1b[0 q";

/// Linux console: underline cursor.
inline constexpr std::string_view linuxCursorUnderline = "\x1b[?2c";
/// Linux console: half-height block cursor.
inline constexpr std::string_view linuxCursorHalfBlock = "\x1b[?4c";
/// Linux console: the default cursor.
inline constexpr std::string_view linuxCursorDefault = "\x1b[?0c";

/// DECSC: saves the cursor position (so that a scroll region reset can keep it).
inline constexpr std::string_view saveCursor = "\x1b" "7";
/// DECRC: returns to the position saved by saveCursor.
inline constexpr std::string_view restoreCursor = "\x1b" "8";
/// DECSTBM without rows: the whole screen scrolls again (moves the cursor home).
inline constexpr std::string_view resetScrollRegion = "\x1b[r";
/// IND: cursor one row down; at the bottom margin the scroll region moves up by one row.
inline constexpr std::string_view indexDown = "\x1b" "D";
/// CR LF: the cursor to column 1 of the next row (the screen scrolls at its bottom).
inline constexpr std::string_view newLine = "\r\n";
/// CR: the cursor to column 1 of its row.
inline constexpr std::string_view carriageReturn = "\r";
/// EL: blanks from the cursor to the end of its row.
inline constexpr std::string_view eraseToEndOfRow = "\x1b[K";

/// ED 2: blanks the whole screen, whatever the scroll region.
inline constexpr std::string_view eraseScreen = "\x1b[2J";

/// The bell.
inline constexpr std::string_view bell = "\a";

/// CUP: cursor to `row`, `column` (1-based).
inline std::string cursorTo(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

/// DECSTBM: rows `top` to `bottom` (1-based, top < bottom) form the scroll region; moves the
/// cursor home.
inline std::string scrollRegion(int top, int bottom) {
    return "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
}

}  // namespace renumber::escape
