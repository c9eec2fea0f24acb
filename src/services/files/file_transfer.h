#pragma once
// What opening, reading, writing and closing share inside the file service.

#include <string>

#include "services/errors/run_error.h"
#include "services/files/file_faults.h"
#include "services/files/file_table.h"
#include "services/text/text_value.h"

namespace renumber {

/// The file open as `fileNumber` in `direction`: "Bad file name or number" when no file is
/// open under it, "Bad file mode" when it is open the other way. Inline: it runs for every line.
inline OpenFile& openFileFor(FileTable& files, int fileNumber, Direction direction) {
    // One compare for the range: a number below 0 wraps round to beyond the highest, and 0 is
    // caught by its slot, which is never used.
    if (static_cast<unsigned>(fileNumber) > maxFileNumber || !files.files[fileNumber]) {
        raiseRunError(ErrorCode::BadFileNameOrNumber);
    }
    OpenFile& file = *files.files[fileNumber];
    if (file.direction != direction) raiseRunError(ErrorCode::BadFileMode);
    return file;
}

/// Whether a file open in `files` has the canonical `name` (when not empty) or, unless it is a
/// character device, the identity `status` tells.
bool sameFileIsOpen(const FileTable& files, const std::string& name, const FileStatus& status);

/// Where a transfer on `file` happens, for errorForFault.
FaultSite transferSite(const OpenFile& file);

/// Closes `file` at once as abandonOutput does (an unfinished replacement is removed), takes it
/// out of `files`, and raises `code`.
[[noreturn]] void closeAndRaise(FileTable& files, OpenFile& file, ErrorCode code);

/// Takes `handle`, just opened for `file`, into it: what the system says it is decides
/// how its bytes move. A directory is refused with "Path/File access error", and when
/// writing, a file already open under another name with "File already open"; either way
/// the handle is closed first.
void adoptOpenedHandle(FileTable& files, OpenFile& file, FileHandle handle);

/// Writing: makes the cut if it is still pending, then passes on every byte in the block.
/// A failure closes the file before it raises; a signal leaves it resumable.
void passBlock(FileTable& files, OpenFile& file);

}  // namespace renumber
