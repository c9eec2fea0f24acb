#pragma once
// Texts of up to 8 bytes as they lie in a 64-bit integer, so that a place in a line is compared
// with one of them by one load and one mask.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace renumber {

/// The bytes of `text` from `from` on, up to 8 of them, as they lie in memory: the first in
/// the lowest byte.
constexpr std::uint64_t bytesOf(std::string_view text, std::size_t from = 0) {
    std::uint64_t bytes = 0;
    for (std::size_t i = std::min(text.size(), from + 8); i-- > from;) {
        bytes = (bytes << 8) | static_cast<unsigned char>(text[i]);
    }
    return bytes;
}

/// The mask of the first `count` bytes of eight: all of them from 8 on.
constexpr std::uint64_t maskOfBytes(std::size_t count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

/// The 8 bytes at `at`, in the same order.
[[gnu::always_inline]] inline std::uint64_t eightBytesAt(const char* at) {
    std::uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

}  // namespace renumber
