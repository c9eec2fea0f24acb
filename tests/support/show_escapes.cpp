/*
 * Builds printable text from raw bytes in one pass, byte by byte.
 */
#include "support/show_escapes.h"

#include <cstdio>

namespace renumber::testing {

std::string showEscapes(std::string_view bytes) {
    std::string shown;
    for (const unsigned char byte : bytes) {
        if (byte == 0x1b) {
            shown += "\\e";
        } else if (byte >= 32 && byte < 127 && byte != '\\') {
            shown += static_cast<char>(byte);
        } else {
            // Backslash, x, two hex digits and the closing zero: byte 10 gives \x0A.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

}  // namespace renumber::testing
