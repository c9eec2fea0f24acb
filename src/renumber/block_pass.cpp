#include "renumber/block_pass.h"

#include <bit>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "renumber/line_step.h"
#include "services/files/block_access.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace renumber {

namespace {

constexpr Whole oldModelFile = 1;
constexpr Whole newModelFile = 2;
constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;

// Whether a 10 that does not follow a 13 ends a line. It must say what the line reader does:
// that reader keeps such a 10 in the line, so lines holding one are left to it.
constexpr bool loneLineFeedEndsLine = false;

// The longest number text is 13 bytes; a line up to this long is sure to fit with its new
// number, and longer ones go to the line step, which stops the run where they do not.
constexpr std::size_t longestWholeLine = TextValue::maxLength - 13 - 1;
// A line written takes its own bytes, the counter's text stored as one piece, and CR LF,
// which may be copied as a piece longer than the line.
constexpr std::size_t outputSlack = CounterText::room + 2 + 64;

constexpr std::string_view rmultWord = "RMULT";
constexpr std::string_view variableWord = "VARIABLE";
constexpr std::string_view transferWord = "TRANSFER";
constexpr std::string_view functionWord = "FUNCTION";
// "RN" counts only from position 8 of the rewritten line, number included.
constexpr std::size_t randomSearchStart = 8;

bool sameBits(Number a, Number b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool isDigitOrPoint(char c) {
    return static_cast<unsigned char>(c - '0') < 10 || c == '.';
}

// As in the line step: digits and points, a single blank after any of them, and one further
// blank. The line's end byte stops the walk, so no length is needed.
std::size_t oldNumberLengthByBytes(const char* line) {
    std::size_t at = 0;
    while (isDigitOrPoint(line[at])) {
        ++at;
        if (line[at] == ' ') ++at;
    }
    if (at != 0 && line[at] == ' ') ++at;
    return at;
}

std::uint32_t load32(const char* at) {
    std::uint32_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

std::uint64_t load64(const char* at) {
    std::uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

// The first bytes of a text as they lie in memory, for comparing with one load.
template <std::size_t size>
constexpr auto bytesOf(std::string_view text) {
    std::conditional_t<size == 8, std::uint64_t, std::uint32_t> bytes = 0;
    for (std::size_t i = size; i-- > 0;) bytes = (bytes << 8) | static_cast<unsigned char>(text[i]);
    return bytes;
}

#if defined(__SSE2__)

unsigned maskOf(__m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(bytes));
}

// Bytes from `low` to `low + count - 1`.
__m128i inRange(__m128i v, char low, int count) {
    return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(-128 - low))),
                          _mm_set1_epi8(static_cast<char>(-128 + count)));
}

// The old number of a line that may be read 16 bytes from its start, found from bit masks of
// its first 16 bytes: a blank may stand only where a digit or point comes just before it, and
// the walk stops at the first byte that is neither; one more blank after it goes too.
std::size_t oldNumberLength(const char* line, std::size_t readable) {
    if (readable < 16) return oldNumberLengthByBytes(line);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
    const unsigned digits = maskOf(_mm_or_si128(inRange(v, '0', 10), _mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
    const unsigned blanks = maskOf(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
    const unsigned walked = digits | (blanks & (digits << 1));
    const auto stop = static_cast<unsigned>(std::countr_zero(~walked));
    if (stop >= 16) return oldNumberLengthByBytes(line);  // a number that goes on past them
    return stop + ((blanks >> stop) & digits & 1u);
}

// Every statement keyword holds an upper-case letter, ";" or "*": a line with none of them, as
// a FUNCTION's data lines are, needs no keyword search.
bool mayHoldKeyword(const char* line, std::size_t length, std::size_t readable) {
    const auto keywordBytes = [](__m128i v) {
        return maskOf(_mm_or_si128(inRange(v, 'A', 26), _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(';')),
                                                                     _mm_cmpeq_epi8(v, _mm_set1_epi8('*')))));
    };
    std::size_t at = 0;
    for (; at + 16 <= length; at += 16) {
        if (keywordBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at))) != 0) return true;
    }
    if (at == length) return false;
    if (at + 16 > readable) return true;
    const unsigned inLine = (1u << (length - at)) - 1;
    return (keywordBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at))) & inLine) != 0;
}

#else

std::size_t oldNumberLength(const char* line, std::size_t) {
    return oldNumberLengthByBytes(line);
}

bool mayHoldKeyword(const char*, std::size_t, std::size_t) {
    return true;
}

#endif

// " *", " ;", "*" or ";" at the start; the byte after a one-byte line is its end byte.
bool isCommentLine(const char* line) {
    const char first = line[0];
    const char second = line[1];
    return first == '*' || first == ';' || (first == ' ' && (second == '*' || second == ';'));
}

// Copies `count` bytes. Short ones, the usual kind, go as one copy of `shortCopy` bytes, for
// which the source must be readable and the destination have room. Written out in moves of
// sixteen bytes: left to itself, the compiler turns a copy of this size into a string move,
// which takes far longer to start than these four.
constexpr std::size_t shortCopy = 64;
void copyBytes(char* to, const char* from, std::size_t count, bool roomForShortCopy) {
    if (count > shortCopy || !roomForShortCopy) {
        std::memcpy(to, from, count);
        return;
    }
#if defined(__SSE2__)
    for (std::size_t at = 0; at < shortCopy; at += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
    }
#else
    std::memcpy(to, from, count);
#endif
}

// Where the lines of one call got to, in both blocks.
struct Progress {
    std::size_t position;  // in the old model file's block
    char* out;             // in the new model file's block
};

// What the reminder search found in one statement line.
struct Found {
    std::size_t transfer = 0;
    bool transferFound = false;
    bool function = false;
};

// The lines of one call. The positions, the counter and follower mode are held in locals of
// run(), where the compiler can keep them in registers (the bytes written through a char
// pointer might otherwise be any variable in memory), and go back when it returns or raises.
class WholeLineRun {
public:
    WholeLineRun(ScannedBlock scanned, PassState& state, const InputBlock& input, const OutputBlock& output)
        : scanned_(scanned),
          state_(state),
          in_(input.bytes),
          fill_(input.fill),
          readable_(input.readable),
          outEnd_(output.bytes + output.capacity) {}

    // Takes lines from `progress` on, until one is left to the line step.
    void run(Progress& progress, CounterText& counter) {
        Progress at = progress;
        CounterText counting = counter;
        bool follower = followerModeOn(state_);
        bool statementSeen = false;
        Whole transferPosition = 0;
        const auto handBack = [&] {
            progress = at;
            counter = counting;
            if (statementSeen) state_.transferPosition = wholeToNumber(transferPosition);
        };
        try {
            for (;;) {
                const std::size_t start = at.position;
                const LineBits bits = scanned_.bitsAt(start);
                const std::size_t end = bits.lineBytes != 0
                                            ? start + static_cast<std::size_t>(std::countr_zero(bits.lineBytes))
                                            : scanned_.nextLineByte(start);
                if (end + 1 >= fill_) break;
                const char endByte = in_[end];
                if (endByte != carriageReturn && !(loneLineFeedEndsLine && endByte == lineFeed)) break;
                const std::size_t length = end - start;
                if (length > longestWholeLine || length + outputSlack > static_cast<std::size_t>(outEnd_ - at.out)) {
                    break;
                }
                const std::size_t next = end + 1 + (endByte == carriageReturn && in_[end + 1] == lineFeed ? 1 : 0);
                const char* line = in_ + start;
                if (length == 0) {
                    // An empty line: nothing is written, and follower mode stays as it is.
                } else if (follower && !holdsKeyword(line, length, start)) {
                    // A data line of a FUNCTION: copied without a number, less one leading blank.
                    at.out = write(at.out, start + (line[0] == ' ' ? 1 : 0), end);
                } else {
                    if (follower) {
                        follower = false;
                        state_.followerState = 0.0f;
                    }
                    if (isCommentLine(line)) {
                        at.out = write(at.out, start, end);
                    } else {
                        // A statement line: the counter's text, then what follows the old number.
                        const std::size_t rest = start + oldNumberLength(line, readable_ - start);
                        std::memcpy(at.out, counting.bytes(), CounterText::room);
                        const std::size_t numberSize = counting.size();
                        // The counter moves on before the line is kept, so a sum that overflows
                        // leaves the line unwritten, as the line step does.
                        counting.advance();
                        at.out += numberSize;
                        statementSeen = true;
                        transferPosition = 0;
                        const std::uint64_t starts =
                            length < 64 ? bits.wordStarts & ((std::uint64_t{1} << length) - 1) : bits.wordStarts;
                        if (starts != 0 || length >= 64) {
                            const Found found = findReminders(start, starts, end);
                            if (found.transferFound) {
                                transferPosition = static_cast<Whole>(numberSize + (found.transfer - rest) + 1);
                            }
                            if (noteReminders(found, rest, end, numberSize)) follower = true;
                        }
                        at.out = write(at.out, rest, end);
                    }
                }
                at.position = next;
            }
        } catch (...) {
            handBack();
            throw;
        }
        handBack();
    }

private:
    bool holdsKeyword(const char* line, std::size_t length, std::size_t start) const {
        return mayHoldKeyword(line, length, readable_ - start) && holdsStatementKeyword(std::string_view(line, length));
    }

    // The bytes from `from` to `end` and CR LF, at `out`; gives back where they end. When the
    // line ends in CR LF in the input those are copied with it, and written once more to be sure.
    char* write(char* out, std::size_t from, std::size_t end) const {
        const std::size_t length = end - from;
        copyBytes(out, in_ + from, length + 2, from + shortCopy <= readable_);
        out[length] = carriageReturn;
        out[length + 1] = lineFeed;
        return out + length + 2;
    }

    // The reminder word whose first two bytes stand at `at`, ending before `end`.
    bool holdsRmult(std::size_t at, std::size_t end) const {
        return end - at >= rmultWord.size() && load32(in_ + at) == bytesOf<4>(rmultWord) && in_[at + 4] == 'T';
    }
    bool holdsWord(std::size_t at, std::size_t end, std::uint64_t word) const {
        return end - at >= 8 && load64(in_ + at) == word;
    }

    // The reminder words at the places the scan marked: `starts` holds those of the line's
    // first 64 bytes, counted from `start`; a longer line has the rest looked up. The old
    // number holds none of them, so every place found lies in the rest.
    Found findReminders(std::size_t start, std::uint64_t starts, std::size_t end) {
        Found found;
        for (; starts != 0; starts &= starts - 1) {
            noteWordAt(start + static_cast<std::size_t>(std::countr_zero(starts)), end, found);
        }
        for (std::size_t at = start + 64; at < end; ++at) {
            if (scanned_.wordStartAt(at)) noteWordAt(at, end, found);
        }
        return found;
    }

    // The first two bytes of a reminder word stand at `at`: which word, if any, is there.
    void noteWordAt(std::size_t at, std::size_t end, Found& found) {
        ReminderFlags& flags = state_.reminders;
        switch (in_[at]) {
            case 'R':
                if (holdsRmult(at, end)) flags.rmult = 1.0f;
                break;
            case 'V':
                if (holdsWord(at, end, bytesOf<8>(variableWord))) flags.variable = 1.0f;
                break;
            case 'T':
                if (!found.transferFound && holdsWord(at, end, bytesOf<8>(transferWord))) {
                    found.transfer = at;
                    found.transferFound = true;
                }
                break;
            default:
                if (holdsWord(at, end, bytesOf<8>(functionWord))) found.function = true;
                break;
        }
    }

    // The flags of what was found; true when a FUNCTION switches follower mode on. The
    // rewritten line's rest starts after `numberSize` bytes, which decides where "RN" counts.
    bool noteReminders(const Found& found, std::size_t rest, std::size_t end, std::size_t numberSize) {
        ReminderFlags& flags = state_.reminders;
        if (found.transferFound && std::memchr(in_ + found.transfer, '.', end - found.transfer) != nullptr) {
            flags.fractionalTransfer = 1.0f;
        }
        if (!found.function) return false;
        const std::size_t skip = randomSearchStart > numberSize + 1 ? randomSearchStart - numberSize - 1 : 0;
        if (holdsRandom(rest + skip, end)) flags.randomFunction = 1.0f;
        state_.followerState = 1.0f;
        return true;
    }

    bool holdsRandom(std::size_t from, std::size_t end) const {
        for (std::size_t at = from; at + 1 < end; ++at) {
            if (in_[at] == 'R' && in_[at + 1] == 'N') return true;
        }
        return false;
    }

    const ScannedBlock scanned_;
    PassState& state_;
    const char* const in_;
    const std::size_t fill_;
    const std::size_t readable_;
    char* const outEnd_;
};

}  // namespace

void renumberWholeLines(WholeLinePass& pass, PassState& state, FileTable& files) {
    const InputBlock input = lendInputBlock(files, oldModelFile);
    if (input.position >= input.fill) return;
    const OutputBlock output = lendOutputBlock(files, newModelFile);
    if (output.capacity - output.fill < outputSlack) return;
    if (!pass.scanned || pass.scannedBlock != input.serial || pass.scannedFrom > input.position) {
        pass.scan.scan(input.bytes, input.position, input.fill);
        pass.scanned = true;
        pass.scannedBlock = input.serial;
        pass.scannedFrom = input.position;
    }
    // The line step may have moved the counter since the last call.
    if (!pass.counter || !sameBits(pass.counter->value(), state.lineCounter) ||
        !sameBits(pass.counter->increment(), state.increment)) {
        pass.counter.emplace(state.lineCounter, state.increment);
    }
    Progress progress{input.position, output.bytes + output.fill};
    // What was done goes back into the blocks and the state also when a step raises.
    struct HandBack {
        const InputBlock& input;
        const OutputBlock& output;
        const Progress& progress;
        PassState& state;
        const CounterText& counter;
        ~HandBack() {
            deliverInput(input, progress.position);
            storeOutput(output, static_cast<std::size_t>(progress.out - output.bytes));
            state.lineCounter = counter.value();
        }
    } handBack{input, output, progress, state, *pass.counter};
    WholeLineRun(pass.scan.scanned(), state, input, output).run(progress, *pass.counter);
}

}  // namespace renumber
