// The report lines of the batch form, written into memory: every line number as its decimal
// digits however the numbers step, the reminders of one line in the report's order, long
// names, and the lines around the places.

#include "renumber/batch_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renumber/batch_streams.h"

namespace renumber {
namespace {

class MemoryStream final : public OutputStream {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    bool flush() override { return true; }
    const StreamFailure& failure() const override { return none_; }
    std::string text;

private:
    StreamFailure none_;
};

ReminderFlags rows(std::initializer_list<std::size_t> set) {
    ReminderFlags flags;
    for (const std::size_t row : set) flags.add(row);
    return flags;
}

constexpr std::size_t functionRow = reminderRow("FUNCTION");
constexpr std::size_t transferRow = reminderRow("TRANSFER");
constexpr std::size_t variableRow = reminderRow("VARIABLE");
constexpr std::size_t rmultRow = reminderRow("RMULT");

TEST(BatchReport, EveryLineNumberIsWrittenWhateverTheStepsBetween) {
    std::vector<std::uint64_t> lines;
    for (std::uint64_t line = 1; line <= 120; ++line) lines.push_back(line);
    // Steps of the counting and jumps past it, across every change in the count of digits.
    for (const std::uint64_t line : {999ull, 1000ull, 1009ull, 1010ull, 1026ull, 1027ull, 99999ull, 100015ull,
                                     100016ull, 9999999ull, 10000000ull, 18446744073709551615ull}) {
        lines.push_back(line);
    }
    // Counted up one at a time into one more digit, and past the most digits counted up.
    for (const std::uint64_t from : {9999990ull, 99999990ull}) {
        for (std::uint64_t line = from; line <= from + 25; ++line) lines.push_back(line);
    }
    MemoryStream stream;
    BatchReport report(stream, "OLD.GPS", "NEW.GPS");
    std::string expected;
    for (const std::uint64_t line : lines) {
        report.note(line, 0, rows({rmultRow}));
        expected += "NEW.GPS:" + std::to_string(line) + ": note: Please Keep RMULT seeds under 100,000,000.\n";
    }
    report.flush();
    EXPECT_EQ(stream.text, expected);
}

TEST(BatchReport, LinesOfOnePlaceFollowTheReportsOrder) {
    MemoryStream stream;
    BatchReport report(stream, "in/OLD.GPS", "out/NEW.GPS");
    report.note(7, 0, rows({rmultRow, functionRow, variableRow, transferRow}));
    report.note(9, 0, ReminderFlags{});
    report.note(12, 0, rows({variableRow}));
    report.droppedZeros(0);
    report.droppedZeros(3);
    report.closing(compatibilityReminder);
    report.flush();
    EXPECT_EQ(stream.text,
              "out/NEW.GPS:7: note: Random FUNCTION detected. See Instructions.\n"
              "out/NEW.GPS:7: note: See Instructions for Fractional Mode TRANSFERs.\n"
              "out/NEW.GPS:7: note: Please Fully Parenthesize Expressions.\n"
              "out/NEW.GPS:7: note: Please Keep RMULT seeds under 100,000,000.\n"
              "out/NEW.GPS:12: note: Please Fully Parenthesize Expressions.\n"
              "in/OLD.GPS: warning: 3 bytes 0 dropped; this may not be a text model\n"
              "out/NEW.GPS: note: Please Set the ZELTRAN Compatibility Setting.\n");
}

TEST(BatchReport, EveryLineSaysItsKindAfterItsPlace) {
    MemoryStream stream;
    BatchReport report(stream, "in/OLD.GPS", "out/NEW.GPS");
    report.note(3, 0, rows({rmultRow}));
    report.line(report.oldName(), 17, ReportKind::Warning, "a warning at a line of the old model");
    report.line(report.oldName(), 2, ReportKind::Note, "a note at a line of the old model");
    report.note(4, 0, rows({variableRow}));
    report.line(report.newName(), 0, ReportKind::Warning, "a warning on the whole file");
    report.flush();
    EXPECT_EQ(stream.text,
              "out/NEW.GPS:3: note: Please Keep RMULT seeds under 100,000,000.\n"
              "in/OLD.GPS:17: warning: a warning at a line of the old model\n"
              "in/OLD.GPS:2: note: a note at a line of the old model\n"
              "out/NEW.GPS:4: note: Please Fully Parenthesize Expressions.\n"
              "out/NEW.GPS: warning: a warning on the whole file\n");
}

TEST(BatchReport, NamesOfAnyLengthAndManyLinesComeOutWhole) {
    for (const std::size_t length : {1u, 30u, 31u, 32u, 33u, 200u, 70000u}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'N');
        MemoryStream stream;
        BatchReport report(stream, "OLD", name);
        std::string expected;
        for (std::uint64_t line = 1; line <= 3000; line += 2) {
            report.note(line, 0, rows({transferRow}));
            expected += name + ":" + std::to_string(line) + ": note: See Instructions for Fractional Mode TRANSFERs.\n";
        }
        report.droppedZeros(1);
        report.flush();
        EXPECT_TRUE(stream.text == expected + "OLD: warning: 1 byte 0 dropped; this may not be a text model\n");
    }
}

}  // namespace
}  // namespace renumber
