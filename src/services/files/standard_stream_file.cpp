#include "services/files/standard_stream_file.h"

#include "services/files/file_transfer.h"

namespace renumber {

StandardStreamFile standardStreamWritingTo(FileSystem& fileSystem, const FileStatus& named) {
    if (named.fault != FileFault::None || named.kind != FileKind::Regular) return {};
    for (const StandardStream stream : {StandardStream::Output, StandardStream::Error}) {
        const OpenResult opened = fileSystem.duplicateStandardStream(stream);
        if (opened.fault != FileFault::None) continue;
        const FileStatus status = fileSystem.statusOf(opened.handle);
        if (status.fault == FileFault::None && status.kind == FileKind::Regular && status.identity == named.identity) {
            return StandardStreamFile{opened.handle, stream};
        }
        fileSystem.close(opened.handle);
    }
    return {};
}

bool standardOutputIsAnOpenFile(FileTable& files, FileHandle handle) {
    FileSystem& fileSystem = files.fileSystem;
    const OpenResult own = handle == noFileHandle ? fileSystem.duplicateStandardStream(StandardStream::Output)
                                                  : OpenResult{FileFault::None, handle};
    if (own.fault != FileFault::None) return false;
    const FileStatus status = fileSystem.statusOf(own.handle);
    if (handle == noFileHandle) fileSystem.close(own.handle);
    return status.fault == FileFault::None && status.kind == FileKind::Regular && sameFileIsOpen(files, {}, status);
}

}  // namespace renumber
