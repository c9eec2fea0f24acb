#include "services/files/file_spec.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "services/errors/run_error.h"
#include "services/files/file_system.h"

namespace renumber {

namespace {

constexpr std::array<std::pair<std::string_view, ReservedDevice>, 9> reservedDevices{{
    {"KYBD", ReservedDevice::Keyboard},
    {"SCRN", ReservedDevice::Screen},
    {"CONS", ReservedDevice::StandardOutput},
    {"LPT1", ReservedDevice::Printer1},
    {"LPT2", ReservedDevice::Printer2},
    {"LPT3", ReservedDevice::Printer3},
    {"COM1", ReservedDevice::Serial1},
    {"COM2", ReservedDevice::Serial2},
    {"PIPE", ReservedDevice::Pipe},
}};

// Besides control codes and bytes from 127 on, these marks may not stand in a name.
constexpr std::string_view refusedMarks = "\"+,:;<=>[]|";

char upperCase(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isLetter(char c) noexcept {
    return upperCase(c) >= 'A' && upperCase(c) <= 'Z';
}

bool isSeparator(char c) noexcept {
    return c == '/' || c == '\\';
}

bool isRefused(char c) noexcept {
    const auto code = static_cast<unsigned char>(c);
    return code < 32 || code >= 127 || refusedMarks.find(c) != std::string_view::npos;
}

bool hasWildcard(std::string_view part) noexcept {
    return part.find_first_of("*?") != std::string_view::npos;
}

// The absolute name as it grows: the root (nothing on POSIX, the drive on Windows), then every
// part as the separator and its bytes.
struct NameBuilder {
    std::string name;
    char separator = '/';
    std::size_t rootSize = 0;
    std::vector<std::size_t> partStarts;  // where the separator before each part stands
    std::size_t inheritedParts = 0;       // leading parts that came from the current directory
};

void appendPart(NameBuilder& builder, std::string_view part) {
    builder.partStarts.push_back(builder.name.size());
    builder.name += builder.separator;
    builder.name += part;
}

// `directory` is absolute, its root `rootSize` bytes long.
void startFrom(NameBuilder& builder, std::string_view directory, std::size_t rootSize) {
    builder.name.assign(directory.substr(0, rootSize));
    builder.rootSize = rootSize;
    std::size_t begin = rootSize;
    while (begin < directory.size()) {
        std::size_t end = begin;
        // The system's own name has its own separator only: a backslash in a POSIX name is a byte.
        while (end < directory.size() && directory[end] != builder.separator) ++end;
        if (end > begin) appendPart(builder, directory.substr(begin, end - begin));
        begin = end + 1;
    }
    builder.inheritedParts = builder.partStarts.size();
}

// One typed part: checked byte by byte, then appended, or resolved when it is "." or "..".
void takePart(NameBuilder& builder, std::string_view part) {
    for (char c : part) {
        if (isRefused(c)) raiseRunError(ErrorCode::BadFileName);
    }
    if (part == ".") return;
    if (part == "..") {
        if (builder.partStarts.empty()) raiseRunError(ErrorCode::BadFileName);
        builder.name.resize(builder.partStarts.back());
        builder.partStarts.pop_back();
        builder.inheritedParts = std::min(builder.inheritedParts, builder.partStarts.size());
        return;
    }
    appendPart(builder, part);
}

std::string_view lastPart(const NameBuilder& builder) {
    return std::string_view{builder.name}.substr(builder.partStarts.back() + 1);
}

// A directory that has been removed, or one the system cannot name from the root, is treated
// as the missing drive of a relative name.
std::string absoluteDirectory(const FileSystem& fileSystem, DirectoryResult directory) {
    if (directory.fault != FileFault::None || fileSystem.rootLength(directory.name) == std::string_view::npos) {
        raiseRunError(ErrorCode::DeviceUnavailable);
    }
    return std::move(directory.name);
}

// Where the typed name starts: the current directory of its drive, or the root of that drive.
void startName(FileSystem& fileSystem, NameBuilder& builder, std::string_view& spec) {
    const bool drivePrefix = spec.size() >= 2 && spec[1] == ':' && isLetter(spec[0]);
    // A platform without drives has none that such a prefix could name.
    if (drivePrefix && !fileSystem.namesHaveDrives()) raiseRunError(ErrorCode::DeviceUnavailable);
    const std::string directory =
        drivePrefix ? absoluteDirectory(fileSystem, fileSystem.currentDirectoryOfDrive(upperCase(spec[0])))
        : !isSeparator(spec[0]) || fileSystem.namesHaveDrives()
            ? absoluteDirectory(fileSystem, fileSystem.currentDirectory())
            : std::string{};
    if (drivePrefix) spec.remove_prefix(2);
    const std::size_t rootSize = directory.empty() ? 0 : fileSystem.rootLength(directory);
    if (spec.empty() || !isSeparator(spec[0])) {
        startFrom(builder, directory, rootSize);
    } else {
        builder.name.assign(directory.substr(0, rootSize));
        builder.rootSize = rootSize;
    }
}

}  // namespace

ReservedDevice reservedDeviceOf(std::string_view spec) noexcept {
    if (spec.size() < 5 || spec[4] != ':') return ReservedDevice::None;
    for (const auto& [name, device] : reservedDevices) {
        bool same = true;
        for (std::size_t i = 0; i < name.size(); ++i) {
            same = same && upperCase(spec[i]) == name[i];
        }
        if (same) return device;
    }
    return ReservedDevice::None;
}

FileName canonicalFileName(FileSystem& fileSystem, std::string_view spec) {
    if (const ReservedDevice device = reservedDeviceOf(spec); device != ReservedDevice::None) {
        return FileName{device, {}};
    }
    if (spec.empty()) raiseRunError(ErrorCode::BadFileNameOrNumber);
    NameBuilder builder;
    builder.separator = fileSystem.nameSeparator();
    startName(fileSystem, builder, spec);
    std::size_t begin = 0;
    while (begin <= spec.size()) {
        std::size_t end = begin;
        while (end < spec.size() && !isSeparator(spec[end])) ++end;
        // Doubled separators, and the one that makes a name absolute, leave empty parts.
        if (end > begin) takePart(builder, spec.substr(begin, end - begin));
        begin = end + 1;
    }
    if (builder.partStarts.size() > builder.inheritedParts && hasWildcard(lastPart(builder))) {
        raiseRunError(ErrorCode::BadFileName);
    }
    // A spec that ends in a separator names a directory; the name says so to the system.
    const bool onlyTheRoot = builder.name.size() == builder.rootSize;
    if (!spec.empty() && isSeparator(spec.back()) && !onlyTheRoot) builder.name += builder.separator;
    if (onlyTheRoot) builder.name += builder.separator;
    // The whole name goes to the system in one call, so it must take the whole name.
    if (builder.name.size() > fileSystem.longestName()) raiseRunError(ErrorCode::BadFileName);
    return FileName{ReservedDevice::None, std::move(builder.name)};
}

}  // namespace renumber
