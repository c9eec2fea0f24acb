#pragma once
// What each reserved device name does in each direction.

#include <string_view>

#include "services/files/file_spec.h"
#include "services/files/file_table.h"

namespace renumber {

/// The port a device served through the file system is ("LPT1" for LPT1:), whose device file
/// FileSystem::portPath names; empty for the ones served otherwise.
std::string_view reservedPortName(ReservedDevice device);

/// Raises "Bad file mode" when `device` does not work in `direction`, and "Device
/// unavailable" for PIPE:.
void checkReservedDeviceDirection(ReservedDevice device, Direction direction);

/// Fills in `file` for the reserved `device`, opening its device file where it has one:
/// "Device unavailable" when that is not present.
void openReservedDevice(FileTable& files, OpenFile& file, ReservedDevice device);

}  // namespace renumber
