#pragma once
// File specs as the user types them: a reserved device name, or a name that becomes the
// canonical full name, which is what is opened and what the same-file test compares.

#include <cstddef>
#include <string>
#include <string_view>

namespace renumber {

class FileSystem;

/// The nine reserved device names, and None for an ordinary file name.
enum class ReservedDevice {
    None,
    Keyboard,        // KYBD:
    Screen,          // SCRN:
    StandardOutput,  // CONS:
    Printer1,        // LPT1:
    Printer2,        // LPT2:
    Printer3,        // LPT3:
    Serial1,         // COM1:
    Serial2,         // COM2:
    Pipe,            // PIPE:
};

/// What a file spec names: a reserved device, or the file with `canonicalName`.
struct FileName {
    ReservedDevice device = ReservedDevice::None;
    std::string canonicalName;  // empty for a reserved device
};

/// The reserved device a spec of five or more bytes names by its first four (any case)
/// and a colon as the fifth; None otherwise.
ReservedDevice reservedDeviceOf(std::string_view spec) noexcept;

/// The reserved device `spec` names, or its canonical full name: the absolute name from the
/// root with "/" between the parts, "." and ".." resolved, the case kept. Relative names
/// start from the current directory of `fileSystem`.
/// Raises "Bad file name or number" for an empty spec, "Device unavailable" for a drive
/// prefix or a current directory that cannot be had, and "Bad file name" for a refused
/// byte, ".." above the root, a wildcard in the last part or a name longer than the file
/// system takes (FileSystem::longestName).
FileName canonicalFileName(FileSystem& fileSystem, std::string_view spec);

}  // namespace renumber
