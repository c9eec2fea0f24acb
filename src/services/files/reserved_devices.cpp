/*
 * Turns a reserved device into an open file, in two separate steps. checkReservedDeviceDirection
 * rejects a device that cannot work in the wanted direction; openReservedDevice makes no such
 * check itself, and reads file.direction for a device file, so the caller sets that beforehand.
 * The keyboard, the screen and the standard output need only a target in the file record, while
 * printers and serial ports go through a device file whose handle is handed to the file table.
 */
#include "services/files/reserved_devices.h"

#include "services/errors/run_error.h"
#include "services/errors/signals.h"
#include "services/files/file_transfer.h"

namespace renumber {

namespace {

bool worksForReading(ReservedDevice device) {
    return device == ReservedDevice::Keyboard || device == ReservedDevice::Serial1 ||
           device == ReservedDevice::Serial2;
}

bool isPrinter(ReservedDevice device) {
    return device == ReservedDevice::Printer1 || device == ReservedDevice::Printer2 ||
           device == ReservedDevice::Printer3;
}

void openDeviceFile(FileTable& files, OpenFile& file, const std::string& path) {
    // Where the platform has no such port, the device is not there.
    if (!nameExists(files.fileSystem, path)) raiseRunError(ErrorCode::DeviceUnavailable);
    const bool writing = file.direction == Direction::Writing;
    OpenResult opened;
    // An interrupted open is tried again, after checkForSignal has had its chance to act on a
    // signal.
    while ((opened = files.fileSystem.openDevice(path, writing)).fault == FileFault::Interrupted) {
        checkForSignal();
    }
    if (opened.fault != FileFault::None) {
        const FaultStep step = writing ? FaultStep::OpeningForWriting : FaultStep::OpeningForReading;
        raiseRunError(errorForFault(opened.fault, FaultSite{step, true, file.printer, writing}));
    }
    adoptOpenedHandle(files, file, opened.handle);
}

}  // namespace

std::string reservedDevicePath(ReservedDevice device) {
    switch (device) {
    case ReservedDevice::Printer1: return "/dev/lp0";
    case ReservedDevice::Printer2: return "/dev/lp1";
    case ReservedDevice::Printer3: return "/dev/lp2";
    case ReservedDevice::Serial1: return "/dev/ttyS0";
    case ReservedDevice::Serial2: return "/dev/ttyS1";
    default: return {};
    }
}

void checkReservedDeviceDirection(ReservedDevice device, Direction direction) {
    // Tested first, since a pipe would otherwise pass for writing and raise BadFileMode for
    // reading.
    if (device == ReservedDevice::Pipe) raiseRunError(ErrorCode::DeviceUnavailable);
    const bool works = direction == Direction::Reading ? worksForReading(device)
                                                       : device != ReservedDevice::Keyboard;
    if (!works) raiseRunError(ErrorCode::BadFileMode);
}

void openReservedDevice(FileTable& files, OpenFile& file, ReservedDevice device) {
    switch (device) {
    case ReservedDevice::Keyboard: file.target = FileTarget::Keyboard; return;
    case ReservedDevice::Screen: file.target = FileTarget::Screen; return;
    case ReservedDevice::StandardOutput: file.target = FileTarget::StandardOutput; return;
    default:
        // Set before the open, because openDeviceFile passes file.printer on when it picks the
        // error for a fault.
        file.printer = isPrinter(device);
        openDeviceFile(files, file, reservedDevicePath(device));
        return;
    }
}

}  // namespace renumber
