#pragma once
// The lines a batch run reports, in the form compilers use, so editors can jump to each place:
// "NEW:LINE: MESSAGE" for every reminder a line of the new model meets, then "NEW: MESSAGE"
// for the reminder that is always given.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "renumber/pass/pass_state.h"

namespace renumber {

class OutputStream;

class BatchReport final : public ReminderPlaces {
public:
    /// `oldSpec` and `newSpec` are the operands as given; the lines name the files by them.
    BatchReport(OutputStream& stream, std::string_view oldSpec, std::string_view newSpec);

    /// A "NEW:LINE: MESSAGE" line for each reminder `met` by line `newModelLine` of the new
    /// model, counted from 1, in the report's order.
    void note(std::uint64_t newModelLine, const ReminderFlags& met) override;
    /// "OLD: warning: N bytes 0 dropped; this may not be a text model", for `count` above 0.
    void droppedZeros(std::uint64_t count);
    /// "NEW: MESSAGE".
    void closing(std::string_view message);
    /// Hands the lines collected so far to the stream.
    void flush();

private:
    void add(std::string_view bytes);
    void slowPlace(std::size_t row);

    OutputStream& stream_;
    std::string oldSpec_;
    std::string place_;  // "NEW:"
    std::array<char, 32> paddedPlace_{};  // the same, when it fits, for one fixed-size move
    // For each reminder ": MESSAGE\n", padded so that it is copied in one fixed-size move.
    struct Tail {
        std::array<char, 64> bytes{};
        std::size_t size = 0;
    };
    std::array<Tail, reminderCount> tails_;
    // The number of the line last noted, and its decimal digits packed into a word while they
    // fit one: the next is mostly a few lines on, and adding the difference in decimal is
    // cheaper than dividing, and stores the digits with no read of bytes just written.
    void advanceTo(std::uint64_t line);
    std::uint64_t line_ = 0;
    std::uint64_t digits_ = 0;
    // The lines collected, so that a place costs a few copies and no call.
    std::unique_ptr<char[]> lines_;
    std::size_t fill_ = 0;
};

}  // namespace renumber
