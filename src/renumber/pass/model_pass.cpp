#include "renumber/pass/model_pass.h"

#include "renumber/pass/block_pass.h"
#include "renumber/pass/line_step.h"
#include "services/errors/signals.h"
#include "services/files/line_reading.h"

namespace renumber {

// Both routes of the pass test for the end and read here only, so a fault of either is
// reported at one statement. The error report's address is made from the statement's file and
// line: these two stay where they are, so that a report reads the same from build to build, as
// do the line step's statements that raise (line_step.cpp, line_number.cpp): moving one of
// them changes what a run writes.

bool renumberNextLine(PassState& state, FileTable& files) {
    if (atEndOfFile(files, oldModelFile)) return false;
    readLineInto(files, oldModelFile, state.currentLine);
    processLine(state, files);
    checkForSignal();
    return true;
}

void renumberModel(PassState& state, FileTable& files) {
    // Each line the pass over whole lines leaves goes through the line step, until the end.
    do {
        renumberWholeLines(state, files);
    } while (renumberNextLine(state, files));
}

}  // namespace renumber
