#pragma once
// The vector vocabulary: load, splat, compare, range, and, or and the mask of a vector's bytes, once
// for each instruction set, and nothing else. What classifies bytes (the line-end search of the
// file service, the classifier of the pass) is written once over it, as code that names the
// vocabulary `V`, and is made for each form by including it in that form's namespace (a file
// `*_generic.h`, with no include guard). The scalar form, a byte at a time, is the definition
// the others are held to; a portable build (RENUMBER_PORTABLE) has it alone.
//
// Which form runs is decided once, when the program first asks (chosenForm), by what the
// processor has: every search and scan that depends on it takes its form from there.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(RENUMBER_PORTABLE)
#define RENUMBER_SSE2 1
#include <emmintrin.h>
#if defined(__x86_64__) || defined(__i386__)
#define RENUMBER_AVX2 1
#include <immintrin.h>
#endif
#endif

// The code between these is built for processors with AVX2, whatever the rest is built for.
#if defined(__clang__)
#define RENUMBER_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define RENUMBER_AVX2_END _Pragma("clang attribute pop")
#else
#define RENUMBER_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define RENUMBER_AVX2_END _Pragma("GCC pop_options")
#endif

namespace renumber::byte_vectors {

/// The forms, narrowest first.
enum class Form : unsigned char { Scalar, Sse2, Avx2 };
inline constexpr std::size_t formCount = 3;
inline constexpr std::array<Form, formCount> allForms{Form::Scalar, Form::Sse2, Form::Avx2};

/// Whether this build and the processor running it have `form`.
bool processorHas(Form form);
/// The widest form that this build and the processor running it have, decided once.
Form chosenForm();

/// One of each form's `entries`, scalar first: the chosen form's. A form the build lacks has
/// the entry of a narrower one, and is never chosen.
template <typename Entry>
Entry chosenEntry(const std::array<Entry, formCount>& entries) {
    return entries[static_cast<std::size_t>(chosenForm())];
}

/// A byte at a time: a vector of one byte, 0xFF where a compare holds and 0 elsewhere.
struct Scalar {
    using Vector = std::uint8_t;
    static constexpr std::size_t width = 1;
    [[gnu::always_inline]] static Vector load(const char* at) { return static_cast<std::uint8_t>(*at); }
    [[gnu::always_inline]] static Vector none() { return 0; }
    [[gnu::always_inline]] static Vector splat(char c) { return static_cast<std::uint8_t>(c); }
    [[gnu::always_inline]] static Vector equal(Vector v, Vector w) { return v == w ? 0xFF : 0; }
    [[gnu::always_inline]] static Vector equal(Vector v, char c) { return equal(v, splat(c)); }
    /// The bytes from `low` to `high`.
    [[gnu::always_inline]] static Vector inRange(Vector v, char low, char high) {
        return static_cast<std::uint8_t>(v - static_cast<std::uint8_t>(low)) <=
                       static_cast<std::uint8_t>(static_cast<std::uint8_t>(high) - static_cast<std::uint8_t>(low))
                   ? 0xFF
                   : 0;
    }
    [[gnu::always_inline]] static Vector both(Vector a, Vector b) { return a & b; }
    [[gnu::always_inline]] static Vector either(Vector a, Vector b) { return a | b; }
    /// Bit i for byte i.
    [[gnu::always_inline]] static std::uint64_t maskOf(Vector v) { return v >> 7; }
};

#if defined(RENUMBER_SSE2)

struct Sse2 {
    using Vector = __m128i;
    static constexpr std::size_t width = 16;
    [[gnu::always_inline]] static Vector load(const char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    [[gnu::always_inline]] static Vector none() { return _mm_setzero_si128(); }
    [[gnu::always_inline]] static Vector splat(char c) { return _mm_set1_epi8(c); }
    [[gnu::always_inline]] static Vector equal(Vector v, Vector w) { return _mm_cmpeq_epi8(v, w); }
    [[gnu::always_inline]] static Vector equal(Vector v, char c) { return equal(v, splat(c)); }
    // Signed compares: the range is moved to start at the lowest signed byte.
    [[gnu::always_inline]] static Vector inRange(Vector v, char low, char high) {
        const auto count = static_cast<unsigned char>(static_cast<unsigned char>(high) - static_cast<unsigned char>(low));
        return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(-128 - low))),
                              _mm_set1_epi8(static_cast<char>(-128 + count + 1)));
    }
    [[gnu::always_inline]] static Vector both(Vector a, Vector b) { return _mm_and_si128(a, b); }
    [[gnu::always_inline]] static Vector either(Vector a, Vector b) { return _mm_or_si128(a, b); }
    [[gnu::always_inline]] static std::uint64_t maskOf(Vector v) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
    }
};

using Baseline = Sse2;

#else

using Baseline = Scalar;

#endif

#if defined(RENUMBER_AVX2)

RENUMBER_AVX2_BEGIN

struct Avx2 {
    using Vector = __m256i;
    static constexpr std::size_t width = 32;
    [[gnu::always_inline]] static Vector load(const char* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    [[gnu::always_inline]] static Vector none() { return _mm256_setzero_si256(); }
    [[gnu::always_inline]] static Vector splat(char c) { return _mm256_set1_epi8(c); }
    [[gnu::always_inline]] static Vector equal(Vector v, Vector w) { return _mm256_cmpeq_epi8(v, w); }
    [[gnu::always_inline]] static Vector equal(Vector v, char c) { return equal(v, splat(c)); }
    [[gnu::always_inline]] static Vector inRange(Vector v, char low, char high) {
        const auto count = static_cast<unsigned char>(static_cast<unsigned char>(high) - static_cast<unsigned char>(low));
        return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + count + 1)),
                                 _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(-128 - low))));
    }
    [[gnu::always_inline]] static Vector both(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    [[gnu::always_inline]] static Vector either(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    [[gnu::always_inline]] static std::uint64_t maskOf(Vector v) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    }
};

RENUMBER_AVX2_END

#endif

}  // namespace renumber::byte_vectors
