#include "renumber/reminders.h"

#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace renumber {

namespace {

constexpr std::string_view rmultWord = "RMULT";
constexpr std::string_view variableWord = "VARIABLE";
constexpr std::string_view transferWord = "TRANSFER";
constexpr std::string_view functionWord = "FUNCTION";
constexpr std::string_view point = ".";
constexpr std::string_view randomWord = "RN";

// "RN" counts only from position 8 of the rewritten line, number included.
constexpr std::size_t randomSearchStart = 8;

// The first position (from 1) of each construct in a line, or 0.
struct ConstructPositions {
    std::size_t rmult = 0;
    std::size_t variable = 0;
    std::size_t transfer = 0;
    std::size_t function = 0;
};

void noteIfAt(std::string_view line, std::size_t at, ConstructPositions& found) {
    const auto noteWord = [&](std::string_view word, std::size_t& position) {
        if (position == 0 && line.size() - at >= word.size() &&
            std::memcmp(line.data() + at, word.data(), word.size()) == 0) {
            position = at + 1;
        }
    };
    switch (line[at]) {
        case 'R': noteWord(rmultWord, found.rmult); break;
        case 'V': noteWord(variableWord, found.variable); break;
        case 'T': noteWord(transferWord, found.transfer); break;
        default: noteWord(functionWord, found.function); break;
    }
}

#if !defined(__SSE2__)
// Whether a construct may begin at `at`: its first two bytes are there.
bool mayBeginAt(std::string_view line, std::size_t at) {
    const char first = line[at];
    const char second = line[at + 1];
    return (first == 'R' && second == 'M') || (first == 'V' && second == 'A') ||
           (first == 'T' && second == 'R') || (first == 'F' && second == 'U');
}
#endif

// One walk over the line finds all four, where four searches would each walk it again. The
// walk looks at the first two bytes of each word together, sixteen positions at a time where
// the processor allows, so that few positions need a closer look.
ConstructPositions findConstructs(std::string_view line) {
    ConstructPositions found;
    std::size_t at = 0;
#if defined(__SSE2__)
    const auto noteHits = [&](const char* bytes, std::size_t offset) {
        const auto pair = [](__m128i a, __m128i b, char first, char second) {
            return _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(first)),
                                 _mm_cmpeq_epi8(b, _mm_set1_epi8(second)));
        };
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1));
        const __m128i hits = _mm_or_si128(_mm_or_si128(pair(a, b, 'R', 'M'), pair(a, b, 'V', 'A')),
                                          _mm_or_si128(pair(a, b, 'T', 'R'), pair(a, b, 'F', 'U')));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1) {
            noteIfAt(line, offset + static_cast<std::size_t>(__builtin_ctz(mask)), found);
        }
    };
    for (; at + 17 <= line.size(); at += 16) {
        noteHits(line.data() + at, at);
    }
    if (at + 1 < line.size()) {
        // The last bytes go through a zero-padded copy: a zero byte completes no pair.
        char tail[32] = {};
        std::memcpy(tail, line.data() + at, line.size() - at);
        noteHits(tail, at);
    }
#else
    for (; at + 1 < line.size(); ++at) {
        if (mayBeginAt(line, at)) {
            noteIfAt(line, at, found);
        }
    }
#endif
    return found;
}

}  // namespace

void scanReminders(PassState& state) {
    const std::string_view line = state.currentLine.view();
    ReminderFlags& flags = state.reminders;
    const ConstructPositions found = findConstructs(line);
    if (found.rmult != 0) {
        flags.rmult = true;
    }
    if (found.variable != 0) {
        flags.variable = true;
    }
    state.transferPosition = found.transfer;
    if (state.transferPosition != 0 && findTextFrom(state.transferPosition, line, point) != 0) {
        flags.fractionalTransfer = true;
    }
    if (found.function != 0) {
        if (findTextFrom(randomSearchStart, line, randomWord) != 0) {
            flags.randomFunction = true;
        }
        state.followerMode = true;
    }
}

void printReminders(Console& console, const ReminderFlags& flags) {
    static const TextValue randomFunction{"Random FUNCTION detected. See Instructions."};
    static const TextValue fractionalTransfer{"See Instructions for Fractional Mode TRANSFERs."};
    static const TextValue variable{"Please Fully Parenthesize Expressions."};
    static const TextValue rmult{"Please Keep RMULT seeds under 100,000,000."};
    static const TextValue compatibility{"Please Set the ZELTRAN Compatibility Setting."};
    if (flags.randomFunction) {
        printLine(console, randomFunction);
    }
    if (flags.fractionalTransfer) {
        printLine(console, fractionalTransfer);
    }
    if (flags.variable) {
        printLine(console, variable);
    }
    if (flags.rmult) {
        printLine(console, rmult);
    }
    printLine(console, compatibility);
}

}  // namespace renumber
