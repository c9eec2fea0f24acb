#pragma once
// What every fuzz target uses: a broken invariant prints what broke and the bytes involved,
// then aborts, which libFuzzer reports as a finding and keeps the input.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

#include "services/text/number.h"
#include "support/show_escapes.h"

namespace renumber::fuzz {

using testing::showEscapes;

/// Aborts with `what` when `holds` is false. `what` is a text, or a function that makes it,
/// so a detailed report costs nothing while the invariant holds.
template <typename Message>
void check(bool holds, Message&& what) {
    if (holds) return;
    std::string text;
    if constexpr (std::is_invocable_v<Message>) {
        text = what();
    } else {
        text = what;
    }
    std::fprintf(stderr, "broken invariant: %s\n", text.c_str());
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

/// A number for the pass: mostly one of the table's, sometimes any finite single from four
/// input bytes (what an answer can give).
inline Number numberFrom(InputReader& input, const Number (&table)[16]) {
    const unsigned char selector = input.byte();
    if (selector < 240) return table[selector % 16];
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = (bits << 8) | input.byte();
    const auto value = std::bit_cast<Number>(bits);
    return std::isfinite(value) ? value : table[selector % 16];
}

}  // namespace renumber::fuzz
