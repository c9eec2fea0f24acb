#pragma once
// The model text file service: files opened by file spec and closed at the end. The lines
// are read (line_reading.h) and written (line_writing.h) by file number. Every failure ends
// the run through raiseRunError, reported at the statement that called the operation
// (`where`, taken at the call).

#include <source_location>
#include <string_view>

#include "services/files/file_system.h"
#include "services/text/text_value.h"

namespace renumber {

struct FileTable;  // the open files; defined in file_table.h

/// Opens an existing file for reading as `fileNumber`, positioned at its first byte.
void openForReading(FileTable& files, int fileNumber, const TextValue& spec,
                    std::source_location where = std::source_location::current());
/// Opens (creating if needed) a file for writing as `fileNumber`. An existing ordinary file
/// keeps its content until closeAllFiles has written the whole new one beside it and put that
/// in its place; one written in place (a device, a file with more names) is cut when the first
/// block is passed on or at closing. The file that standard output or standard error writes is
/// written through that stream, where it stands, and keeps what it held.
void openForWriting(FileTable& files, int fileNumber, const TextValue& spec,
                    std::source_location where = std::source_location::current());
/// The same as openForReading and openForWriting for a name that is a path of the platform,
/// as a shell hands it over: opened as it is, relative to the current directory or not, with
/// none of the rules of a typed file spec and no device names.
void openPathForReading(FileTable& files, int fileNumber, std::string_view path,
                        std::source_location where = std::source_location::current());
void openPathForWriting(FileTable& files, int fileNumber, std::string_view path,
                        std::source_location where = std::source_location::current());
/// Takes `handle`, a handle of its own on the standard output open for writing, as
/// `fileNumber`: written in blocks as a disk file is, but never cut nor replaced, and closed at
/// the end. Its faults are the stream's: a full medium is "Disk full", any other "Device I/O
/// error". The handle is closed whatever fails.
void openStandardOutputForWriting(FileTable& files, int fileNumber, FileHandle handle,
                                  std::source_location where = std::source_location::current());
/// Takes `handle`, a handle of its own on the standard input open for reading (noFileHandle
/// when it is not open: "File not found"), as `fileNumber`, read as a file opened by name is.
/// The handle is closed whatever fails.
void openStandardInputForReading(FileTable& files, int fileNumber, FileHandle handle,
                                 std::source_location where = std::source_location::current());
/// Opens as `fileNumber` a file for writing whose lines go nowhere: written in blocks as a disk
/// file is, and each block dropped, for a pass that only reads its model.
void openDiscardingForWriting(FileTable& files, int fileNumber,
                              std::source_location where = std::source_location::current());
/// Whether the file open for writing as `fileNumber` goes to the standard output: taken as
/// its handle, the device CONS:, or a name that leads to the very file standard output writes
/// (which, like one that standard error writes, is written there, never replaced nor cut).
bool writesToStandardOutput(const FileTable& files, int fileNumber);
/// Closes every open file, passing on pending output: the files are complete, and each new
/// one takes the place of the file it replaces. A failure closes the file concerned (a
/// replacement is then removed) and raises; calling again closes the rest.
void closeAllFiles(FileTable& files, std::source_location where = std::source_location::current());
/// Closes every open file of a run that has not completed: a replacement is removed and the
/// file it would replace keeps its content; a file written in place keeps what was written,
/// and one nothing was written to is not cut. Fails as closeAllFiles does.
void abandonAllFiles(FileTable& files, std::source_location where = std::source_location::current());

}  // namespace renumber
