#pragma once
// Reading the lines of a file open for reading, by the line rules.

#include <cstdint>
#include <source_location>

#include "services/text/text_value.h"

namespace renumber {

struct FileTable;  // the open files; defined in file_table.h

/// True when the file has no byte left to deliver or its next byte is the end-of-file mark.
bool atEndOfFile(FileTable& files, int fileNumber,
                 std::source_location where = std::source_location::current());
/// How many bytes 0 the lines read so far have left out.
std::uint64_t droppedZeroBytes(FileTable& files, int fileNumber,
                               std::source_location where = std::source_location::current());
/// The next line without its terminator.
TextValue readLine(FileTable& files, int fileNumber,
                   std::source_location where = std::source_location::current());
/// The same as readLine, into `line`, reusing its storage.
void readLineInto(FileTable& files, int fileNumber, TextValue& line,
                  std::source_location where = std::source_location::current());

}  // namespace renumber
