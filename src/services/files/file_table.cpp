#include "services/files/file_table.h"

namespace renumber {

FileTable::FileTable(FileSystem& fileSystemToUse, ConsoleDevices& devicesToUse)
    : fileSystem(fileSystemToUse), devices(devicesToUse) {}

FileTable::~FileTable() {
    for (auto& file : files) {
        if (file && file->handle >= 0) fileSystem.close(file->handle);
    }
}

}  // namespace renumber
