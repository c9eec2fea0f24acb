#pragma once
// The body of a run, the same for the dialogue and the batch form: the two model files opened,
// the counter set, the pass, and every file closed. The steps where the two forms differ are
// the driver's.

#include "renumber/pass/pass_state.h"
#include "services/text/number.h"
#include "services/text/text_value.h"

namespace renumber {

struct FileTable;

/// Where the line counter starts, and its increment.
struct CounterStart {
    Number start = 0.0f;
    Number increment = 0.0f;
};

/// What a driver does at the steps of a run where the dialogue and the batch form differ.
class RunSteps {
public:
    /// The old model opened as file 1, and the new one as file 2: by their specs, unless the
    /// driver has a way of its own.
    virtual void openOldModel(FileTable& files, const TextValue& oldSpec);
    virtual void openNewModel(FileTable& files, const TextValue& newSpec);
    /// The line counter, asked for or given, once both files are open.
    virtual CounterStart counterStart() = 0;
    /// Right before the pass, and right after it, with both files still open.
    virtual void beforePass(FileTable&) {}
    virtual void afterPass(FileTable&) {}

protected:
    ~RunSteps() = default;
};

/// The old model opened as file 1 and the new one as file 2, the counter set, the pass over the
/// model, and both files closed. A signal that came as the old model ended stops the run
/// before the files are closed, and so before a new model takes the place of an existing one.
void renumberModels(PassState& state, FileTable& files, const TextValue& oldSpec, const TextValue& newSpec,
                    RunSteps& steps);

}  // namespace renumber
