#pragma once
// The classifier: bytes in, masks of byte classes out. It knows byte sets only; what knows the
// reminder words and the keywords is the code above it (line_rules.h), which confirms each
// candidate it marks.
//
// Words of the pass, each for one thing:
//   byte       one byte of a line or a block.
//   place      where a byte stands, an offset from the start of what is looked at.
//   mask       a 64-bit map of places: bit i for the byte at place i.
//   window     the 64 places one mask covers.
//   vector     the bytes the vocabulary takes at a time (1, 16 or 32; byte_vectors.h).
//   line bytes 13, 10, 0 and 26: the bytes the line rules treat specially.
//   opening    the first two bytes of a text that is searched for.
//   candidate  a place where an opening stands: the text may begin there.
//   word       a reminder word, a row of reminder_words.h; a keyword is a statement keyword.
//   room       the bytes of a line from a place to its end.
//
// Each question is written once (byte_classes_generic.h) over the vector vocabulary and made
// for each form: the scalar one, the definition the others are held to, and the vector ones
// the build has. The questions a line asks are answered in line by the widest form every
// processor the build runs on has (`baseline`); the scan of a block's windows runs in the
// form chosen when the program starts.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "services/files/byte_scan.h"
#include "services/files/byte_vectors.h"

namespace renumber::byte_classes {

using byte_vectors::Form;
using byte_vectors::processorHas;

/// The classes of the 16 bytes from a line's start: digits and points, blanks, and the marks
/// "*" and ";". The bits past the 16th are 0.
struct LineStart {
    std::uint32_t digits;
    std::uint32_t blanks;
    std::uint32_t marks;
};

/// The places of a window where ";" or "*" stands, and where two capitals begin (the byte
/// after the window is read for the last pair).
struct KeywordPlaces {
    std::uint64_t singles;
    std::uint64_t pairs;
};

/// The openings a scan marks the candidates of, each once: its first byte and its second.
struct Openings {
    static constexpr std::size_t capacity = 64;
    std::array<char, capacity> first{};
    std::array<char, capacity> second{};
    std::size_t count = 0;

    /// Adds the opening of `first` and `second`, unless it is there already.
    constexpr void add(char firstByte, char secondByte) {
        for (std::size_t k = 0; k < count; ++k) {
            if (first[k] == firstByte && second[k] == secondByte) return;
        }
        first[count] = firstByte;
        second[count] = secondByte;
        ++count;
    }
};

/// The masks of one window of a block: its line bytes, and the candidates of the openings
/// asked for (the byte after the window is read for the last one).
struct WindowMasks {
    std::uint64_t lineBytes;
    std::uint64_t candidates;
};

/// Capitals, "A" to "Z".
constexpr bool isCapital(char c) {
    return static_cast<unsigned char>(c - 'A') < 26;
}

namespace scalar {
using V = byte_vectors::Scalar;
#include "renumber/pass/byte_classes_generic.h"
}  // namespace scalar

#if defined(RENUMBER_SSE2)
namespace sse2 {
using V = byte_vectors::Sse2;
#include "renumber/pass/byte_classes_generic.h"
}  // namespace sse2
namespace baseline = sse2;
#else
namespace baseline = scalar;
#endif

// The questions of a line, in the baseline form.
using baseline::capitals;
using baseline::keywordBytes;
using baseline::keywordPlaces;
using baseline::lineStart;
using baseline::lowerCaseAndTabs;
using baseline::pairPlacesOf;
using baseline::placesOf;
using baseline::candidatesOf;

/// Classifies the `windows` windows from `at` (and the byte after them), their masks into
/// `lineBytes` and `candidates`, marking the candidates of `openings`: in the form chosen at
/// start, or in `form`, which the processor must have.
void classifyWindows(const char* at, std::size_t windows, std::uint64_t* lineBytes, std::uint64_t* candidates,
                     const Openings& openings);
void classifyWindows(Form form, const char* at, std::size_t windows, std::uint64_t* lineBytes,
                     std::uint64_t* candidates, const Openings& openings);

/// Copies the 64 bytes from `from` sixteen at a time: left to itself, the compiler turns a copy
/// of this size into a string move, which takes far longer to start.
[[gnu::always_inline]] inline void copy64(char* to, const char* from) {
    for (std::size_t at = 0; at < 64; at += 16) {
        char sixteen[16];
        std::memcpy(sixteen, from + at, sizeof sixteen);
        std::memcpy(to + at, sixteen, sizeof sixteen);
    }
}

}  // namespace renumber::byte_classes
