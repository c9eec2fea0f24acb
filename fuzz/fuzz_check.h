#pragma once
// What every fuzz target uses: a broken invariant prints what broke and the bytes involved,
// then aborts, which libFuzzer reports as a finding and keeps the input.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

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

}  // namespace renumber::fuzz
