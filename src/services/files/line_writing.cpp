// Writing lines: into the block of a disk file, passed on when full; straight through to a
// device, a whole line at a time.

#include "services/files/line_writing.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "services/errors/signals.h"
#include "services/files/console_devices.h"
#include "services/files/file_transfer.h"

namespace renumber {

namespace {

constexpr std::string_view lineEnd = "\r\n";

// A device line is collected whole in the block, so it always fits.
static_assert(diskBlockSize >= TextValue::maxLength + lineEnd.size());

void putBytes(FileTable& files, OpenFile& file, std::string_view bytes) {
    while (!bytes.empty()) {
        // The full block goes only when another byte arrives, so a block is always whole.
        if (file.fill == file.blockCapacity) passBlock(files, file);
        const std::size_t count = std::min(bytes.size(), file.blockCapacity - file.fill);
        std::memcpy(file.block.get() + file.fill, bytes.data(), count);
        file.fill += count;
        bytes.remove_prefix(count);
    }
}

void writeDeviceLine(FileTable& files, OpenFile& file, std::string_view line) {
    std::memcpy(file.block.get(), line.data(), line.size());
    std::memcpy(file.block.get() + line.size(), lineEnd.data(), lineEnd.size());
    file.fill = line.size() + lineEnd.size();
    file.position = 0;
    const std::string_view bytes{file.block.get(), file.fill};
    switch (file.target) {
    case FileTarget::Screen:
        files.devices.writeToScreen(bytes);
        file.fill = 0;
        return;
    case FileTarget::StandardOutput:
        files.devices.writeToStandardOutput(bytes);
        file.fill = 0;
        return;
    default:
        passBlock(files, file);
        return;
    }
}

void putLine(FileTable& files, int fileNumber, const TextValue& line) {
    OpenFile& file = openFileFor(files, fileNumber, Direction::Writing);
    if (file.target != FileTarget::DiskFile) {
        writeDeviceLine(files, file, line.view());
        return;
    }
    // Most lines fit in what is left of the block, line end included: two copies and done.
    const std::string_view bytes = line.view();
    if (bytes.size() + lineEnd.size() <= file.blockCapacity - file.fill) {
        char* const at = file.block.get() + file.fill;
        std::memcpy(at, bytes.data(), bytes.size());
        std::memcpy(at + bytes.size(), lineEnd.data(), lineEnd.size());
        file.fill += bytes.size() + lineEnd.size();
        return;
    }
    putBytes(files, file, bytes);
    putBytes(files, file, lineEnd);
}

}  // namespace

void writeLine(FileTable& files, int fileNumber, const TextValue& line, std::source_location where) {
    reportedAt(where, [&] { putLine(files, fileNumber, line); });
}

}  // namespace renumber
