#pragma once

namespace renumber {

/// The text cursor: an underline in overwrite mode, a half-height block in insert mode, or
/// hidden while the program prints.
enum class CursorShape { Hidden, Underline, HalfBlock };

}  // namespace renumber
