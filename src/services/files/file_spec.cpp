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

// The absolute name as it grows: "" stands for the root, every part is "/" and its bytes.
struct NameBuilder {
    std::string name;
    std::vector<std::size_t> partStarts;  // where the "/" before each part stands
    std::size_t inheritedParts = 0;       // leading parts that came from the current directory
};

void appendPart(NameBuilder& builder, std::string_view part) {
    builder.partStarts.push_back(builder.name.size());
    builder.name += '/';
    builder.name += part;
}

void startFrom(NameBuilder& builder, std::string_view directory) {
    std::size_t begin = 0;
    while (begin < directory.size()) {
        const std::size_t end = std::min(directory.find('/', begin), directory.size());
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

std::string currentDirectoryName(FileSystem& fileSystem) {
    DirectoryResult directory = fileSystem.currentDirectory();
    // A directory that has been removed, or one the system cannot name from the root,
    // is treated as the missing drive of a relative name.
    if (directory.fault != FileFault::None || directory.name.empty() || directory.name[0] != '/') {
        raiseRunError(ErrorCode::DeviceUnavailable);
    }
    return std::move(directory.name);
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
    // This platform has no drives, so a drive prefix names one that is not there.
    if (spec.size() >= 2 && spec[1] == ':' && isLetter(spec[0])) {
        raiseRunError(ErrorCode::DeviceUnavailable);
    }
    NameBuilder builder;
    if (!isSeparator(spec[0])) startFrom(builder, currentDirectoryName(fileSystem));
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
    if (isSeparator(spec.back()) && !builder.name.empty()) builder.name += '/';
    if (builder.name.empty()) builder.name.push_back('/');
    // The whole name goes to the system in one call, so it must take the whole name.
    if (builder.name.size() > fileSystem.longestName()) raiseRunError(ErrorCode::BadFileName);
    return FileName{ReservedDevice::None, std::move(builder.name)};
}

}  // namespace renumber
