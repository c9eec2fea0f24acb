#pragma once
// The lines a model holds by the line rules, worked out directly from its bytes, so the file
// service can be checked against them by its tests and its fuzz target; and fuzz bytes
// widened into a model.

#include <cstddef>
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
/// largestExpandedModel bytes.
std::string expandModel(std::string_view bytes);

/// The lines of a disk file by the line rules, and whether the line after them is too long.
struct ModelLines {
    std::vector<std::string> lines;
    bool endsInTooLongLine = false;
};

/// 13, 10 and 13 10 end a line (a 10 right after a line-ending 13 is part of that end), so
/// neither is ever part of a line; 0 is dropped; 26 ends the file.
ModelLines splitModel(std::string_view content);

}  // namespace renumber::testing
