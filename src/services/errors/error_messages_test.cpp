/*
 * Checks the lookup from both sides: codes named by ErrorCode must give their own text, and
 * numbers outside the table must give the fallback.
 */
#include "services/errors/error_messages.h"

#include <gtest/gtest.h>

#include "services/errors/run_error.h"

namespace renumber {
namespace {

TEST(ErrorMessages, EveryRaisedCodeHasItsMessage) {
    // A second copy of the texts, keyed by enumerator instead of number, so a wrong number in
    // either the enum or the table shows up. A new enumerator needs a row here too; nothing else
    // in this test notices it.
    const struct {
        ErrorCode code;
        const char* message;
    } cases[] = {
        {ErrorCode::IllegalFunctionCall, "Illegal function call"},
        {ErrorCode::Overflow, "Overflow"},
        {ErrorCode::OutOfMemory, "Out of memory"},
        {ErrorCode::OutOfStringSpace, "Out of string space"},
        {ErrorCode::DeviceTimeout, "Device timeout"},
        {ErrorCode::DeviceFault, "Device fault"},
        {ErrorCode::OutOfPaper, "Out of paper"},
        {ErrorCode::BadFileNameOrNumber, "Bad file name or number"},
        {ErrorCode::FileNotFound, "File not found"},
        {ErrorCode::BadFileMode, "Bad file mode"},
        {ErrorCode::FileAlreadyOpen, "File already open"},
        {ErrorCode::DeviceIOError, "Device I/O error"},
        {ErrorCode::DiskFull, "Disk full"},
        {ErrorCode::InputPastEndOfFile, "Input past end of file"},
        {ErrorCode::BadFileName, "Bad file name"},
        {ErrorCode::TooManyFiles, "Too many files"},
        {ErrorCode::DeviceUnavailable, "Device unavailable"},
        {ErrorCode::PermissionDenied, "Permission denied"},
        {ErrorCode::DiskNotReady, "Disk not ready"},
        {ErrorCode::DiskMediaError, "Disk-media error"},
        {ErrorCode::PathFileAccessError, "Path/File access error"},
        {ErrorCode::PathNotFound, "Path not found"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorMessage(static_cast<std::int16_t>(c.code)), c.message) << static_cast<int>(c.code);
    }
}

TEST(ErrorMessages, CodesWithoutAnEntryAreUnprintable) {
    // Mostly neighbours of real codes, such as 4 before 5, 26 between 25 and 27, and 77 after 76.
    // Code 0 would also reveal an unfilled table entry, and 32767 is the largest value the type
    // holds.
    for (std::int16_t code : {0, 1, 4, 8, 13, 26, 56, 63, 77, 255, -1, 32767}) {
        EXPECT_EQ(errorMessage(code), "Unprintable error") << code;
    }
}

}  // namespace
}  // namespace renumber
