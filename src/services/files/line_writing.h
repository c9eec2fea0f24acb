#pragma once
// Writing the lines of a file open for writing.

#include <source_location>

#include "services/text/text_value.h"

namespace renumber {

struct FileTable;  // the open files; defined in file_table.h

/// Appends the bytes of `line` and CR LF.
void writeLine(FileTable& files, int fileNumber, const TextValue& line,
               std::source_location where = std::source_location::current());

}  // namespace renumber
