#pragma once
// Names between this program's bytes and the 16-bit units of Windows' wide calls. The bytes are
// UTF-8, extended as WTF-8 does so that a lone surrogate (which Windows allows in a name) comes
// through too: every sequence of units comes back from its bytes unchanged.

#include <string>
#include <string_view>

namespace renumber {

/// The units of `units` as WTF-8 bytes.
std::string narrowText(std::u16string_view units);

/// The units of the WTF-8 `bytes`; a byte that begins no sequence becomes U+FFFD.
std::u16string wideText(std::string_view bytes);

}  // namespace renumber
