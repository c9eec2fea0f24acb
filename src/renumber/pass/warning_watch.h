#pragma once
// The pass's watch for the warnings: where the dialect's rules have surely broken the model.
// The pass tells it of the few lines that a cheap look sends it; it tells most warnings at
// once, at their line of the old model, and gathers the few that are told once for the model.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace renumber {

/// Where the warnings go: the batch form's report.
class WarningLines {
public:
    /// The number, from 1, of the old model's line that begins `oldOffset` bytes into its file;
    /// 0 when it cannot be told. Asked in the order of the model.
    virtual std::uint64_t lineAt(std::uint64_t oldOffset) = 0;
    /// One warning at line `oldLine` of the old model; 0 for the model as a whole.
    virtual void warning(std::uint64_t oldLine, std::string_view message) = 0;

protected:
    ~WarningLines() = default;
};

class WarningWatch {
public:
    explicit WarningWatch(WarningLines& lines) : lines_(lines) {}

    /// A statement line as read, whose old number took its first `numberLength` bytes, and which
    /// begins `oldOffset` bytes into the old model file. `endedData`: it ended a FUNCTION's data.
    void statementLine(std::string_view line, std::size_t numberLength, bool endedData, std::uint64_t oldOffset);
    /// A FUNCTION's data line as read, copied without a number.
    void dataLine(std::string_view line, std::uint64_t oldOffset);
    /// The statement line at `oldOffset` got the new number `number` (as written), not greater
    /// than the one of the statement line before it.
    void numberDidNotGrow(std::string_view number, std::uint64_t oldOffset);
    /// The model ended at a byte 26 that stands `markOffset` bytes into the file, with more
    /// after it: `bytesAfter` of them when `counted`.
    void endedAtMark(std::uint64_t markOffset, bool counted, std::uint64_t bytesAfter);
    /// The warnings told once for the model, at the first of their lines; after the pass.
    void finish();

private:
    // A warning told once for the model: at its first line, with the count of its lines.
    struct Gathered {
        std::uint64_t count = 0;
        std::uint64_t firstLine = 0;
        std::string message;  // of the first line
    };
    void gather(Gathered& gathered, std::uint64_t oldOffset, std::string message);
    void tell(const Gathered& gathered);
    void keywordsInCapitalsOnly(std::string_view words, std::uint64_t oldOffset);

    WarningLines& lines_;
    Gathered otherCase_;
    Gathered notGrowing_;
};

}  // namespace renumber
