#pragma once
// Counting the line ends of a model's bytes by the line rules, so that a line can be named by
// its number in the old model file.

#include <cstdint>
#include <string_view>

namespace renumber {

struct FileTable;

/// The line ends in `bytes`: each 13, and each 10 that does not come right after a 13 (which
/// belongs to that line end). `afterCarriageReturn` says whether the byte before `bytes` was a
/// 13, and is left saying it of the last byte, so a file is counted a piece at a time.
std::uint64_t countLineEnds(std::string_view bytes, bool& afterCarriageReturn) noexcept;

/// Where the line that readLine delivered last, or failed on, stands in a file.
struct LinePlace {
    std::uint64_t number = 0;  // counted from 1; 0 when it cannot be told
    bool tooLong = false;      // the line was longer than a line may be, and was not delivered
};

/// The place of the line that readLine delivered last, or failed on, in the file open for
/// reading as `fileNumber`. A named ordinary file is read again up to that line; any other has
/// counted its line ends as it went. Raises nothing; only for reports of a run that failed.
LinePlace placeOfLastLine(FileTable& files, int fileNumber) noexcept;

}  // namespace renumber
