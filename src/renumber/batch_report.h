#pragma once
// The lines a batch run reports, in the form compilers use, so editors can jump to each place:
// "NEW:LINE: MESSAGE" for every reminder a line of the new model meets, then "NEW: MESSAGE"
// for the reminder that is always given.

#include <cstdint>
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

private:
    OutputStream& stream_;
    std::string oldSpec_;
    std::string newSpec_;
};

}  // namespace renumber
