#pragma once
// The batch form: OLD renumbered into NEW, or models checked, with no dialogue, no screen and
// no key wait, and the terminal never touched.

#include "renumber/batch_options.h"

namespace renumber {

/// Carries out the run and gives the exit status: 0 when the model was renumbered (the report
/// on standard output, or on standard error when the new model goes to standard output); 1
/// after one line "renumber: SPEC: MESSAGE" on standard error for the failure, the files left
/// as the dialogue leaves them; 128 + n on signal n; 2, reading nothing, when the old model is
/// standard input and that is a terminal.
int runBatch(const BatchOptions& options);

/// --check: each model of `options.checked` read in turn, as the batch form reads it, and no
/// new model written; the report on standard output, a failure on standard error as above and
/// the check going on with the next model. The status: 1 when a model could not be read (or
/// the report not written), else 3 when a warning was given, else 0; a signal stops it at once.
int runCheck(const BatchOptions& options);

}  // namespace renumber
