#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "renumber/batch_streams.h"
#include "services/errors/platform_output.h"

namespace renumber {

namespace {

class DescriptorStream final : public OutputStream {
public:
    explicit DescriptorStream(int descriptor) : descriptor_(descriptor) { collected_.reserve(collectedBytes); }

    void write(std::string_view bytes) override {
        if (!failure_.text.empty()) return;
        if (collected_.size() + bytes.size() > collectedBytes) flush();
        // Bytes that come collected already (the report's lines) go out without another copy.
        if (collected_.empty() && bytes.size() >= collectedBytes / 4) return pass(bytes);
        collected_.insert(collected_.end(), bytes.begin(), bytes.end());
    }

    bool flush() override {
        pass(std::string_view(collected_.data(), collected_.size()));
        collected_.clear();
        return failure_.text.empty();
    }

    const StreamFailure& failure() const override { return failure_; }

private:
    void pass(std::string_view bytes) {
        if (!failure_.text.empty()) return;
        if (const int error = writeAll(descriptor_, bytes, OnInterrupt::CheckForSignal).error; error != 0) {
            failure_.mediumFull = mediumFullError(error);
            failure_.text = errorText(error);
        }
    }

    int descriptor_;
    std::vector<char> collected_;
    StreamFailure failure_;
};

}  // namespace

std::unique_ptr<OutputStream> openOutputStream(StandardStream stream) {
    return std::make_unique<DescriptorStream>(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO);
}

FileHandle duplicateStandardOutput() {
    return ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
}

FileHandle duplicateStandardInput() {
    return ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
}

bool standardInputIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool standardInputIsOpenForReading() {
    const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) != O_WRONLY;
}

std::string_view standardInputName() {
    // Opened anew, standard input is read in blocks like any other model, and the same-file
    // test knows it by its identity.
    return "/dev/stdin";
}

}  // namespace renumber
