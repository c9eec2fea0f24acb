#include "renumber/batch_report.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "renumber/batch_streams.h"
#include "services/files/line_locator.h"
#include "services/text/decimal_digits.h"

namespace renumber {

namespace {

// Room kept after the lines, so that the fixed-size moves of a place may go past its end.
constexpr std::size_t slack = 128;
// A name longer than this goes the slow way; any other place is a few moves.
constexpr std::size_t longestQuickName = 4096;
constexpr std::size_t mostDigits = 20;

std::string_view kindWord(ReportKind kind) {
    return kind == ReportKind::Warning ? "warning" : "note";
}

}  // namespace

BatchReport::BatchReport(OutputStream& stream, std::string_view oldName, std::string_view newName, NotesAt notesAt)
    : stream_(&stream),
      notesAt_(notesAt),
      oldName_(oldName),
      place_(std::string(newName) + ":"),
      lines_(new char[collectedBytes + slack]) {
    if (place_.size() <= paddedPlace_.size()) std::memcpy(paddedPlace_.data(), place_.data(), place_.size());
    // A long name sends every row the slow way, as does a message too long for a tail's move.
    if (place_.size() > longestQuickName) return;
    for (std::size_t row = 0; row < reminderCount; ++row) {
        const std::string tail = ": note: " + std::string(reminderWords[row].message) + "\n";
        static_assert(sizeof(Tail::bytes) >= 8 + 48 + 1);
        if (tail.size() > tails_[row].bytes.size()) continue;  // such a row goes the slow way
        std::memcpy(tails_[row].bytes.data(), tail.data(), tail.size());
        tails_[row].size = tail.size();
    }
}

void BatchReport::add(std::string_view bytes) {
    if (fill_ + bytes.size() > collectedBytes) flush();
    if (bytes.size() > collectedBytes) return stream_->write(bytes);
    std::memcpy(lines_.get() + fill_, bytes.data(), bytes.size());
    fill_ += bytes.size();
}

void BatchReport::advanceTo(std::uint64_t line) {
    // Beyond the digits a word holds, the line's number is written out from line_ alone.
    constexpr std::uint64_t fewestToRepack = 16;
    if (line < decimal_digits::limit) {
        digits_ = line < line_ || line - line_ > fewestToRepack
                      ? decimal_digits::of(line)
                      : decimal_digits::add(digits_, decimal_digits::of(line - line_));
    }
    line_ = line;
}

void BatchReport::note(std::uint64_t newModelLine, std::uint64_t oldOffset, const ReminderFlags& met) {
    const std::uint64_t noted = notesAt_ == NotesAt::NewModel ? newModelLine : lineAt(oldOffset);
    advanceTo(noted);
    for (unsigned long rows = met.set.to_ulong(); rows != 0; rows &= rows - 1) {
        const auto row = static_cast<std::size_t>(std::countr_zero(rows));
        const Tail& tail = tails_[row];
        // A line that cannot be told is noted on the file as a whole.
        if (tail.size == 0 || noted == 0) {
            line(newName(), line_, ReportKind::Note, reminderWords[row].message);
            continue;
        }
        if (fill_ + place_.size() + mostDigits + tail.size > collectedBytes) flush();
        // The name, the number and the tail, each in a move of fixed size where it fits one.
        char* at = lines_.get() + fill_;
        if (place_.size() <= paddedPlace_.size()) {
            std::memcpy(at, paddedPlace_.data(), paddedPlace_.size());
        } else {
            std::memcpy(at, place_.data(), place_.size());
        }
        at += place_.size();
        if (line_ < decimal_digits::limit) {
            const int count = decimal_digits::count(digits_);
            const std::uint64_t digits = decimal_digits::characters(digits_, count);
            std::memcpy(at, &digits, sizeof digits);
            at += count;
        } else {
            at = std::to_chars(at, at + mostDigits, line_).ptr;
        }
        std::memcpy(at, tail.bytes.data(), sizeof tail.bytes);
        fill_ = static_cast<std::size_t>(at - lines_.get()) + tail.size;
    }
}

void BatchReport::line(std::string_view file, std::uint64_t line, ReportKind kind, std::string_view message) {
    add(file);
    if (line != 0) {
        char digits[mostDigits];
        const char* end = std::to_chars(digits, digits + sizeof digits, line).ptr;
        add(":");
        add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    add(": ");
    add(kindWord(kind));
    add(": ");
    add(message);
    add("\n");
}

std::uint64_t BatchReport::lineAt(std::uint64_t oldOffset) {
    return locator_ != nullptr ? locator_->lineAt(oldOffset) : 0;
}

void BatchReport::warning(std::uint64_t oldLine, std::string_view message) {
    ++warnings_;
    line(oldName_, oldLine, ReportKind::Warning, message);
}

void BatchReport::droppedZeros(std::uint64_t count) {
    if (count == 0) return;
    const std::string counted = std::to_string(count) + (count == 1 ? " byte 0 dropped" : " bytes 0 dropped");
    warning(0, counted + "; this may not be a text model");
}

void BatchReport::closing(std::string_view message) {
    line(newName(), 0, ReportKind::Note, message);
}

void BatchReport::sendTo(OutputStream& stream) {
    flush();
    stream_ = &stream;
}

void BatchReport::flush() {
    stream_->write(std::string_view(lines_.get(), fill_));
    fill_ = 0;
}

}  // namespace renumber
