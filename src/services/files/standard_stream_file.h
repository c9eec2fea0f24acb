#pragma once
// A name for the new model that leads to the very file a standard stream of the process
// writes (/dev/stdout, or the file's own name, with the stream sent there by the shell).
// Replacing or cutting that file would lose what the shell wrote to it before the run and
// writes after it, so the model goes to the stream itself, where it stands, as "-" sends it.

#include "services/files/file_system.h"
#include "services/files/file_table.h"

namespace renumber {

struct StandardStreamFile {
    FileHandle handle = noFileHandle;  // of the process's own, open for writing
    StandardStream stream = StandardStream::Output;
};

/// The standard stream, output before error, that writes to the ordinary file `named` tells
/// of (a name for writing, looked at before the open), as a handle on it; noFileHandle when
/// neither does. A device or a pipe is no file to lose: it is written by name as before.
StandardStreamFile standardStreamWritingTo(FileSystem& fileSystem, const FileStatus& named);

/// Whether the standard output (`handle`, a handle on it, or noFileHandle to look at the stream
/// itself) writes to an ordinary file already open in `files`: the old model's own file, which
/// a model written to standard output would grow as it is read, without end.
bool standardOutputIsAnOpenFile(FileTable& files, FileHandle handle = noFileHandle);

}  // namespace renumber
