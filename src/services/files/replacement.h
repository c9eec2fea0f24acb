#pragma once
// An existing file named as the new model keeps its content until the new one is complete: the
// lines go to a temporary file beside it, which takes its name only when it has been closed
// without a fault. Where that cannot be done, the file is written in place.

#include "services/files/file_table.h"

namespace renumber {

/// `file` has just been opened for writing in place of what its name denoted before (`before`,
/// looked up ahead of the open). An ordinary file with one name is then written to a temporary
/// file beside it instead, with its owner, group and permission bits; anything else (a new
/// file, a device, a file with other names, a directory that takes no new file) stays in place.
/// Raises nothing once a temporary file exists.
void replaceWhenComplete(FileTable& files, OpenFile& file, const FileStatus& before);

/// Whether `file` is being written to a temporary file that is to take the name.
inline bool replacing(const OpenFile& file) {
    return !file.temporaryName.empty();
}

/// After the temporary file of `file` has been closed without a fault: it takes the name. A
/// refusal removes it, leaves the existing file as it was, and is raised.
void commitReplacement(FileTable& files, OpenFile& file);

/// Removes the temporary file of `file`; the existing file keeps its content.
void discardReplacement(FileSystem& fileSystem, OpenFile& file) noexcept;

}  // namespace renumber
