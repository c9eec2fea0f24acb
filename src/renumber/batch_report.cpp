#include "renumber/batch_report.h"

#include <charconv>

#include "renumber/batch_streams.h"

namespace renumber {

namespace {

void writeNumber(OutputStream& stream, std::uint64_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    stream.write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

}  // namespace

BatchReport::BatchReport(OutputStream& stream, std::string_view oldSpec, std::string_view newSpec)
    : stream_(stream), oldSpec_(oldSpec), newSpec_(newSpec) {}

void BatchReport::note(std::uint64_t newModelLine, const ReminderFlags& met) {
    forEachReminder(met, [&](std::string_view message) {
        stream_.write(newSpec_);
        stream_.write(":");
        writeNumber(stream_, newModelLine);
        stream_.write(": ");
        stream_.write(message);
        stream_.write("\n");
    });
}

void BatchReport::droppedZeros(std::uint64_t count) {
    if (count == 0) return;
    stream_.write(oldSpec_);
    stream_.write(": warning: ");
    writeNumber(stream_, count);
    stream_.write(count == 1 ? " byte 0 dropped" : " bytes 0 dropped");
    stream_.write("; this may not be a text model\n");
}

void BatchReport::closing(std::string_view message) {
    stream_.write(newSpec_);
    stream_.write(": ");
    stream_.write(message);
    stream_.write("\n");
}

}  // namespace renumber
