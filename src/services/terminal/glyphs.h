#pragma once
// The PC character set (code page 437) as a terminal shows it: the Unicode character of each
// code when the terminal takes UTF-8, a plain ASCII stand-in otherwise.

#include <cstdint>
#include <optional>
#include <string_view>

namespace renumber {

/// The Unicode character shown for PC code `code`; code 0 is shown as a blank.
char32_t glyphCodePoint(std::uint8_t code);

/// The UTF-8 bytes of glyphCodePoint(code): 1 to 3 bytes, valid while the program runs.
std::string_view glyphUtf8(std::uint8_t code);

/// A printable ASCII character (32 to 126) standing in for the glyph of `code`: the code itself
/// for 32 to 126, the plain letter for an accented one, + - | = for box drawing, and so on.
char glyphAscii(std::uint8_t code);

/// The PC code whose glyph is `codePoint` (codes below 128 stand for themselves); nullopt when
/// no PC character looks like it.
std::optional<std::uint8_t> codeOfGlyph(char32_t codePoint);

}  // namespace renumber
