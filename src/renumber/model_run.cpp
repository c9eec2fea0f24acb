#include "renumber/model_run.h"

#include "renumber/pass/model_pass.h"
#include "services/errors/signals.h"
#include "services/files/model_files.h"

namespace renumber {

void RunSteps::openOldModel(FileTable& files, const TextValue& oldSpec) {
    openForReading(files, oldModelFile, oldSpec);
}

void RunSteps::openNewModel(FileTable& files, const TextValue& newSpec) {
    openForWriting(files, newModelFile, newSpec);
}

void renumberModels(PassState& state, FileTable& files, const TextValue& oldSpec, const TextValue& newSpec,
                    RunSteps& steps) {
    steps.openOldModel(files, oldSpec);
    steps.openNewModel(files, newSpec);
    const CounterStart counter = steps.counterStart();
    state.lineCounter = counter.start;
    state.increment = counter.increment;
    steps.beforePass(files);
    renumberModel(state, files);
    steps.afterPass(files);
    // A signal that came as the old model ended (Ctrl+C kills the writer of a pipe too) stops
    // the run before the new model takes the place of an existing one.
    checkForSignal();
    closeAllFiles(files);
}

}  // namespace renumber
