#pragma once
// For the tests of the file service on the real file system: the file table over the
// platform's own file system, in a fresh directory of the test's own.

#include <filesystem>
#include <set>
#include <string>

#include "services/files/file_system.h"
#include "services/files/file_table.h"
#include "services/files/line_writing.h"
#include "services/files/model_files.h"
#include "support/real_directory.h"
#include "support/recording_devices.h"

namespace renumber::testing {

inline std::set<std::string> entriesOf(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

class RealFileTableTest : public RealDirectoryTest {
protected:
    static constexpr int newModel = 2;

    void open(int number, const std::string& spec, bool writing) {
        if (writing) {
            openForWriting(files, number, TextValue{spec});
        } else {
            openForReading(files, number, TextValue{spec});
        }
    }

    // Opens `spec` for writing as the new model and writes lines enough for several blocks.
    std::string openAndWrite(const std::string& spec) {
        openForWriting(files, newModel, TextValue{spec});
        std::string written;
        const std::string line = "10 STATEMENT " + std::string(100, '-');
        while (written.size() < 2 * diskBlockSize + 1000) {
            writeLine(files, newModel, TextValue{line});
            written += line + "\r\n";
        }
        return written;
    }

    RecordingDevices devices;
    FileTable files{platformFileSystem(), devices};
};

}  // namespace renumber::testing
