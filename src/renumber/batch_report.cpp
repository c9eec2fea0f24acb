#include "renumber/batch_report.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "renumber/batch_streams.h"

namespace renumber {

namespace {

// Room kept after the lines, so that the fixed-size moves of a place may go past its end.
constexpr std::size_t slack = 128;
// A name longer than this goes the slow way; any other place is a few moves.
constexpr std::size_t longestQuickName = 4096;
constexpr std::size_t mostDigits = 20;

constexpr unsigned wordDigits = 8;
constexpr std::uint64_t byteOnes = 0x0101010101010101;

// The digits of `line` packed first in the lowest byte, and their count; 0 when they do not fit
// a word, or when a stored word would not hold them in the order they are written.
unsigned packDigits(std::uint64_t line, std::uint64_t& word) {
    char text[mostDigits];
    const auto count = static_cast<unsigned>(std::to_chars(text, text + sizeof text, line).ptr - text);
    if (count > wordDigits || std::endian::native != std::endian::little) return 0;
    word = 0;
    std::memcpy(&word, text, count);
    return count;
}

}  // namespace

BatchReport::BatchReport(OutputStream& stream, std::string_view oldSpec, std::string_view newSpec)
    : stream_(stream),
      oldSpec_(oldSpec),
      place_(std::string(newSpec) + ":"),
      lines_(new char[collectedBytes + slack]) {
    if (place_.size() <= paddedPlace_.size()) std::memcpy(paddedPlace_.data(), place_.data(), place_.size());
    // A long name sends every row the slow way, as does a message too long for a tail's move.
    if (place_.size() > longestQuickName) return;
    for (std::size_t row = 0; row < reminderCount; ++row) {
        const std::string tail = ": " + std::string(reminderWords[row].message) + "\n";
        static_assert(sizeof(Tail::bytes) >= 2 + 48 + 1);
        if (tail.size() > tails_[row].bytes.size()) continue;  // such a row goes the slow way
        std::memcpy(tails_[row].bytes.data(), tail.data(), tail.size());
        tails_[row].size = tail.size();
    }
}

void BatchReport::add(std::string_view bytes) {
    if (fill_ + bytes.size() > collectedBytes) flush();
    if (bytes.size() > collectedBytes) return stream_.write(bytes);
    std::memcpy(lines_.get() + fill_, bytes.data(), bytes.size());
    fill_ += bytes.size();
}

void BatchReport::advanceTo(std::uint64_t line) {
    constexpr std::uint64_t fewestToRepack = 16;
    if (digitCount_ == 0 || line < line_ || line - line_ > fewestToRepack) {
        line_ = line;
        digitCount_ = packDigits(line, digitWord_);
        return;
    }
    for (; line_ < line; ++line_) {
        if (!countUp()) {
            line_ = line;
            digitCount_ = 0;
            return;
        }
    }
}

bool BatchReport::countUp() {
    // With the last digit in the top byte, the nines it ends in are the top bytes equal to '9':
    // the digit before them goes up by one, and they become '0'.
    const unsigned shift = 8 * (wordDigits - digitCount_);
    std::uint64_t top = digitWord_ << shift;
    const auto nines = static_cast<unsigned>(std::countl_zero(top ^ (byteOnes * '9'))) / 8;
    if (nines == digitCount_) {
        if (digitCount_ == wordDigits) return false;
        // 9...9 becomes 10...0, one digit longer.
        digitWord_ = ((byteOnes * '0') >> (8 * (wordDigits - 1 - digitCount_))) + 1;
        ++digitCount_;
        return true;
    }
    top += std::uint64_t{1} << (8 * (wordDigits - 1 - nines));
    if (nines > 0) top -= (byteOnes * 9) & (~std::uint64_t{0} << (8 * (wordDigits - nines)));
    digitWord_ = top >> shift;
    return true;
}

void BatchReport::note(std::uint64_t newModelLine, const ReminderFlags& met) {
    advanceTo(newModelLine);
    for (unsigned long rows = met.set.to_ulong(); rows != 0; rows &= rows - 1) {
        const auto row = static_cast<std::size_t>(std::countr_zero(rows));
        const Tail& tail = tails_[row];
        if (tail.size == 0) {
            slowPlace(row);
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
        if (digitCount_ != 0) {
            std::memcpy(at, &digitWord_, sizeof digitWord_);
            at += digitCount_;
        } else {
            at = std::to_chars(at, at + mostDigits, line_).ptr;
        }
        std::memcpy(at, tail.bytes.data(), sizeof tail.bytes);
        fill_ = static_cast<std::size_t>(at - lines_.get()) + tail.size;
    }
}

void BatchReport::slowPlace(std::size_t row) {
    char digits[mostDigits];
    const char* end = std::to_chars(digits, digits + sizeof digits, line_).ptr;
    add(place_);
    add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    add(": ");
    add(reminderWords[row].message);
    add("\n");
}
void BatchReport::droppedZeros(std::uint64_t count) {
    if (count == 0) return;
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, count).ptr;
    add(oldSpec_);
    add(": warning: ");
    add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    add(count == 1 ? " byte 0 dropped" : " bytes 0 dropped");
    add("; this may not be a text model\n");
}

void BatchReport::closing(std::string_view message) {
    add(place_.substr(0, place_.size() - 1));
    add(": ");
    add(message);
    add("\n");
}

void BatchReport::flush() {
    stream_.write(std::string_view(lines_.get(), fill_));
    fill_ = 0;
}

}  // namespace renumber
