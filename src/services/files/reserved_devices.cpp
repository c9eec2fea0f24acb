#include "services/files/reserved_devices.h"

#include "services/errors/run_error.h"
#include "services/errors/signals.h"
#include "services/files/file_transfer.h"
#include "services/files/standard_stream_file.h"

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

std::string_view reservedPortName(ReservedDevice device) {
    switch (device) {
    case ReservedDevice::Printer1: return "LPT1";
    case ReservedDevice::Printer2: return "LPT2";
    case ReservedDevice::Printer3: return "LPT3";
    case ReservedDevice::Serial1: return "COM1";
    case ReservedDevice::Serial2: return "COM2";
    default: return {};
    }
}

std::string FileSystem::portPath(std::string_view port) const {
    // The first of each kind is number 0 here.
    if (port.size() != 4 || port[3] < '1' || port[3] > '9') return {};
    const std::string number(1, static_cast<char>(port[3] - 1));
    if (port.starts_with("LPT")) return "/dev/lp" + number;
    if (port.starts_with("COM")) return "/dev/ttyS" + number;
    return {};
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
    case ReservedDevice::Screen:
    case ReservedDevice::StandardOutput:
        // Without a terminal, both write to standard output, which may be the old model's file.
        if (standardOutputIsAnOpenFile(files)) raiseRunError(ErrorCode::FileAlreadyOpen);
        file.target = device == ReservedDevice::Screen ? FileTarget::Screen : FileTarget::StandardOutput;
        return;
    default:
        file.printer = isPrinter(device);
        openDeviceFile(files, file, files.fileSystem.portPath(reservedPortName(device)));
        return;
    }
}

}  // namespace renumber
