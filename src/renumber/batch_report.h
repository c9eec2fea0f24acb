#pragma once
// The lines a batch run reports, in the form compilers use, so editors can jump to each place
// and tell notes from warnings: "FILE:LINE: KIND: MESSAGE", or "FILE: KIND: MESSAGE" for the
// file as a whole. Every reminder a line of the new model meets is a note at that line, and the
// reminder that is always given a note on the new model.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "renumber/pass/pass_state.h"
#include "renumber/pass/warning_watch.h"

namespace renumber {

class LineLocator;
class OutputStream;

/// What a report line tells, as its word after the place says.
enum class ReportKind { Note, Warning };

/// Which model's lines the reminders are noted at: the new one as it is written, or, when a
/// model is checked, the old one.
enum class NotesAt { NewModel, OldModel };

class BatchReport final : public ReminderPlaces, public WarningLines {
public:
    /// `oldName` and `newName` are the files as the lines name them: the old model and the
    /// one whose lines the reminders are noted at.
    BatchReport(OutputStream& stream, std::string_view oldName, std::string_view newName,
                NotesAt notesAt = NotesAt::NewModel);

    /// A "NEW:LINE: note: MESSAGE" line for each reminder `met` by line `newModelLine` of the
    /// new model, counted from 1, in the report's order; at the line of the old model that
    /// begins at `oldOffset` when the notes are the old model's.
    void note(std::uint64_t newModelLine, std::uint64_t oldOffset, const ReminderFlags& met) override;
    /// The old model's lines are told by `locator` from here on; none (null) are told after.
    void locateOldLinesWith(LineLocator* locator) { locator_ = locator; }
    std::uint64_t lineAt(std::uint64_t oldOffset) override;
    /// "OLD:LINE: warning: MESSAGE", or "OLD: warning: MESSAGE" for a line of 0.
    void warning(std::uint64_t oldLine, std::string_view message) override;
    /// "OLD: warning: N bytes 0 dropped; this may not be a text model", for `count` above 0.
    void droppedZeros(std::uint64_t count);
    /// How many warnings were told.
    std::uint64_t warnings() const { return warnings_; }
    /// "NEW: note: MESSAGE".
    void closing(std::string_view message);
    /// "FILE:LINE: KIND: MESSAGE", or "FILE: KIND: MESSAGE" for a `line` of 0.
    void line(std::string_view file, std::uint64_t line, ReportKind kind, std::string_view message);
    /// The names the lines give the two files.
    std::string_view oldName() const { return oldName_; }
    std::string_view newName() const { return std::string_view(place_).substr(0, place_.size() - 1); }
    /// Hands the lines collected so far to the stream.
    void flush();
    /// The lines from now on go to `stream`, those collected so far to the one before.
    void sendTo(OutputStream& stream);

private:
    void add(std::string_view bytes);

    OutputStream* stream_;
    NotesAt notesAt_;
    LineLocator* locator_ = nullptr;
    std::uint64_t warnings_ = 0;
    std::string oldName_;
    std::string place_;  // "NEW:"
    std::array<char, 32> paddedPlace_{};  // the same, when it fits, for one fixed-size move
    // For each reminder ": note: MESSAGE\n", padded so that it is copied in one fixed-size move.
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
