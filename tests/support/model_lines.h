#pragma once
// The lines a model holds by the line rules, worked out directly from its bytes, so the file
// service can be checked against them by its tests and its fuzz target; and fuzz bytes
// widened into a model.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace renumber::testing {

/// The longest line the reader delivers; one byte more stops the run.
inline constexpr std::size_t longestModelLine = 32766;

/// The most expandModel makes: room for two lines beyond the longest, and still quick to run.
inline constexpr std::size_t largestExpandedModel = 70000;

/// The fuzz bytes as they are, except that 0xFE c v stands for the byte v repeated
/// (c + 1) * 200 times, so a short input can hold lines near and beyond the longest; cut at
/// largestExpandedModel bytes. Into `model`, whose room is used again from input to input.
void expandModel(std::string_view bytes, std::string& model);

/// The lines of a disk file by the line rules, and whether the line after them is too long.
struct ModelLines {
    std::vector<std::string> lines;
    bool endsInTooLongLine = false;
};

/// 13, 10 and 13 10 end a line (a 10 right after a line-ending 13 is part of that end), so
/// neither is ever part of a line; 0 is dropped; 26 ends the file; a UTF-8 byte-order mark at
/// the very start is dropped.
ModelLines splitModel(std::string_view content);

/// The next place of one byte at or after a place, kept until it is passed, so each byte of a
/// model is searched once however many lines it holds: under the fuzz targets' coverage
/// counting, a loop over every byte here would cost more than the pass it checks.
class NextByte {
public:
    NextByte(std::string_view text, char byte) : text_(text), byte_(byte) {}
    std::size_t from(std::size_t at) {
        if (next_ < at || !found_) {
            const void* hit = at < text_.size() ? std::memchr(text_.data() + at, byte_, text_.size() - at) : nullptr;
            next_ = hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data()) : text_.size();
            found_ = true;
        }
        return next_;
    }

private:
    std::string_view text_;
    char byte_;
    std::size_t next_ = 0;
    bool found_ = false;
};

/// The lines of splitModel one by one, without keeping them: calls each(line) for each, the
/// line a view that lasts for the call, until each gives back false. True when the lines
/// given are followed by one too long, which is not given.
template <typename Each>
bool forEachModelLine(std::string_view content, Each&& each) {
    // Nothing after the end-of-file mark exists as far as reading goes, nor a byte-order mark
    // at the very start.
    std::string_view file = content.substr(0, content.find('\x1a'));
    if (content.starts_with("\xEF\xBB\xBF")) file.remove_prefix(3);
    NextByte lineFeeds(file, '\n');
    NextByte carriageReturns(file, '\r');
    NextByte zeros(file, '\0');
    std::string withoutZeros;
    std::size_t at = 0;
    while (at < file.size()) {
        const std::size_t end = std::min(lineFeeds.from(at), carriageReturns.from(at));
        std::string_view line = file.substr(at, end - at);
        if (zeros.from(at) < end) {
            // The line's bytes less its zeros, a stretch between zeros at a time.
            withoutZeros.clear();
            for (std::size_t from = at; from < end;) {
                const std::size_t zero = std::min(zeros.from(from), end);
                withoutZeros.append(file, from, zero - from);
                from = zero + 1;
            }
            line = withoutZeros;
        }
        if (line.size() > longestModelLine) return true;
        if (!each(line)) return false;
        // A 10 right after a line-ending 13 is part of that end.
        at = end + (end < file.size() && file[end] == '\r' && end + 1 < file.size() && file[end + 1] == '\n' ? 2 : 1);
    }
    return false;
}

}  // namespace renumber::testing
