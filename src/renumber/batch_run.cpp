#include "renumber/batch_run.h"

#include <memory>
#include <optional>
#include <string>

#include "renumber/batch_report.h"
#include "renumber/batch_streams.h"
#include "renumber/command_line.h"
#include "renumber/ending.h"
#include "renumber/model_run.h"
#include "renumber/pass/pass_state.h"
#include "renumber/pass/reminder_words.h"
#include "renumber/pass/warning_watch.h"
#include "renumber/startup.h"
#include "services/errors/error_messages.h"
#include "services/errors/signals.h"
#include "services/files/console_devices.h"
#include "services/files/end_mark.h"
#include "services/files/file_spec.h"
#include "services/files/file_system.h"
#include "services/files/file_table.h"
#include "services/files/line_count.h"
#include "services/files/line_locator.h"
#include "services/files/line_reading.h"
#include "services/files/model_files.h"

namespace renumber {

namespace {

// The new model named "-" goes where the device CONS: writes: to standard output.
constexpr std::string_view standardOutputDevice = "CONS:";

// The operands are paths; only "-" is special, and as NEW the device names SCRN: and CONS:
// alone, which write the model to standard output as "-" does, as scripts of the dialogue's
// days may ask. A file of such a name is still reached as ./SCRN:.
bool toStandardOutput(std::string_view newSpec) {
    const ReservedDevice device = reservedDeviceOf(newSpec);
    return newSpec == standardStreamOperand ||
           (newSpec.size() == 5 && (device == ReservedDevice::StandardOutput || device == ReservedDevice::Screen));
}

// The failures that a line of the old model causes, which the report names by that line.
bool causedByALine(ErrorCode code) {
    return code == ErrorCode::IllegalFunctionCall || code == ErrorCode::Overflow;
}

// A few words on what the line did, after the message the dialogue gives.
std::string_view whatTheLineDid(ErrorCode code, const LinePlace& place) {
    if (code == ErrorCode::Overflow) return "the line counter would pass 3.402823E+38";
    return place.tooLong ? "the line is longer than 32,766 bytes"
                         : "the renumbered line would be longer than 32,766 bytes";
}

// With no console, the devices SCRN: and CONS: both write the new model to standard output.
class StandardOutputDevices final : public ConsoleDevices {
public:
    explicit StandardOutputDevices(OutputStream* stream) : stream_(stream) {}
    void writeToScreen(std::string_view bytes) override { writeToStandardOutput(bytes); }
    void writeToStandardOutput(std::string_view bytes) override {
        stream_->write(bytes);
        if (!stream_->failure().text.empty()) fail();
    }
    void flush() {
        if (stream_ != nullptr && !stream_->flush()) fail();
    }
    bool failed() const { return failed_; }

private:
    [[noreturn]] void fail() {
        failed_ = true;
        raiseRunError(stream_->failure().mediumFull ? ErrorCode::DiskFull : ErrorCode::DeviceIOError);
    }

    OutputStream* stream_;
    bool failed_ = false;
};

// A batch run renumbers its model into the new one; a check reads the model and writes nothing.
enum class BatchMode { Renumber, Check };

class BatchRun final : public RunSteps {
public:
    BatchRun(const BatchOptions& options, std::string_view oldSpec, BatchMode mode)
        : options_(options),
          oldSpec_(oldSpec),
          mode_(mode),
          modelStream_(mode == BatchMode::Renumber && toStandardOutput(options.newSpec)
                           ? openOutputStream(StandardStream::Output)
                           : nullptr),
          errorStream_(openOutputStream(StandardStream::Error)),
          reportStream_(modelStream_ ? nullptr : openOutputStream(StandardStream::Output)),
          report_(reportStream(), nameAsGiven(oldSpec_),
                  nameAsGiven(mode == BatchMode::Check ? oldSpec_ : options.newSpec),
                  mode == BatchMode::Check ? NotesAt::OldModel : NotesAt::NewModel),
          devices_(modelStream_.get()),
          files_(platformFileSystem(), devices_) {
        // As compilers do, so that make never takes a partial NEW for one up to date.
        files_.newFileAtStop = NewFileAtStop::Removed;
    }

    int carryOut() {
        return runToAnEnd(*this, [&] { renumber(); });
    }

    bool warned() const { return report_.warnings() != 0; }

    // The endings, as runToAnEnd calls them.
    int complete() { return finish(normalExitStatus); }
    int report(const RunError& error) { return fail(error); }
    // A batch run reads no answer, so Ctrl+C comes as SIGINT; a break is taken as one would be.
    int interrupted() { return stopped(breakExitStatus); }
    int signalled(int signalNumber) { return stopped(signalExitStatus(signalNumber)); }

private:
    enum class Stage { OpeningOld, OpeningNew, Pass, Closing };

    OutputStream& reportStream() { return reportStream_ ? *reportStream_ : *errorStream_; }

    void renumber() {
        if (!options_.quiet) state_.places = &report_;
        if (!options_.noWarnings) state_.warnings = &watch_.emplace(report_);
        // The operands are no typed file specs: the steps below open them as paths.
        renumberModels(state_, files_, TextValue{}, TextValue{}, *this);
        if (!options_.noWarnings) report_.droppedZeros(zeros_);
        if (!options_.quiet) report_.closing(compatibilityReminder);
    }

    void openOldModel(FileTable& files, const TextValue&) override {
        if (oldSpec_ == standardStreamOperand && standardInputName().empty()) {
            // A platform without a name for standard input lends its handle.
            return openStandardInputForReading(files, oldModelFile, duplicateStandardInput());
        }
        const std::string_view path = oldSpec_ == standardStreamOperand ? standardInputName() : std::string_view(oldSpec_);
        openPathForReading(files, oldModelFile, path);
    }

    // The new model for standard output is written in blocks, as a file is; the devices take it
    // only when standard output cannot be had as a handle of its own. A check writes none.
    void openNewModel(FileTable& files, const TextValue&) override {
        stage_ = Stage::OpeningNew;
        if (mode_ == BatchMode::Check) return openDiscardingForWriting(files, newModelFile);
        if (!modelStream_) {
            openPathForWriting(files, newModelFile, options_.newSpec);
            // A NEW that is the very file of standard output is written there, as "-" is, and
            // the report then goes to standard error, as it does for "-".
            if (writesToStandardOutput(files, newModelFile)) {
                report_.sendTo(*errorStream_);
                reportStream_.reset();
            }
            return;
        }
        if (const FileHandle handle = duplicateStandardOutput(); handle != noFileHandle) {
            return openStandardOutputForWriting(files, newModelFile, handle);
        }
        openForWriting(files, newModelFile, TextValue(standardOutputDevice));
    }

    CounterStart counterStart() override {
        stage_ = Stage::Pass;
        return {options_.start, options_.increment};
    }

    // The warnings, and a check's notes, name the old model's lines, told while it is open.
    void beforePass(FileTable& files) override {
        if (!watch_ && (mode_ != BatchMode::Check || options_.quiet)) return;
        locator_.emplace(files, oldModelFile);
        report_.locateOldLinesWith(&*locator_);
    }

    // The count of the bytes 0 dropped, and what stood after a byte 26, are the old model's,
    // asked while it is open; what the pass wrote to SCRN: or CONS: goes out before the files close.
    void afterPass(FileTable& files) override {
        zeros_ = droppedZeroBytes(files, oldModelFile);
        if (watch_) {
            if (const TextAfterMark after = textAfterEndMark(files, oldModelFile); after.found) {
                watch_->endedAtMark(after.markOffset, after.counted, after.bytes);
            }
            watch_->finish();
        }
        report_.locateOldLinesWith(nullptr);
        locator_.reset();
        devices_.flush();
        stage_ = Stage::Closing;
    }

    // The file an error concerns. A failed write takes the new model out of the table; what
    // goes wrong in the pass otherwise (a read, a line too long, the counter) is the old model's.
    const std::string& specConcerned() const {
        switch (stage_) {
        case Stage::OpeningOld: return oldSpec_;
        case Stage::Pass: return devices_.failed() || !files_.files[newModelFile] ? options_.newSpec : oldSpec_;
        default: return options_.newSpec;
        }
    }

    // "renumber: SPEC: MESSAGE"; for a failure that a line of the old model caused,
    // "renumber: OLD:LINE: MESSAGE (what the line did)", the line counted from 1.
    void failureLine(const std::string& spec, const RunError& error) {
        std::string place = nameAsGiven(spec);
        std::string words;
        if (&spec == &oldSpec_ && stage_ == Stage::Pass && causedByALine(error.code)) {
            if (const LinePlace line = placeOfLastLine(files_, oldModelFile); line.number != 0) {
                place += ":" + std::to_string(line.number);
                words = " (" + std::string(whatTheLineDid(error.code, line)) + ")";
            }
        }
        errorStream_->write("renumber: " + place + ": " +
                            std::string(errorMessage(static_cast<std::int16_t>(error.code))) + words + "\n");
        if (!error.keptFile.empty()) {
            errorStream_->write("renumber: " + nameAsGiven(spec) + ": the whole new model is kept in " +
                                nameAsGiven(error.keptFile) + "\n");
        }
    }

    int fail(const RunError& error) {
        const SignalHold hold;
        report_.flush();
        failureLine(specConcerned(), error);
        closeEverything();
        finish(normalExitStatus);
        return errorExitStatus;
    }

    // Stopped from outside: every file closed, the report passed on.
    int stopped(int status) {
        closeEverything();
        finish(normalExitStatus);
        return status;
    }

    // Every file of a run that stopped is closed as the dialogue closes it: an existing new
    // model keeps its content. A failure there is reported as well, and the others still closed.
    void closeEverything() {
        const SignalHold hold;
        // What the pass wrote to standard output goes out, as a file keeps the lines written.
        if (modelStream_) modelStream_->flush();
        closeEveryFile(files_, RunOutcome::Stopped,
                       [&](const RunError& error) { failureLine(options_.newSpec, error); });
    }

    // Passes on the report; a report that could not be written makes the status 1. On standard
    // error, when the new model goes to standard output, there is nowhere left to say so.
    int finish(int status) {
        const SignalHold hold;
        report_.flush();
        bool reportLost = false;
        if (reportStream_ && !reportStream_->flush()) {
            errorStream_->write("renumber: write error: " + reportStream_->failure().text + "\n");
            reportLost = true;
        }
        if (!errorStream_->flush() && !reportStream_) reportLost = true;
        return reportLost && status == normalExitStatus ? errorExitStatus : status;
    }

    const BatchOptions& options_;
    const std::string oldSpec_;
    const BatchMode mode_;
    std::unique_ptr<OutputStream> modelStream_;
    std::unique_ptr<OutputStream> errorStream_;
    std::unique_ptr<OutputStream> reportStream_;
    BatchReport report_;
    StandardOutputDevices devices_;
    FileTable files_;
    PassState state_;
    std::optional<WarningWatch> watch_;
    std::optional<LineLocator> locator_;
    Stage stage_ = Stage::OpeningOld;
    std::uint64_t zeros_ = 0;
};

// "-" as OLD when standard input cannot give a model: the status, after a line on standard
// error; 0 when it can.
int refusedStandardInput() {
    // A closed standard input is no empty model: nothing is read or written.
    const bool closed = standardInputWasClosed() || !standardInputIsOpenForReading();
    if (!closed && !standardInputIsTerminal()) return normalExitStatus;
    const std::unique_ptr<OutputStream> errors = openOutputStream(StandardStream::Error);
    errors->write(closed ? "renumber: -: standard input is not open for reading\n"
                         : "renumber: -: standard input is a terminal; give the model through a pipe or a file\n");
    errors->flush();
    return closed ? errorExitStatus : refusedExitStatus;
}

}  // namespace

int runBatch(const BatchOptions& options) {
    prepareProcess();
    if (options.oldSpec == standardStreamOperand) {
        if (const int refused = refusedStandardInput(); refused != normalExitStatus) return refused;
    }
    BatchRun run(options, options.oldSpec, BatchMode::Renumber);
    return run.carryOut();
}

int runCheck(const BatchOptions& options) {
    prepareProcess();
    for (const std::string& oldSpec : options.checked) {
        if (oldSpec != standardStreamOperand) continue;
        if (const int refused = refusedStandardInput(); refused != normalExitStatus) return refused;
        break;
    }
    // Each model in turn, whatever the one before gave; only a stop from outside ends them all.
    bool failed = false;
    bool warned = false;
    for (const std::string& oldSpec : options.checked) {
        BatchRun run(options, oldSpec, BatchMode::Check);
        const int status = run.carryOut();
        if (status != normalExitStatus && status != errorExitStatus) return status;
        failed = failed || status == errorExitStatus;
        warned = warned || run.warned();
    }
    return failed ? errorExitStatus : warned ? warningsExitStatus : normalExitStatus;
}

}  // namespace renumber
