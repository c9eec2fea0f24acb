#pragma once
// The last step of writing in place a file that must keep its name, its other names, its owner
// and its bits: the complete new model is copied from its temporary file into it.

#include "services/files/file_table.h"

namespace renumber {

/// Copies the closed, complete temporary file of `file` into its target, cutting the target
/// first, and removes the temporary file. Signals wait until the copy has ended. A failure
/// closes the files, takes `file` out of `files`, and raises with the temporary file, which is
/// kept (a crash no longer removes it either), named as the error's kept file.
void copyIntoTarget(FileTable& files, OpenFile& file);

}  // namespace renumber
