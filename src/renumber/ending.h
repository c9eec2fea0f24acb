#pragma once
// The three ways a run ends, and the ending after a terminating signal. Each closes every
// open file, puts the console back as it was found, and gives the exit status. Only the
// normal end puts a new file in place of an existing one; every other end keeps the old.

#include <functional>
#include <new>
#include <source_location>
#include <string>

#include "services/errors/run_error.h"

namespace renumber {

struct Console;
struct FileTable;

/// Exit status of each ending. A failed run never reports success to the shell.
inline constexpr int normalExitStatus = 0;
inline constexpr int errorExitStatus = 1;
/// Arguments refused, or standard input a terminal named as the old model: nothing was read.
inline constexpr int refusedExitStatus = 2;
/// A check that read every model and found where the dialect's rules break one: apart from 1
/// and 2, which keep their meaning, so that a script sees it as no clean model and can tell it.
inline constexpr int warningsExitStatus = 3;
inline constexpr int breakExitStatus = 130;
/// After the terminating signal `signalNumber`, as the shell tells a process it ended.
constexpr int signalExitStatus(int signalNumber) {
    return 128 + signalNumber;
}

/// Runs `body` and gives back the exit status of the ending that its end calls for, each
/// taken by `endings`: complete() when it returns, report(error) for an error (a failed
/// allocation is "Out of string space"), interrupted() for Ctrl+C at an answer, and
/// signalled(n) for a terminating signal. The one mapping of the dialogue and the batch form.
template <typename Endings, typename Body>
int runToAnEnd(Endings& endings, Body&& body) {
    try {
        body();
        return endings.complete();
    } catch (const RunError& error) {
        return endings.report(error);
    } catch (const RunBreak&) {
        return endings.interrupted();
    } catch (const RunSignal& signal) {
        return endings.signalled(signal.signalNumber);
    } catch (const std::bad_alloc&) {
        return endings.report(RunError{ErrorCode::OutOfStringSpace, std::source_location::current()});
    }
}

/// How a run came to its end: only a complete one puts its new files in place of the old.
enum class RunOutcome { Complete, Stopped };

/// Closes every open file, under a held signal mask; each failure closes the file concerned
/// and is handed to `report`, and the others are closed all the same.
void closeEveryFile(FileTable& files, RunOutcome outcome, const std::function<void(const RunError&)>& report);

/// The normal end: files closed, nothing written, no key awaited.
int endNormally(Console& console, FileTable& files);
/// The error report of `error`, files closed (each failure there reported too), the final
/// key wait when both standard input and output are the console. A signal that ends the key
/// wait makes the status 128 + its number, here and after a break.
int endWithReport(Console& console, FileTable& files, const RunError& error);
/// After "*Break*" has been written: files closed, the final key wait as after a report.
int endWithBreak(Console& console, FileTable& files);
/// A terminating signal: "*Break*", files closed, no key wait; 128 + the signal number.
int endWithSignal(Console& console, FileTable& files, int signalNumber);

/// The report line of `error` with its line breaks, as written to the standard output, and
/// after it the line that names the file holding the whole new model, when the error keeps one.
std::string errorReportBytes(const RunError& error);

}  // namespace renumber
