#include "renumber/pass/block_pass.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "renumber/pass/block_scan.h"
#include "renumber/pass/byte_classes.h"
#include "renumber/pass/counter_text.h"
#include "renumber/pass/line_rules.h"
#include "services/errors/signals.h"
#include "services/files/block_access.h"
#include "services/files/byte_scan.h"
#include "services/text/number_text.h"

namespace renumber {

namespace {

// A line up to this long is sure to fit with its new number, and longer ones go to the line
// step, which stops the run where they do not.
constexpr std::size_t longestWholeLine = TextValue::maxLength - longestNumberText - 1;
// Short lines are copied as one piece of this many bytes.
constexpr std::size_t shortCopy = 64;
// Lines shorter than the places a look at the scan's bits gives, nearly all of them, are
// copied as one piece of `shortCopy` bytes: their bytes and CR LF fit in it.
constexpr std::size_t longestShortLine = LineBits::places - 1;
static_assert(longestShortLine + 2 <= shortCopy);
// The most a short line makes the loop write past its place in the new model file's block:
// the counter's text stored whole, then the copy after the longest number text.
constexpr std::size_t shortLineRoom = longestNumberText + shortCopy;
// And how far past a line's end the rules may read in the old model file's block.
constexpr std::size_t shortLineReach = line_rules::reach;

// The first stretch of a block scanned in a call; see renumberWholeLines.
constexpr std::size_t firstStretch = 1024;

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
    std::uint64_t linesWritten;
    ReminderFlags flags;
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
          wantedRows_(rowsWanted(state.reminders, state.places != nullptr)) {}

    // The rows whose words the scan marks: those searched for, and FUNCTION, which also starts
    // follower mode. Once the flags are set, few lines hold a place marked.
    byte_classes::WordRows rowsMarked() const { return wantedRows_ | 1u << line_rules::functionRow; }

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
        LineBits bits = scanned.bitsAt(at.position);
        for (;;) {
            const std::size_t start = at.position;
            const std::size_t end = bits.lineBytes != 0
                                        ? start + static_cast<std::size_t>(std::countr_zero(bits.lineBytes))
                                        : scanned.nextLineByte(start);
            if (end >= endLimit) {
                if (end + 1 >= scannedEnd && scannedEnd < fill_) stop = Stop::StretchEnd;
                break;
            }
            // Where the next line begins, told by the maps alone, so that the next line need not
            // wait for a load of this one's end bytes: past a second line byte right after the
            // end too. Two in a row are CR LF, or an end and an empty line, which gives nothing.
            const std::uint64_t fromEnd = bits.lineBytes != 0 ? bits.lineBytes >> (end - start)
                                                              : scanned.bitsAt(end).lineBytes;
            std::size_t next = end + 1 + (fromEnd >> 1 & 1u);
            // The next line's bits, looked up before this line's branches: a branch of this line
            // that goes the unforeseen way then does not undo the lookup with it.
            LineBits nextBits = scanned.bitsAt(next);
            // The end byte and the one after it, the first in the low byte.
            std::uint16_t endBytes;
            std::memcpy(&endBytes, in_ + end, sizeof endBytes);
            const auto endByte = static_cast<unsigned char>(endBytes);
            if (endByte != carriageReturn && endByte != lineFeed) break;
            // But a 0 or the mark after the end begins the next line.
            const auto nextByte = static_cast<unsigned char>(endBytes >> 8);
            if (next != end + 1 && nextByte != carriageReturn && nextByte != lineFeed) [[unlikely]] {
                next = end + 1;
                nextBits = scanned.bitsAt(next);
            }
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
            at.out = written;
            at.position = next;
            bits = nextBits;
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
            if (!line_rules::holdsStatementKeyword(bytes, length)) {
                // A data line of a FUNCTION: copied without a number, less one leading blank.
                ++line.linesWritten;
                return write<isShort>(out, start + line_rules::dataLineSkip(bytes), end);
            }
            line.follower = false;
            state_.followerMode = false;
        }
        const byte_classes::LineStart first = byte_classes::lineStart(bytes);
        if (line_rules::isCommentLine(first)) {
            ++line.linesWritten;
            return write<isShort>(out, start, end);
        }
        // A statement line: the counter's text, then what follows the old number.
        const std::size_t rest = start + line_rules::oldNumberLength(bytes, first);
        std::memcpy(out, line.counter.bytes(), CounterText::room);
        const std::size_t numberSize = line.counter.size();
        if (!line.counter.advance()) return nullptr;
        ++line.linesWritten;
        out += numberSize;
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
            byte_classes::copy64(out, in_ + from);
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
    // so every place lies in the rest.
    template <bool isShort>
    void noteReminders(std::size_t start, std::uint64_t starts, std::size_t rest, std::size_t end,
                       std::size_t numberSize, LineState& line) {
        // Most lines, with the scan marking only the words sought; a long line has further places.
        if (isShort && starts == 0) return;
        line_rules::WordsFound found;
        const char* const lineEnd = in_ + end;
        for (; starts != 0; starts &= starts - 1) {
            line_rules::noteWordsAt(in_ + start + static_cast<std::size_t>(std::countr_zero(starts)), lineEnd, found);
        }
        if (!isShort) {
            // A long line's further places, a look at the scan's bits at a time.
            for (std::size_t from = start + LineBits::places; from < end; from += LineBits::places) {
                std::uint64_t more = scanned_->wordStartsFrom(from) & line_rules::placesBefore(std::min(end - from, LineBits::places));
                for (; more != 0; more &= more - 1) {
                    line_rules::noteWordsAt(in_ + from + static_cast<std::size_t>(std::countr_zero(more)), lineEnd, found);
                }
            }
        }
        if (found.words == 0) return;
        if (line_rules::startsFollowerMode(found)) {
            line.follower = true;
            state_.followerMode = true;
        }
        // The words whose flags are set already need no second search, unless places are wanted.
        found.words &= wantedRows_;
        if (found.words == 0) return;
        const ReminderFlags met = line_rules::remindersMet<isShort>(found, in_ + rest, lineEnd, numberSize);
        line.flags |= met;
        // The line's number in the new model file: the one this line is written as.
        if (places_ != nullptr && met.any()) places_->note(line.linesWritten, met);
    }

    // The rows whose conditions are searched for: those whose flags are not set yet, or all of
    // them when places are wanted. The words looked for are these and FUNCTION, which also
    // starts follower mode.
    static unsigned rowsWanted(const ReminderFlags& flags, bool placesWanted) {
        unsigned rows = 0;
        for (std::size_t row = 0; row < reminderCount; ++row) {
            if (!flags.has(row) || placesWanted) rows |= 1u << row;
        }
        return rows;
    }

    const ScannedBlock* scanned_ = nullptr;
    PassState& state_;
    const char* const in_;
    const std::size_t fill_;
    const std::size_t readable_;
    char* const outEnd_;
    ReminderPlaces* const places_;
    const unsigned wantedRows_;
};

}  // namespace

void renumberWholeLines(PassState& state, FileTable& files) {
    // Between lines, as the line step's loop does; within a block, fetching the next one does.
    checkForSignal();
    const InputBlock input = lendInputBlock(files, oldModelFile);
    if (input.position >= input.fill) return;
    // A block that holds no line end from here, as blocks read a few bytes at a time mostly
    // do, holds no whole line: not worth setting up for.
    if (nextLineByte(input.bytes, input.position, input.fill, false) >= input.fill) return;
    const OutputBlock output = lendOutputBlock(files, newModelFile);
    if (output.capacity - output.fill < shortLineRoom) return;

    WholeLineRun run(state, input, output);
    LineState line{CounterText(state.lineCounter, state.increment), state.followerMode, state.linesWritten, ReminderFlags{}};
    Progress progress{input.position, output.bytes + output.fill};
    // The block is scanned a stretch at a time, each twice as long as the one before: the
    // first is short, since the line step may need the next line again soon.
    BlockScan scan;
    for (std::size_t stretch = firstStretch;; stretch = std::min(2 * stretch, BlockScan::mostBytes)) {
        const std::size_t from = progress.position;
        const std::size_t scannedEnd = std::min(input.fill, from / 64 * 64 + stretch);
        scan.scan(input.bytes, from, scannedEnd, byte_classes::Form::Best, run.rowsMarked());
        if (run.run(scan.scanned(), scannedEnd, progress, line) != Stop::StretchEnd) break;
        // A line longer than the longest stretch is too long for the line step as well.
        if (progress.position == from && stretch == BlockScan::mostBytes) break;
    }

    deliverInput(input, progress.position);
    storeOutput(output, static_cast<std::size_t>(progress.out - output.bytes));
    state.lineCounter = line.counter.value();
    state.linesWritten = line.linesWritten;
    state.reminders |= line.flags;
}

}  // namespace renumber
