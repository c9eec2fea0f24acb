#include "services/files/file_table.h"

namespace renumber {

FileTable::FileTable(FileSystem& fileSystemToUse, ConsoleDevices& devicesToUse)
    : fileSystem(fileSystemToUse), devices(devicesToUse) {}

FileTable::~FileTable() {
    for (auto& file : files) {
        if (file && file->handle != noFileHandle) fileSystem.close(file->handle);
        if (file && file->targetHandle != noFileHandle) fileSystem.close(file->targetHandle);
        if (file && !file->temporaryName.empty()) fileSystem.remove(file->temporaryName);
    }
}

}  // namespace renumber
