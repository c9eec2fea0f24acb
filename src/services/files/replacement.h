#pragma once
// An existing file named as the new model keeps its content until the new one is complete: the
// lines go to a temporary file, which then takes its name, or, for a file that must keep its
// own place (more names, a directory that takes no new file, an owner that cannot be kept),
// whose bytes are then copied into it. A device is written directly. A new file is written
// directly too; a stopped run keeps or removes it as the file table says.

#include "services/files/file_table.h"

namespace renumber {

/// `file` has just been opened for writing in place of what its name denoted before (`before`,
/// looked up ahead of the open). An existing ordinary file with one name is written to a
/// temporary file beside it that takes its name, with its owner, group and permission bits;
/// any other existing ordinary file to a temporary file beside it, or in the system's directory
/// for temporary files where its own takes none, to be copied into it. Where no temporary file
/// can be had at all, and for a device, the file is written in place. Raises nothing.
void replaceWhenComplete(FileTable& files, OpenFile& file, const FileStatus& before);

/// Whether `file` is being written to a temporary file.
inline bool replacing(const OpenFile& file) {
    return !file.temporaryName.empty();
}

/// After the temporary file of `file` has been closed without a fault: it takes the name, or
/// its bytes are copied into the existing file. A refused rename removes it and leaves the
/// existing file as it was. A copy runs whole, whatever signal comes; a failure in it keeps the
/// temporary file, now the one whole copy of the new model, and names it in the error raised.
void commitReplacement(FileTable& files, OpenFile& file);

/// Whether a stop of the run removes `file`: one this run created, where the table says so.
inline bool removedAtStop(const FileTable& files, const OpenFile& file) {
    return file.createdByRun && files.newFileAtStop == NewFileAtStop::Removed;
}

/// An open for writing of `name`, which named nothing before, has failed after it may have
/// created the file: where the table removes new files at a stop, an ordinary file of that
/// name is removed.
void forgetFailedCreation(FileTable& files, const std::string& name);

/// The run will not complete: every handle of `file` is closed, without passing on what it
/// holds, and its temporary file removed, so an existing file keeps its content. A file that
/// removedAtStop names is removed, while its name still leads to it.
void abandonOutput(FileTable& files, OpenFile& file);

}  // namespace renumber
