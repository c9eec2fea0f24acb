#include "renumber/batch_report.h"

#include <charconv>
#include <cstring>

#include "renumber/batch_streams.h"

namespace renumber {

namespace {

constexpr std::size_t collectedBytes = 256 * 1024;
// Room kept after the lines, so that the fixed-size moves of a place may go past its end.
constexpr std::size_t slack = 128;

}  // namespace

BatchReport::BatchReport(OutputStream& stream, std::string_view oldSpec, std::string_view newSpec)
    : stream_(stream),
      oldSpec_(oldSpec),
      place_(std::string(newSpec) + ":"),
      lines_(new char[collectedBytes + slack]) {
    digits_[0] = '0';
    if (place_.size() <= paddedPlace_.size()) std::memcpy(paddedPlace_.data(), place_.data(), place_.size());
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
    constexpr std::uint64_t fewestToDivide = 16;
    if (line < line_ || line - line_ > fewestToDivide) {
        digitCount_ = static_cast<std::size_t>(std::to_chars(digits_.data(), digits_.data() + digits_.size(), line).ptr -
                                               digits_.data());
        line_ = line;
        return;
    }
    for (; line_ < line; ++line_) {
        std::size_t at = digitCount_;
        while (at > 0 && digits_[at - 1] == '9') digits_[--at] = '0';
        if (at > 0) {
            ++digits_[at - 1];
        } else {
            std::memmove(digits_.data() + 1, digits_.data(), digitCount_++);
            digits_[0] = '1';
        }
    }
}

void BatchReport::note(std::uint64_t newModelLine, const ReminderFlags& met) {
    advanceTo(newModelLine);
    const std::string_view number(digits_.data(), digitCount_);
    for (std::size_t row = 0; row < reminderCount; ++row) {
        if (!met.has(row)) continue;
        const Tail& tail = tails_[row];
        const std::size_t size = place_.size() + number.size() + tail.size;
        if (fill_ + size > collectedBytes) flush();
        if (tail.size == 0 || size > collectedBytes) {
            add(place_);
            add(number);
            add(": ");
            add(reminderWords[row].message);
            add("\n");
            continue;
        }
        // Every place is this: the name, the number, and the tail in one move of 64 bytes.
        char* at = lines_.get() + fill_;
        if (place_.size() <= paddedPlace_.size()) {
            std::memcpy(at, paddedPlace_.data(), paddedPlace_.size());
        } else {
            std::memcpy(at, place_.data(), place_.size());
        }
        at += place_.size();
        std::memcpy(at, digits_.data(), digits_.size());
        at += number.size();
        std::memcpy(at, tail.bytes.data(), sizeof tail.bytes);
        fill_ += size;
    }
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
