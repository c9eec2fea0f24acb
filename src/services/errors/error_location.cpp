/*
 * Turns a call site into its printed location: directories are cut off, "name:line" is hashed to
 * 32 bits, and the hash is written in hexadecimal around a colon.
 */
#include "services/errors/error_location.h"

#include <cstdint>

namespace renumber {

namespace {

// FNV-1a: small, stable across compilers and platforms, and spreads near-equal inputs.
std::uint32_t fnv1a(std::string_view bytes, std::uint32_t hash = 2166136261u) {
    for (unsigned char byte : bytes) {
        // Unsigned arithmetic wraps modulo 2^32, which the hash relies on.
        hash = (hash ^ byte) * 16777619u;
    }
    return hash;
}

std::string_view lastPart(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string errorLocationText(std::string_view fileName, unsigned line) {
    const std::string site = std::string(lastPart(fileName)) + ":" + std::to_string(line);
    const std::uint32_t hash = fnv1a(site);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(9, ':');
    for (int i = 0; i < 8; ++i) {
        // The highest four bits come first: i = 0 shifts by 28, i = 7 by 0. Digits from i = 4 on
        // move one place right, so index 4 keeps its colon.
        const char digit = digits[(hash >> (28 - 4 * i)) & 0xF];
        text[i < 4 ? i : i + 1] = digit;
    }
    return text;
}

std::string errorLocationText(const std::source_location& where) {
    return errorLocationText(where.file_name(), where.line());
}

}  // namespace renumber
