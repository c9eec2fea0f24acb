// The classifier's questions over the vector vocabulary `V` (byte_vectors.h), made once for
// each form by including this file in that form's namespace: no include guard. Each gives a
// mask, bit i for the byte at place i; `V::width` bytes are looked at a time. No lambdas: they
// would not take the instruction set of the form that includes them.

/// Digits and points, blanks, and marks among the 16 bytes from `at`, a line's start.
[[gnu::always_inline]] inline LineStart lineStart(const char* at) {
    LineStart found{0, 0, 0};
    for (std::size_t i = 0; i < 16; i += V::width) {
        const typename V::Vector v = V::load(at + i);
        found.digits |= static_cast<std::uint32_t>(V::maskOf(V::either(V::inRange(v, '0', '9'), V::equal(v, '.'))) << i);
        found.blanks |= static_cast<std::uint32_t>(V::maskOf(V::equal(v, ' ')) << i);
        found.marks |= static_cast<std::uint32_t>(V::maskOf(V::either(V::equal(v, '*'), V::equal(v, ';'))) << i);
    }
    return {found.digits & 0xFFFFu, found.blanks & 0xFFFFu, found.marks & 0xFFFFu};
}

/// The bytes from "a" on, lower-case letters above all, and the tabs, among the 16 bytes from
/// `at`, a line's start: where the warnings look for a keyword in other case, and for space
/// that the rules do not take for blanks.
[[gnu::always_inline]] inline std::uint32_t lowerCaseAndTabs(const char* at) {
    std::uint32_t found = 0;
    for (std::size_t i = 0; i < 16; i += V::width) {
        const typename V::Vector v = V::load(at + i);
        found |= static_cast<std::uint32_t>(V::maskOf(V::either(V::inRange(v, 'a', '\xff'), V::equal(v, '\t'))) << i);
    }
    return found & 0xFFFFu;
}

/// The marks, and the pairs of capitals, of the window at `at`.
[[gnu::always_inline]] inline KeywordPlaces keywordPlaces(const char* at) {
    KeywordPlaces found{0, 0};
    for (std::size_t i = 0; i < 64; i += V::width) {
        const typename V::Vector v = V::load(at + i);
        const typename V::Vector next = V::load(at + i + 1);
        found.singles |= V::maskOf(V::either(V::equal(v, '*'), V::equal(v, ';'))) << i;
        found.pairs |= V::maskOf(V::both(V::inRange(v, 'A', 'Z'), V::inRange(next, 'A', 'Z'))) << i;
    }
    return found;
}

/// The bytes a statement keyword is made of, capitals and the marks, in the window at `at`.
[[gnu::always_inline]] inline std::uint64_t keywordBytes(const char* at) {
    std::uint64_t found = 0;
    for (std::size_t i = 0; i < 64; i += V::width) {
        const typename V::Vector v = V::load(at + i);
        found |= V::maskOf(V::either(V::inRange(v, 'A', 'Z'), V::either(V::equal(v, '*'), V::equal(v, ';')))) << i;
    }
    return found;
}

/// The capitals of the window at `at`.
[[gnu::always_inline]] inline std::uint64_t capitals(const char* at) {
    std::uint64_t found = 0;
    for (std::size_t i = 0; i < 64; i += V::width) found |= V::maskOf(V::inRange(V::load(at + i), 'A', 'Z')) << i;
    return found;
}

/// Where `c` stands among the `places` from `at` (a multiple of the width, or less than it:
/// then a whole vector is read).
template <std::size_t places = 64>
[[gnu::always_inline]] inline std::uint64_t placesOf(const char* at, char c) {
    std::uint64_t found = 0;
    for (std::size_t i = 0; i < places; i += V::width) found |= V::maskOf(V::equal(V::load(at + i), c)) << i;
    return places >= 64 ? found : found & ((std::uint64_t{1} << places) - 1);
}

/// Where `first` then `second` begin among the `places` from `at` (the byte after them read).
template <std::size_t places = 64>
[[gnu::always_inline]] inline std::uint64_t pairPlacesOf(const char* at, char first, char second) {
    std::uint64_t found = 0;
    for (std::size_t i = 0; i < places; i += V::width) {
        found |= V::maskOf(V::both(V::equal(V::load(at + i), first), V::equal(V::load(at + i + 1), second))) << i;
    }
    return places >= 64 ? found : found & ((std::uint64_t{1} << places) - 1);
}

/// The candidates of `openings` among the bytes `v` and the ones after them, `next`.
[[gnu::always_inline]] inline typename V::Vector candidatesIn(typename V::Vector v, typename V::Vector next,
                                                              const Openings& openings) {
    typename V::Vector found = V::none();
    for (std::size_t k = 0; k < openings.count; ++k) {
        found = V::either(found, V::both(V::equal(v, openings.first[k]), V::equal(next, openings.second[k])));
    }
    return found;
}

/// The candidates of `openings` in the window at `at` (the byte after it read).
[[gnu::always_inline]] inline std::uint64_t candidatesOf(const char* at, const Openings& openings) {
    std::uint64_t found = 0;
    for (std::size_t i = 0; i < 64; i += V::width) {
        found |= V::maskOf(candidatesIn(V::load(at + i), V::load(at + i + 1), openings)) << i;
    }
    return found;
}

/// The openings' bytes, each in every byte of a vector, for a scan of many windows: `count` of
/// them, known when the program is compiled for the few that most scans ask for.
template <std::size_t count>
struct SplatOpenings {
    explicit SplatOpenings(const Openings& openings) {
        for (std::size_t k = 0; k < count; ++k) {
            first[k] = V::splat(openings.first[k]);
            second[k] = V::splat(openings.second[k]);
        }
    }
    typename V::Vector first[count == 0 ? 1 : count];
    typename V::Vector second[count == 0 ? 1 : count];
};

/// The line bytes, and the candidates of the first `count` of `openings`, of the window at `at`.
template <std::size_t count>
[[gnu::always_inline]] inline WindowMasks windowMasks(const char* at, const SplatOpenings<count>& openings,
                                                      std::size_t asked) {
    WindowMasks found{0, 0};
    for (std::size_t i = 0; i < 64; i += V::width) {
        const typename V::Vector v = V::load(at + i);
        const typename V::Vector next = V::load(at + i + 1);
        const typename V::Vector ends = V::either(V::either(V::equal(v, carriageReturn), V::equal(v, lineFeed)),
                                                  V::either(V::equal(v, '\0'), V::equal(v, endOfFileMark)));
        typename V::Vector starts = V::none();
        for (std::size_t k = 0; k < (count < Openings::capacity ? count : asked); ++k) {
            starts = V::either(starts, V::both(V::equal(v, openings.first[k]), V::equal(next, openings.second[k])));
        }
        found.lineBytes |= V::maskOf(ends) << i;
        found.candidates |= V::maskOf(starts) << i;
    }
    return found;
}

/// The masks of the `windows` windows from `at`, with `count` openings, or any number.
template <std::size_t count>
inline void classifyWindowsOf(const char* at, std::size_t windows, std::uint64_t* lineBytes, std::uint64_t* candidates,
                              const Openings& openings) {
    const SplatOpenings<count> splat(openings);
    for (std::size_t w = 0; w < windows; ++w) {
        const WindowMasks found = windowMasks(at + 64 * w, splat, openings.count);
        lineBytes[w] = found.lineBytes;
        candidates[w] = found.candidates;
    }
}

/// The masks of the `windows` windows from `at`.
inline void classifyWindows(const char* at, std::size_t windows, std::uint64_t* lineBytes, std::uint64_t* candidates,
                            const Openings& openings) {
    switch (openings.count) {
        case 0: return classifyWindowsOf<0>(at, windows, lineBytes, candidates, openings);
        case 1: return classifyWindowsOf<1>(at, windows, lineBytes, candidates, openings);
        case 2: return classifyWindowsOf<2>(at, windows, lineBytes, candidates, openings);
        case 3: return classifyWindowsOf<3>(at, windows, lineBytes, candidates, openings);
        case 4: return classifyWindowsOf<4>(at, windows, lineBytes, candidates, openings);
        default: return classifyWindowsOf<Openings::capacity>(at, windows, lineBytes, candidates, openings);
    }
}
