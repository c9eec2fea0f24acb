#include "renumber/pass/block_pass.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "renumber/pass/block_scan.h"
#include "renumber/pass/byte_classes.h"
#include "renumber/pass/counter_text.h"
#include "renumber/pass/line_rules.h"
#include "renumber/pass/renumber_line.h"
#include "renumber/pass/warning_look.h"
#include "renumber/pass/warning_watch.h"
#include "services/errors/signals.h"
#include "services/files/block_access.h"
#include "services/files/byte_scan.h"
#include "services/files/file_table.h"
#include "services/text/number_text.h"

namespace renumber {

namespace {

// A line up to this long is sure to fit with its new number, and longer ones go to the line
// step, which stops the run where they do not.
constexpr std::size_t longestWholeLine = TextValue::maxLength - longestNumberText - 1;
// Short lines are copied as one piece of this many bytes.
constexpr std::size_t shortCopy = 64;
// Lines shorter than the span a look at the scan's bits gives, nearly all of them, are copied
// as one piece of `shortCopy` bytes: their bytes and CR LF fit in it.
constexpr std::size_t longestShortLine = LineBits::span - 1;
static_assert(longestShortLine + 2 <= shortCopy);
// The most a short line makes the loop write past its place in the new model file's block:
// the counter's text stored whole, then the copy after the longest number text.
constexpr std::size_t shortLineSpace = longestNumberText + shortCopy;
// And how far past a line's end the rules may read in the old model file's block.
constexpr std::size_t shortLineReach = line_rules::reach;

// The first stretch of a block scanned in a call; see renumberWholeLines.
constexpr std::size_t firstStretch = 1024;

// Where the lines of one call got to, in both blocks.
struct Progress {
    std::size_t position;  // in the old model file's block
    char* out;             // in the new model file's block
};

// What the lines change as they go, held in locals of the loop; it goes into the pass state
// when the loop ends.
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
// in memory), and goes back when it returns. `watched`: the warnings are looked for, in a loop
// of their own, so that a run without them does nothing for them at any line.
template <bool watched>
class WholeLineRun {
public:
    WholeLineRun(const PassState& state, const InputBlock& input, const OutputBlock& output)
        : in_(input.bytes),
          fill_(input.fill),
          readable_(input.readable),
          outEnd_(output.bytes + output.capacity),
          places_(state.places),
          watch_(state.warnings),
          blockOffset_(input.file->blockOffset),
          wantedRows_(rowsWanted(state.reminders, state.places != nullptr)) {}

    // The openings the scan marks the candidates of: those of the words searched for, and of
    // FUNCTION, which also starts follower mode. Once the flags are set, few lines hold one.
    // Given by value: the scan is not inlined, and a run it could see into would be read
    // anew after every byte the lines write.
    byte_classes::Openings openings() const {
        return line_rules::openingsOf(wantedRows_ | line_rules::Rows{1} << line_rules::functionRow);
    }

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
            // Where the next line begins, told by the masks alone, so that the next line need
            // not wait for a load of this one's end bytes: past a second line byte right after
            // the end too, the 10 of 13 10 (lineEndSize) or the end of an empty line, which
            // gives nothing.
            const std::uint64_t fromEnd = bits.lineBytes != 0 ? bits.lineBytes >> (end - start)
                                                              : scanned.bitsAt(end).lineBytes;
            std::size_t next = end + 1 + (fromEnd >> 1 & 1u);
            // The next line's bits, looked up before this line's branches: a branch of this line
            // that goes the unforeseen way then does not undo the lookup with it.
            LineBits nextBits = scanned.bitsAt(next);
            // The end byte and the one after it, the first in the low byte, by the line-end rule.
            std::uint16_t endBytes;
            std::memcpy(&endBytes, in_ + end, sizeof endBytes);
            const auto endByte = static_cast<char>(endBytes);
            const auto after = static_cast<char>(endBytes >> 8);
            static_assert(endsLine(lineFeed), "the 10 of a 13 10 is passed over as a line byte that ends a line");
            // A 0 or the mark, where the line ends, is the line step's.
            if (!endsLine(endByte)) break;
            // A second line byte right after the end is passed over only when it ends a line too:
            // the 10 of 13 10, or an empty line. A 0 or the mark there begins the next line.
            if (next != end + 1 && !endsLine(after)) [[unlikely]] {
                next = end + 1;
                nextBits = scanned.bitsAt(next);
            }
            const std::size_t length = end - start;
            const auto space = static_cast<std::size_t>(outEnd_ - at.out);
            char* written;
            if (length <= longestShortLine) {
                if (space < shortLineSpace) break;
                written = takeLine<true>(start, end, bits.candidates, at.out, line);
            } else {
                if (length > longestWholeLine || space < length + CounterText::readable + 2) break;
                written = takeLine<false>(start, end, bits.candidates, at.out, line);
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
    // The rules of the line from `start` to `end`, renumberLine, with its output written at
    // `out` where the line stands in the block; `candidates` holds the candidates of its first
    // places. A short line may use the bytes around it that the loop checked.
    template <bool isShort>
    struct Route {
        static constexpr bool oneWindow = isShort;
        const WholeLineRun& run;
        LineState& line;
        std::size_t start;
        std::size_t end;
        std::uint64_t candidates;
        char*& out;

        void copy(std::size_t from) {
            ++line.linesWritten;
            out = run.write<isShort>(out, start + from, end);
        }
        // The counter's text, stored whole, then the counter moved on.
        std::size_t number(std::size_t) {
            std::memcpy(out, line.counter.bytes(), CounterText::readable);
            const std::size_t numberSize = line.counter.size();
            const bool grew = line.counter.grew();
            if (!line.counter.advance()) return 0;
            if constexpr (watched) {
                if (!grew) [[unlikely]] run.numberDidNotGrow(start, out, numberSize);
            }
            ++line.linesWritten;
            out += numberSize;
            return numberSize;
        }
        bool mayWarn(const byte_classes::LineStart& first, std::size_t rest, bool endedData) const {
            if constexpr (watched) {
                return warning_look::statementMayWarn(run.in_ + start, end - start, first, rest, endedData);
            }
            return false;
        }
        void warnAt(std::size_t rest, bool endedData) const { run.lookAtStatement(start, end, rest, endedData); }
        std::uint64_t endOfLine() const {
            return isShort ? std::uint64_t{1} << (end - start) : warning_look::endOfLine(end - start);
        }
        line_rules::WordsFound<> wordsIn(std::size_t) const { return run.wordsIn<isShort>(start, end, candidates); }
        line_rules::Rows wantedRows() const { return run.wantedRows_; }
        void meets(line_rules::Rows rows) {
            if (rows == 0) return;
            const ReminderFlags met = line_rules::flagsOf(rows);
            line.flags |= met;
            // The line's number in the new model file: the one this line is written as.
            if (run.places_ != nullptr) run.places_->note(line.linesWritten, run.blockOffset_ + start, met);
        }
        void copyRest(std::size_t rest) { out = run.write<isShort>(out, start + rest, end); }
    };

    // What the line step does with the line from `start` to `end`, its output written at
    // `out`; gives back where that output ends, or nothing when the counter cannot move on.
    template <bool isShort>
    [[gnu::always_inline]] char* takeLine(std::size_t start, std::size_t end, std::uint64_t candidates, char* out,
                                          LineState& line) {
        Route<isShort> route{*this, line, start, end, candidates, out};
        const LineKind kind = renumberLine(in_ + start, end - start, line.follower, route);
        if (kind == LineKind::Refused) return nullptr;
        if constexpr (watched) {
            if (kind == LineKind::Data && warning_look::dataLineMayWarn(in_ + start, route.endOfLine())) [[unlikely]] {
                lookAtDataLine(start, end);
            }
        }
        return out;
    }

    // The warnings' watch on the few lines the cheap look sends it, out of line.
    [[gnu::noinline]] void lookAtDataLine(std::size_t start, std::size_t end) const {
        watch_->dataLine(std::string_view(in_ + start, end - start), blockOffset_ + start);
    }
    [[gnu::noinline]] void lookAtStatement(std::size_t start, std::size_t end, std::size_t numberLength,
                                           bool endedData) const {
        watch_->statementLine(std::string_view(in_ + start, end - start), numberLength, endedData, blockOffset_ + start);
    }
    // `number` holds the statement's new number and its blank, `numberSize` bytes.
    [[gnu::noinline]] void numberDidNotGrow(std::size_t start, const char* number, std::size_t numberSize) const {
        watch_->numberDidNotGrow(std::string_view(number, numberSize - 1), blockOffset_ + start);
    }

    // The reminder words at the candidates of the line from `start` to `end`: `candidates` for
    // its first places, looked up beyond them for a long line.
    template <bool isShort>
    [[gnu::always_inline]] line_rules::WordsFound<> wordsIn(std::size_t start, std::size_t end,
                                                           std::uint64_t candidates) const {
        line_rules::WordsFound<> found;
        const char* const lineEnd = in_ + end;
        const std::size_t length = end - start;
        candidates &= isShort ? (std::uint64_t{1} << length) - 1 : (std::uint64_t{1} << LineBits::span) - 1;
        for (; candidates != 0; candidates &= candidates - 1) {
            line_rules::noteWordsAt(in_ + start + static_cast<std::size_t>(std::countr_zero(candidates)), lineEnd, found);
        }
        if (!isShort) {
            for (std::size_t from = start + LineBits::span; from < end; from += LineBits::span) {
                std::uint64_t more =
                    scanned_->candidatesFrom(from) & line_rules::placesBefore(std::min(end - from, LineBits::span));
                for (; more != 0; more &= more - 1) {
                    line_rules::noteWordsAt(in_ + from + static_cast<std::size_t>(std::countr_zero(more)), lineEnd, found);
                }
            }
        }
        return found;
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

    // The rows whose conditions are searched for: those whose flags are not set yet, or all of
    // them when places are wanted.
    static line_rules::Rows rowsWanted(const ReminderFlags& flags, bool placesWanted) {
        line_rules::Rows rows = 0;
        for (std::size_t row = 0; row < reminderCount; ++row) {
            if (!flags.has(row) || placesWanted) rows |= line_rules::Rows{1} << row;
        }
        return rows;
    }

    const ScannedBlock* scanned_ = nullptr;
    const char* const in_;
    const std::size_t fill_;
    const std::size_t readable_;
    char* const outEnd_;
    ReminderPlaces* const places_;
    WarningWatch* const watch_;
    const std::uint64_t blockOffset_;  // where the old model file's block begins in it
    const line_rules::Rows wantedRows_;
};

// The lines of the block from where it was delivered to, through the line step's edge.
template <bool watched>
void renumberLines(PassState& state, const InputBlock& input, const OutputBlock& output) {
    WholeLineRun<watched> run(state, input, output);
    LineState line{CounterText(state.lineCounter, state.increment, state.numberGrew), state.followerMode,
                   state.linesWritten, ReminderFlags{}};
    Progress progress{input.position, output.bytes + output.fill};
    // The block is scanned a stretch at a time, each twice as long as the one before: the
    // first is short, since the line step may need the next line again soon.
    BlockScan scan;
    const byte_classes::Openings openings = run.openings();
    for (std::size_t stretch = firstStretch;; stretch = std::min(2 * stretch, BlockScan::mostBytes)) {
        const std::size_t from = progress.position;
        const std::size_t scannedEnd = std::min(input.fill, from / 64 * 64 + stretch);
        scan.scan(input.bytes, from, scannedEnd, openings);
        if (run.run(scan.scanned(), scannedEnd, progress, line) != Stop::StretchEnd) break;
        // A line longer than the longest stretch is too long for the line step as well.
        if (progress.position == from && stretch == BlockScan::mostBytes) break;
    }

    deliverInput(input, progress.position);
    storeOutput(output, static_cast<std::size_t>(progress.out - output.bytes));
    state.lineCounter = line.counter.value();
    state.numberGrew = line.counter.grew();
    state.followerMode = line.follower;
    state.linesWritten = line.linesWritten;
    state.reminders |= line.flags;
}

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
    if (output.capacity - output.fill < shortLineSpace) return;
    if (state.warnings != nullptr) return renumberLines<true>(state, input, output);
    renumberLines<false>(state, input, output);
}

}  // namespace renumber
