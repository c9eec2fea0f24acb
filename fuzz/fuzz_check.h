#pragma once
// What every fuzz target uses: a broken invariant prints what broke and the bytes involved,
// then aborts, which libFuzzer reports as a finding and keeps the input.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace renumber::fuzz {

/// The bytes with everything outside 32 to 126 as \xNN, so a report shows blanks and controls.
inline std::string visible(std::string_view bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        if (byte >= 32 && byte < 127 && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

/// Aborts with `what` when `holds` is false.
inline void check(bool holds, std::string_view what) {
    if (holds) return;
    std::fprintf(stderr, "broken invariant: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

/// Reads the fuzz input front to back; past its end every read gives 0.
struct InputReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t at = 0;

    unsigned char byte() { return at < size ? data[at++] : 0; }
    std::string_view rest() {
        const std::string_view bytes(reinterpret_cast<const char*>(data) + at, size - at);
        at = size;
        return bytes;
    }
    std::string_view take(std::size_t count) {
        const std::size_t n = count < size - at ? count : size - at;
        const std::string_view bytes(reinterpret_cast<const char*>(data) + at, n);
        at += n;
        return bytes;
    }
};

}  // namespace renumber::fuzz
