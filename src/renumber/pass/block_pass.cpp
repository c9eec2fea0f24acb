#include "renumber/pass/block_pass.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

#include "renumber/pass/block_scan.h"
#include "renumber/pass/counter_text.h"
#include "renumber/pass/keyword_search.h"
#include "renumber/pass/line_bytes.h"
#include "services/errors/signals.h"
#include "services/files/block_access.h"

namespace renumber {

namespace {

using namespace line_bytes;

constexpr int oldModelFile = 1;
constexpr int newModelFile = 2;
constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;

// The longest number text is 13 bytes; a line up to this long is sure to fit with its new
// number, and longer ones go to the line step, which stops the run where they do not.
constexpr std::size_t longestWholeLine = TextValue::maxLength - 13 - 1;
// Lines shorter than the places a look at the scan's bits gives, nearly all of them, are
// copied as one piece of `shortCopy` bytes: their bytes and CR LF fit in it.
constexpr std::size_t longestShortLine = LineBits::places - 1;
static_assert(longestShortLine + 2 <= shortCopy);
// The most a short line makes the loop write past its place in the new model file's block:
// the counter's text stored whole, then the copy after the longest number text.
constexpr std::size_t shortLineRoom = 13 + shortCopy;
// And how far past a line's end it may read in the old model file's block: the 80 bytes from
// its start that the keyword search may look at, and the 64 and one of a search that starts
// at a fixed position, which may lie past the end (the new number takes 2 bytes at least);
// the rest reads less.
constexpr std::size_t shortLineReach = 80;
static_assert(std::ranges::all_of(reminderWords, [](const ReminderWord& reminder) {
    return reminder.followUpFrom != FollowUpFrom::Position || reminder.position - 2 + shortCopy + 1 <= shortLineReach;
}));

// The first stretch of a block scanned in a call; see renumberWholeLines.
constexpr std::size_t firstStretch = 1024;

constexpr std::size_t functionRow = reminderRow("FUNCTION");
constexpr std::size_t transferRow = reminderRow("TRANSFER");

// The row of the reminder word that a place marked by the scan may begin, from its first
// byte; reminderCount for a byte that begins none.
constexpr std::array<std::uint8_t, 256> rowOfFirstByte = [] {
    std::array<std::uint8_t, 256> rows{};
    rows.fill(static_cast<std::uint8_t>(reminderCount));
    for (std::size_t row = 0; row < reminderCount; ++row) {
        rows[static_cast<unsigned char>(reminderWords[row].word.front())] = static_cast<std::uint8_t>(row);
    }
    return rows;
}();

// Calls each.template operator()<row>() for every row of the table, each row a constant.
template <typename Each>
[[gnu::always_inline]] inline void forEachRow(Each&& each) {
    [&]<std::size_t... rows>(std::index_sequence<rows...>) {
        (each.template operator()<rows>(), ...);
    }(std::make_index_sequence<reminderCount>{});
}

// Where the lines of one call got to, in both blocks.
struct Progress {
    std::size_t position;  // in the old model file's block
    char* out;             // in the new model file's block
};

// What the lines change as they go, held in locals of the loop; the reminder flags found go
// into the pass state when the loop ends.
struct LineState {
    CounterText counter;
    bool follower;
    bool statementSeen = false;
    std::size_t transferPosition = 0;  // of the latest statement line
    std::uint64_t linesWritten;
    ReminderFlags flags;
};

// What the reminder search found in one statement line: a bit for the row of each word, and
// where the first of each stands.
struct Found {
    unsigned words = 0;
    std::array<std::size_t, reminderCount> at{};
};

// Why the lines of a stretch stopped.
enum class Stop {
    StretchEnd,  // the next line goes on past the bytes scanned
    LineStep,    // the next line is one for the line step
};

// The lines of one call. What they change is held in locals of run(), where the compiler can
// keep it in registers (a byte written through a char pointer might otherwise be any variable
// in memory), and goes back when it returns.
class WholeLineRun {
public:
    WholeLineRun(PassState& state, const InputBlock& input, const OutputBlock& output)
        : state_(state),
          in_(input.bytes),
          fill_(input.fill),
          readable_(input.readable),
          outEnd_(output.bytes + output.capacity),
          places_(state.places),
          sought_(wordsSought(state.reminders, state.places != nullptr)) {}

    // Takes lines from `progress` on, within the bytes scanned up to `scannedEnd`, until one
    // goes on past them or is left to the line step.
    Stop run(const ScannedBlock& scanned, std::size_t scannedEnd, Progress& progress, LineState& state) {
        scanned_ = &scanned;
        Progress at = progress;
        LineState line = state;
        // A line is taken when the byte after its end is in the bytes scanned, and the bytes a
        // short line may read are in the block's memory.
        const std::size_t endLimit =
            readable_ >= shortLineReach ? std::min(scannedEnd - 1, readable_ - shortLineReach) : 0;
        Stop stop = Stop::LineStep;
        for (;;) {
            const std::size_t start = at.position;
            const LineBits bits = scanned.bitsAt(start);
            const std::size_t end = bits.lineBytes != 0
                                        ? start + static_cast<std::size_t>(std::countr_zero(bits.lineBytes))
                                        : scanned.nextLineByte(start);
            if (end >= endLimit) {
                if (end + 1 >= scannedEnd && scannedEnd < fill_) stop = Stop::StretchEnd;
                break;
            }
            const char endByte = in_[end];
            if (endByte != carriageReturn && endByte != lineFeed) break;
            // A 10 right after the 13 belongs to the line end.
            const bool pair = endByte == carriageReturn && in_[end + 1] == lineFeed;
            const std::size_t next = end + 1 + (pair ? 1 : 0);
            const std::size_t length = end - start;
            const auto room = static_cast<std::size_t>(outEnd_ - at.out);
            char* written;
            if (length <= longestShortLine) {
                if (room < shortLineRoom) break;
                written = takeLine<true>(start, end, bits.wordStarts, at.out, line);
            } else {
                if (length > longestWholeLine || room < length + CounterText::room + 2) break;
                written = takeLine<false>(start, end, bits.wordStarts, at.out, line);
            }
            // A counter that would overflow leaves the line to the line step, which stops there.
            if (written == nullptr) break;
            line.linesWritten += written != at.out ? 1 : 0;
            at.out = written;
            at.position = next;
        }
        progress = at;
        state = line;
        return stop;
    }

private:
    // What the line step does with the line from `start` to `end`, its output written at
    // `out`; gives back where that output ends, or nothing when the counter cannot move on.
    // `starts` holds where reminder words may begin in its first places. A short line may use
    // the bytes around it that the loop checked.
    template <bool isShort>
    [[gnu::always_inline]] char* takeLine(std::size_t start, std::size_t end, std::uint64_t starts, char* out,
                                          LineState& line) {
        const std::size_t length = end - start;
        if (length == 0) return out;  // an empty line: nothing, and follower mode stays as it is
        const char* bytes = in_ + start;
        if (line.follower) {
            const bool holds = isShort ? mayHoldKeywordShort(bytes, length) && holdsKeywordInPlace(bytes, length)
                                       : mayHoldKeyword(bytes, length, readable_ - start) &&
                                             holdsKeywordQuickly(std::string_view(bytes, length));
            if (!holds) {
                // A data line of a FUNCTION: copied without a number, less one leading blank.
                return write<isShort>(out, start + (bytes[0] == ' ' ? 1 : 0), end);
            }
            line.follower = false;
            state_.followerMode = false;
        }
        const LineStart first = lineStart(bytes);
        if (isCommentLine(first)) return write<isShort>(out, start, end);
        // A statement line: the counter's text, then what follows the old number.
        const std::size_t rest = start + oldNumberLength(bytes, first);
        std::memcpy(out, line.counter.bytes(), CounterText::room);
        const std::size_t numberSize = line.counter.size();
        if (!line.counter.advance()) return nullptr;
        out += numberSize;
        line.statementSeen = true;
        line.transferPosition = 0;
        // The places of the line itself; those of a long line beyond the first are looked up.
        starts &= isShort ? (std::uint64_t{1} << length) - 1 : (std::uint64_t{1} << LineBits::places) - 1;
        noteReminders<isShort>(start, starts, rest, end, numberSize, line);
        return write<isShort>(out, rest, end);
    }

    // The bytes from `from` to `end` and CR LF, at `out`; gives back where they end. A line
    // that ends in CR LF in the input has them copied with it, and written once more to be sure.
    template <bool isShort>
    char* write(char* out, std::size_t from, std::size_t end) const {
        const std::size_t length = end - from;
        if (isShort) {
            copyShort(out, in_ + from);
        } else {
            std::memcpy(out, in_ + from, length);
        }
        out[length] = carriageReturn;
        out[length + 1] = lineFeed;
        return out + length + 2;
    }

    // The reminder search on the rewritten statement line, whose rest starts after
    // `numberSize` bytes. The scan marked where the words may begin: `starts` for the first
    // places from `start`, looked up beyond them. The old number holds none of the bytes sought,
    // so every place lies in the rest. The bytes up to 16 past `end` may be read.
    template <bool isShort>
    void noteReminders(std::size_t start, std::uint64_t starts, std::size_t rest, std::size_t end,
                       std::size_t numberSize, LineState& line) {
        if (isShort && !worthASearch(start, starts)) return;
        Found found;
        for (; starts != 0; starts &= starts - 1) {
            noteWordAt(start + static_cast<std::size_t>(std::countr_zero(starts)), end, found);
        }
        if (!isShort) {
            for (std::size_t at = start + LineBits::places; at < end; ++at) {
                if (scanned_->wordStartAt(at)) noteWordAt(at, end, found);
            }
        }
        if (found.words == 0) return;
        ReminderFlags met;
        forEachRow([&]<std::size_t row>() {
            if ((found.words >> row & 1u) == 0) return;
            if constexpr (row == transferRow) line.transferPosition = numberSize + (found.at[row] - rest) + 1;
            if constexpr (row == functionRow) {
                line.follower = true;
                state_.followerMode = true;
            }
            if (followUpFound<isShort, row>(found.at[row], rest, end, numberSize)) met.add(row);
        });
        line.flags |= met;
        // The line's number in the new model file: the one this line is written as.
        if (places_ != nullptr && met.any()) places_->note(line.linesWritten + 1, met);
    }

    // Whether the text that must follow a word found at `word` stands where it must.
    template <bool isShort, std::size_t row>
    [[gnu::always_inline]] bool followUpFound(std::size_t word, std::size_t rest, std::size_t end,
                                              std::size_t numberSize) const {
        constexpr ReminderWord reminder = reminderWords[row];
        if constexpr (reminder.followUpFrom == FollowUpFrom::None) {
            return true;
        } else {
            static_assert(reminder.followUp.size() == 1 || reminder.followUp.size() == 2);
            std::size_t from = word;
            if constexpr (reminder.followUpFrom == FollowUpFrom::Position) {
                // A position of the rewritten line, whose rest starts after `numberSize` bytes.
                from = rest + (reminder.position > numberSize + 1 ? reminder.position - numberSize - 1 : 0);
            }
            const char* at = in_ + from;
            if constexpr (reminder.followUp.size() == 1) {
                return isShort ? holdsByteShort(at, in_ + end, reminder.followUp[0])
                               : holdsByte(at, in_ + end, reminder.followUp[0]);
            } else {
                return isShort ? holdsPairShort(at, in_ + end, reminder.followUp[0], reminder.followUp[1])
                               : holdsPair(at, in_ + end, reminder.followUp[0], reminder.followUp[1]);
            }
        }
    }

    // A quick look at the first place the scan marked, without a branch on whether there is
    // one (with none it looks at the last place): most places begin no word, or one whose flag
    // is set already, and then there is nothing to search for, unless more places follow.
    bool worthASearch(std::size_t start, std::uint64_t starts) const {
        const std::uint64_t bytes = load64(in_ + start + static_cast<std::size_t>(std::countr_zero(starts | std::uint64_t{1} << 63)));
        const WordSought& word = sought_[rowOfFirstByte[static_cast<unsigned char>(bytes)]];
        return ((bytes & word.mask) == word.bytes) | ((starts & (starts - 1)) != 0);
    }

    // The word a place may begin, told by its first byte: its bytes, and which of them count.
    struct WordSought {
        std::uint64_t bytes = 1;  // matches nothing
        std::uint64_t mask = 0;
    };

    static std::array<WordSought, reminderCount + 1> wordsSought(const ReminderFlags& flags, bool placesWanted) {
        std::array<WordSought, reminderCount + 1> sought{};
        for (std::size_t row = 0; row < reminderCount; ++row) {
            // A flag already set needs no more looking for, unless its places are wanted or
            // the word does more than set it.
            if (flags.has(row) && !placesWanted && row != transferRow && row != functionRow) continue;
            const std::string_view word = reminderWords[row].word;
            sought[row] = {bytesOf(word), maskOfBytes(word.size())};
        }
        return sought;
    }

    // Which reminder words stand at `at`, where the scan saw the first two bytes of one. No
    // branch decides which: what a line holds is anyone's guess. The 8 bytes at `at` may be read.
    void noteWordAt(std::size_t at, std::size_t end, Found& found) const {
        const std::uint64_t bytes = load64(in_ + at);
        const std::size_t room = end - at;
        forEachRow([&]<std::size_t row>() {
            constexpr std::string_view word = reminderWords[row].word;
            const unsigned first = (found.words >> row & 1u) ^ 1u;
            const unsigned here = unsigned{room >= word.size()} & unsigned{(bytes & maskOfBytes(word.size())) == bytesOf(word)} & first;
            found.at[row] = here != 0 ? at : found.at[row];
            found.words |= here << row;
        });
    }

    const ScannedBlock* scanned_ = nullptr;
    PassState& state_;
    const char* const in_;
    const std::size_t fill_;
    const std::size_t readable_;
    char* const outEnd_;
    ReminderPlaces* const places_;
    const std::array<WordSought, reminderCount + 1> sought_;
};

}  // namespace

void renumberWholeLines(PassState& state, FileTable& files) {
    // Between lines, as the line step's loop does; within a block, fetching the next one does.
    checkForSignal();
    const InputBlock input = lendInputBlock(files, oldModelFile);
    if (input.position >= input.fill) return;
    const OutputBlock output = lendOutputBlock(files, newModelFile);
    if (output.capacity - output.fill < shortLineRoom) return;

    WholeLineRun run(state, input, output);
    LineState line{CounterText(state.lineCounter, state.increment), state.followerMode, false, 0, state.linesWritten,
                   ReminderFlags{}};
    Progress progress{input.position, output.bytes + output.fill};
    // The block is scanned a stretch at a time, each twice as long as the one before: the
    // first is short, since the line step may need the next line again soon.
    BlockScan scan;
    for (std::size_t stretch = firstStretch;; stretch = std::min(2 * stretch, BlockScan::mostBytes)) {
        const std::size_t from = progress.position;
        const std::size_t scannedEnd = std::min(input.fill, from / 64 * 64 + stretch);
        scan.scan(input.bytes, from, scannedEnd);
        if (run.run(scan.scanned(), scannedEnd, progress, line) != Stop::StretchEnd) break;
        // A line longer than the longest stretch is too long for the line step as well.
        if (progress.position == from && stretch == BlockScan::mostBytes) break;
    }

    deliverInput(input, progress.position);
    storeOutput(output, static_cast<std::size_t>(progress.out - output.bytes));
    state.lineCounter = line.counter.value();
    if (line.statementSeen) state.transferPosition = line.transferPosition;
    state.linesWritten = line.linesWritten;
    state.reminders |= line.flags;
}

}  // namespace renumber
