/*
 * Repeats renumberNextLine() on the same state and files until it returns false.
 */
#include "support/line_by_line_pass.h"

#include "renumber/pass/model_pass.h"

namespace renumber {

void renumberModelLineByLine(PassState& state, FileTable& files) {
    while (renumberNextLine(state, files)) {
    }
}

}  // namespace renumber
