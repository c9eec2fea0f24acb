#include <windows.h>

#include <vector>

#include "renumber/batch_streams.h"
#include "services/errors/platform_output.h"

namespace renumber {

namespace {

class HandleStream final : public OutputStream {
public:
    explicit HandleStream(HANDLE handle) : handle_(handle) { collected_.reserve(collectedBytes); }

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
        if (!failure_.text.empty() || bytes.empty()) return;
        // A stream that was never open fails as a closed descriptor does on POSIX.
        const int error = handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE
                              ? ERROR_INVALID_HANDLE
                              : writeAll(reinterpret_cast<PlatformHandle>(handle_), bytes, OnInterrupt::CheckForSignal).error;
        if (error != 0) {
            failure_.mediumFull = mediumFullError(error);
            failure_.text = errorText(error);
        }
    }

    HANDLE handle_;
    std::vector<char> collected_;
    StreamFailure failure_;
};

}  // namespace

std::unique_ptr<OutputStream> openOutputStream(StandardStream stream) {
    return std::make_unique<HandleStream>(
        ::GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE));
}

FileHandle duplicateStandardOutput() {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE duplicate = nullptr;
    if (output == nullptr || output == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), output, ::GetCurrentProcess(), &duplicate, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        return noFileHandle;
    }
    return reinterpret_cast<FileHandle>(duplicate);
}

FileHandle duplicateStandardInput() {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    HANDLE duplicate = nullptr;
    if (input == nullptr || input == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), input, ::GetCurrentProcess(), &duplicate, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        return noFileHandle;
    }
    return reinterpret_cast<FileHandle>(duplicate);
}

bool standardInputIsTerminal() {
    DWORD mode = 0;
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    return ::GetFileType(input) == FILE_TYPE_CHAR && ::GetConsoleMode(input, &mode);
}

bool standardInputIsOpenForReading() {
    // A handle of standard input that is there is open for reading: Windows has no other kind.
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    return input != nullptr && input != INVALID_HANDLE_VALUE;
}

std::string_view standardInputName() {
    // Windows has no name for standard input: it is taken as the handle it is.
    return {};
}

}  // namespace renumber
