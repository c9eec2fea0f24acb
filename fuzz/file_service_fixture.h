#pragma once
// The file service over the in-memory file system, as the file-service and pass targets use it.

#include <string>
#include <string_view>

#include "services/files/console_devices.h"
#include "services/files/file_table.h"
#include "support/fake_file_system.h"

namespace renumber::fuzz {

/// SCRN: and CONS: are never named by these targets; what reaches them is dropped.
class DroppedDevices final : public ConsoleDevices {
public:
    void writeToScreen(std::string_view) override {}
    void writeToStandardOutput(std::string_view) override {}
};

/// A file system holding the old model file at `oldModelName`, and the file table over it.
struct FileService {
    static constexpr const char* oldModelName = "/work/OLD.GPS";
    static constexpr const char* newModelName = "/work/NEW.GPS";

    /// `recordsTransfers` as the file system's: only a target that compares them needs them.
    FileService(std::string_view oldModel, std::size_t readLimit, bool recordsTransfers = false) {
        std::string& bytes = keptModel();
        bytes.assign(oldModel);
        fileSystem.addFile(oldModelName, std::move(bytes));
        fileSystem.readLimit = readLimit;
        fileSystem.recordsTransfers = recordsTransfers;
        files.spareBlocks = std::move(keptBlocks());
    }
    // The blocks and the old model's room go on to the next input: under the sanitizers,
    // taking blocks of this size anew for every input cost more than the pass over most
    // inputs, and the room of a model freed is not handed out again for long.
    ~FileService() {
        keptBlocks() = std::move(files.spareBlocks);
        keptModel() = fileSystem.takeContent(oldModelName);
    }
    FileService(const FileService&) = delete;
    FileService& operator=(const FileService&) = delete;

    testing::FakeFileSystem fileSystem;
    DroppedDevices devices;
    FileTable files{fileSystem, devices};

private:
    static decltype(FileTable::spareBlocks)& keptBlocks() {
        static decltype(FileTable::spareBlocks) blocks;
        return blocks;
    }
    static std::string& keptModel() {
        static std::string model;
        return model;
    }
};

/// The most one read delivers: 1 to 64 bytes, so that line ends, end-of-file marks and zeros
/// fall on every kind of block boundary; multiples of 512, for long lines across blocks; or
/// no limit.
inline std::size_t readLimitFrom(unsigned char selector) {
    if (selector < 128) return 1u + selector % 64u;
    if (selector < 192) return 512u * (1u + selector % 64u);
    return static_cast<std::size_t>(-1);
}

}  // namespace renumber::fuzz
