#include "renumber/pass/model_pass.h"

#include "renumber/pass/block_pass.h"
#include "renumber/pass/line_step.h"
#include "services/errors/signals.h"
#include "services/files/line_reading.h"

namespace renumber {

namespace {

constexpr int oldModelFile = 1;

}  // namespace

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
