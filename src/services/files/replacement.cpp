#include "services/files/replacement.h"

#include <string>
#include <utility>

#include "services/errors/signals.h"
#include "services/files/file_transfer.h"

namespace renumber {

namespace {

// A rename over a file with more names would part it from them, and one over a device or
// pipe would take its place in the directory; a file that appeared meanwhile is new.
bool replaceable(const FileStatus& before, const FileStatus& opened) {
    return before.fault == FileFault::None && opened.fault == FileFault::None &&
           opened.kind == FileKind::Regular && opened.linkCount == 1 && opened.identity == before.identity;
}

// The name of the file itself, links followed, when it still leads to the file that is open.
bool nameOfTheFileItself(FileSystem& fileSystem, const OpenFile& file, const FileStatus& opened,
                         std::string& name) {
    NameResult resolved = fileSystem.resolvedName(file.canonicalName);
    if (resolved.fault != FileFault::None) return false;
    const FileStatus status = fileSystem.statusOfName(resolved.name);
    if (status.fault != FileFault::None || !(status.identity == opened.identity)) return false;
    name = std::move(resolved.name);
    return true;
}

TemporaryResult createBeside(FileSystem& fileSystem, const std::string& name) {
    TemporaryResult created;
    while ((created = fileSystem.createTemporaryBeside(name)).fault == FileFault::Interrupted) {
        checkForSignal();
    }
    return created;
}

}  // namespace

void replaceWhenComplete(FileTable& files, OpenFile& file, const FileStatus& before) {
    FileSystem& fileSystem = files.fileSystem;
    const FileStatus opened = fileSystem.statusOf(file.handle);
    std::string name;
    if (!replaceable(before, opened) || !nameOfTheFileItself(fileSystem, file, opened, name)) return;
    TemporaryResult temporary = createBeside(fileSystem, name);
    if (temporary.fault != FileFault::None) return;
    // A replacement that cannot have the owner or the bits of the file would change them.
    if (fileSystem.setOwnership(temporary.handle, opened.ownership) != FileFault::None) {
        fileSystem.close(temporary.handle);
        fileSystem.remove(temporary.name);
        return;
    }
    // The existing file was opened only so that its refusals are the ones of writing in place.
    fileSystem.close(file.handle);
    file.handle = temporary.handle;
    file.temporaryName = std::move(temporary.name);
    file.replacedName = std::move(name);
    file.cutPending = false;
}

void commitReplacement(FileTable& files, OpenFile& file) {
    FileFault fault;
    while ((fault = files.fileSystem.rename(file.temporaryName, file.replacedName)) == FileFault::Interrupted) {
    }
    if (fault != FileFault::None) closeAndRaise(files, file, errorForFault(fault, transferSite(file)));
    file.temporaryName.clear();
}

void discardReplacement(FileSystem& fileSystem, OpenFile& file) noexcept {
    if (!replacing(file)) return;
    fileSystem.remove(file.temporaryName);
    file.temporaryName.clear();
}

}  // namespace renumber
