// Which report each fault of the operating system gives, where the report depends on more
// than the fault: the direction of an open, a device against a disk file, a printer.

#include "services/files/file_faults.h"

#include <gtest/gtest.h>

namespace renumber {
namespace {

struct FaultCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    FileFault fault;
    FaultSite site;
    ErrorCode code;
};

// Each FaultCase runs as a test of its own, so one wrong code does not hide the others.
class FaultReport : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultReport, IsTheOneOfTheTable) {
    EXPECT_EQ(errorForFault(GetParam().fault, GetParam().site), GetParam().code);
}

// The values go by position: step, characterDevice, printer, writing. Reordering the flags in
// FaultSite would still compile but change what these sites mean. standardOutput stays false, so
// errorForFault passes its first branch by in each case here.
constexpr FaultSite reading{FaultStep::OpeningForReading, false, false, false};
// While opening, the direction comes from the step; the writing flag matters only for InputOutput
// on a character device.
constexpr FaultSite writing{FaultStep::OpeningForWriting, false, false, true};
constexpr FaultSite diskRead{FaultStep::Transferring, false, false, false};
constexpr FaultSite diskWrite{FaultStep::Transferring, false, false, true};
constexpr FaultSite deviceRead{FaultStep::Transferring, true, false, false};
// Differs from deviceRead only in writing, which decides InputOutput: DeviceFault here,
// DeviceIOError when reading.
constexpr FaultSite deviceWrite{FaultStep::Transferring, true, false, true};
// The printer flag matters only for a full medium: NoSpace gives OutOfPaper here, DeviceIOError at
// deviceWrite and DiskFull at diskWrite.
constexpr FaultSite printerWrite{FaultStep::Transferring, true, true, true};

// Device faults are settled before the step is looked at, so ReadOnlyFileSystem gives
// PermissionDenied both while opening and while writing. Other and the two TooManyOpen faults have
// no case of their own and reach the default of openingFault, where the direction alone decides:
// FileNotFound for reading, TooManyFiles for writing.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultReport,
    ::testing::Values(
        FaultCase{"OtherRefusalReading", FileFault::Other, reading, ErrorCode::FileNotFound},
        FaultCase{"OtherRefusalWriting", FileFault::Other, writing, ErrorCode::TooManyFiles},
        FaultCase{"TooManyFilesReading", FileFault::TooManyOpenInProcess, reading, ErrorCode::FileNotFound},
        FaultCase{"TooManyFilesWriting", FileFault::TooManyOpenInSystem, writing, ErrorCode::TooManyFiles},
        FaultCase{"NotFoundAfterCreating", FileFault::NotFound, writing, ErrorCode::FileNotFound},
        FaultCase{"LinkLoop", FileFault::TooManySymbolicLinks, reading, ErrorCode::PathNotFound},
        FaultCase{"NameTooLong", FileFault::NameTooLong, writing, ErrorCode::BadFileName},
        FaultCase{"DiskLockWhileReading", FileFault::Busy, diskRead, ErrorCode::PermissionDenied},
        FaultCase{"DeviceBusyWhileReading", FileFault::Busy, deviceRead, ErrorCode::DeviceTimeout},
        FaultCase{"DeviceFullWhileWriting", FileFault::NoSpace, deviceWrite, ErrorCode::DeviceIOError},
        FaultCase{"PrinterOutOfPaper", FileFault::NoSpace, printerWrite, ErrorCode::OutOfPaper},
        FaultCase{"PrinterWriteFault", FileFault::InputOutput, printerWrite, ErrorCode::DeviceFault},
        FaultCase{"DeviceReadFault", FileFault::InputOutput, deviceRead, ErrorCode::DeviceIOError},
        FaultCase{"DiskWriteFault", FileFault::InputOutput, diskWrite, ErrorCode::DeviceIOError},
        FaultCase{"DiskFull", FileFault::NoSpace, diskWrite, ErrorCode::DiskFull},
        FaultCase{"WriteProtectedWhileOpening", FileFault::ReadOnlyFileSystem, writing,
                  ErrorCode::PermissionDenied},
        FaultCase{"WriteProtectedWhileWriting", FileFault::ReadOnlyFileSystem, diskWrite,
                  ErrorCode::PermissionDenied},
        FaultCase{"RefusedDiskWrite", FileFault::NotPermitted, diskWrite, ErrorCode::PathFileAccessError},
        FaultCase{"RefusedDeviceWrite", FileFault::NotPermitted, deviceWrite, ErrorCode::DeviceIOError},
        FaultCase{"BrokenPipe", FileFault::BrokenPipe, diskWrite, ErrorCode::PathFileAccessError},
        FaultCase{"UnitMissingWhileOpening", FileFault::NoSuchDevice, reading, ErrorCode::DeviceUnavailable},
        FaultCase{"DeviceNotReady", FileFault::TimedOut, deviceWrite, ErrorCode::DeviceTimeout},
        FaultCase{"DriveNotReady", FileFault::NoMedium, diskRead, ErrorCode::DiskNotReady},
        FaultCase{"UnknownMedium", FileFault::WrongMediumType, reading, ErrorCode::DiskMediaError}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace renumber
