#include "services/files/replacement.h"

#include <string>
#include <utility>

#include "services/errors/signals.h"
#include "services/files/file_transfer.h"
#include "services/files/replacement_copy.h"

namespace renumber {

namespace {

// The name of the file itself, links followed, when it still leads to the file `identity` tells.
bool nameOfTheFileItself(FileSystem& fileSystem, const std::string& given, const FileIdentity& identity,
                         std::string& name) {
    NameResult resolved = fileSystem.resolvedName(given);
    if (resolved.fault != FileFault::None) return false;
    const FileStatus status = fileSystem.statusOfName(resolved.name);
    if (status.fault != FileFault::None || !(status.identity == identity)) return false;
    name = std::move(resolved.name);
    return true;
}

std::string lastPart(const FileSystem& fileSystem, const std::string& name) {
    const std::size_t slash = name.find_last_of(fileSystem.nameSeparator() == '/' ? "/" : "/\\:");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The bytes of a long last part that name a temporary file, leaving room for its ending.
constexpr std::size_t shortLastPart = 100;

// `name` with its last part cut to shortLastPart bytes, where a UTF-8 character begins.
std::string withShortLastPart(const FileSystem& fileSystem, const std::string& name) {
    const std::size_t start = name.size() - lastPart(fileSystem, name).size();
    std::size_t end = start + shortLastPart;
    if (end >= name.size()) return name;
    while (end > start && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

TemporaryResult createOnce(FileSystem& fileSystem, const std::string& name) {
    TemporaryResult created;
    while ((created = fileSystem.createTemporaryBeside(name)).fault == FileFault::Interrupted) {
        checkForSignal();
    }
    return created;
}

// A last part near the longest the system takes leaves no room for the temporary file's
// ending; a shorter one names it then, in the same directory.
TemporaryResult createBeside(FileSystem& fileSystem, const std::string& name) {
    TemporaryResult created = createOnce(fileSystem, name);
    if (created.fault != FileFault::NameTooLong) return created;
    const std::string shorter = withShortLastPart(fileSystem, name);
    return shorter == name ? created : createOnce(fileSystem, shorter);
}

// Beside the file where its directory takes a new file (unless that was tried already), else
// in the system's directory for temporary files, under the file's own last name.
TemporaryResult temporaryForCopy(FileSystem& fileSystem, const std::string& name, bool besideTried) {
    if (!besideTried) {
        TemporaryResult beside = createBeside(fileSystem, name);
        if (beside.fault == FileFault::None) return beside;
    }
    DirectoryResult directory = fileSystem.temporaryDirectory();
    if (directory.fault != FileFault::None) return TemporaryResult{directory.fault, noFileHandle, {}};
    const char separator = fileSystem.nameSeparator();
    if (directory.name.empty() || directory.name.back() != separator) directory.name += separator;
    return createBeside(fileSystem, directory.name + lastPart(fileSystem, name));
}

void writeToTemporary(OpenFile& file, TemporaryResult& temporary, std::string replacedName) {
    file.handle = temporary.handle;
    file.temporaryName = std::move(temporary.name);
    file.replacedName = std::move(replacedName);
    file.cutPending = false;
}

// The existing file stays open, untouched, to be written once the model is complete.
void copyWhenComplete(OpenFile& file, TemporaryResult& temporary) {
    file.targetHandle = file.handle;
    writeToTemporary(file, temporary, {});
}

}  // namespace

void replaceWhenComplete(FileTable& files, OpenFile& file, const FileStatus& before) {
    FileSystem& fileSystem = files.fileSystem;
    if (before.fault == FileFault::NotFound) {
        file.createdByRun = true;
        return;
    }
    // Only an ordinary file has a content to keep; a device or a pipe is written directly. A
    // file of which the system told nothing is taken to be an ordinary one.
    if (before.fault == FileFault::None && before.kind != FileKind::Regular) return;
    const FileStatus opened = fileSystem.statusOf(file.handle);
    if (opened.fault == FileFault::None && opened.kind != FileKind::Regular) return;
    // A rename over a file with more names would part it from them; one over a file that is
    // not the one looked at before would replace a stranger.
    std::string name;
    bool besideTried = false;
    if (before.fault == FileFault::None && opened.fault == FileFault::None && opened.linkCount == 1 &&
        opened.identity == before.identity &&
        nameOfTheFileItself(fileSystem, file.canonicalName, opened.identity, name)) {
        TemporaryResult temporary = createBeside(fileSystem, name);
        besideTried = true;
        if (temporary.fault == FileFault::None) {
            // A replacement that cannot have the owner or the bits of the file would change
            // them: the file keeps its own, and gets the model copied in.
            if (fileSystem.setOwnership(temporary.handle, opened.ownership) != FileFault::None) {
                copyWhenComplete(file, temporary);
                return;
            }
            // The existing file was opened only so that its refusals are the ones of writing in place.
            fileSystem.close(file.handle);
            writeToTemporary(file, temporary, std::move(name));
            return;
        }
    }
    if (name.empty() && !nameOfTheFileItself(fileSystem, file.canonicalName, file.identity, name)) {
        name = file.canonicalName;
    }
    TemporaryResult temporary = temporaryForCopy(fileSystem, name, besideTried);
    // With nowhere to put a temporary file, the file is written in place as it goes.
    if (temporary.fault != FileFault::None) return;
    copyWhenComplete(file, temporary);
}

void commitReplacement(FileTable& files, OpenFile& file) {
    if (file.replacedName.empty()) return copyIntoTarget(files, file);
    FileFault fault;
    while ((fault = files.fileSystem.rename(file.temporaryName, file.replacedName)) == FileFault::Interrupted) {
    }
    if (fault != FileFault::None) closeAndRaise(files, file, errorForFault(fault, transferSite(file)));
    file.temporaryName.clear();
}

void forgetFailedCreation(FileTable& files, const std::string& name) {
    if (files.newFileAtStop != NewFileAtStop::Removed) return;
    // Through a link to nothing, the file was created where the link leads; the link stays.
    const NameResult resolved = files.fileSystem.resolvedName(name);
    if (resolved.fault != FileFault::None) return;
    const FileStatus status = files.fileSystem.statusOfName(resolved.name);
    if (status.fault == FileFault::None && status.kind == FileKind::Regular) files.fileSystem.remove(resolved.name);
}

void abandonOutput(FileTable& files, OpenFile& file) {
    FileSystem& fileSystem = files.fileSystem;
    for (FileHandle* handle : {&file.handle, &file.targetHandle}) {
        if (*handle != noFileHandle) fileSystem.close(*handle);
        *handle = noFileHandle;
    }
    if (replacing(file)) {
        fileSystem.remove(file.temporaryName);
        file.temporaryName.clear();
    }
    std::string name;
    if (removedAtStop(files, file) && file.hasIdentity &&
        nameOfTheFileItself(fileSystem, file.canonicalName, file.identity, name)) {
        fileSystem.remove(name);
    }
    file.createdByRun = false;
}

}  // namespace renumber
