// Standard input taken a byte at a time, standard output collected and written in blocks, over
// Windows handles, byte for byte (no text mode). The input is never read ahead: a line end's
// LF is taken only when it can be looked at first (a file, or a pipe that Windows can peek).

#include <windows.h>

#include <string>

#include "services/console/standard_streams.h"
#include "services/errors/signals.h"

namespace renumber {

namespace {

constexpr std::size_t blockSize = 4096;

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
}

class HandleStreams final : public StandardStreams {
public:
    HandleStreams(HANDLE input, HANDLE output)
        : input_(input), output_(output), inputKind_(input == nullptr || input == INVALID_HANDLE_VALUE
                                                         ? FILE_TYPE_UNKNOWN
                                                         : ::GetFileType(input)) {}
    ~HandleStreams() override { flush(); }

    std::optional<std::uint8_t> readByte() override {
        for (;;) {
            unsigned char byte = 0;
            DWORD count = 0;
            const bool read = ::ReadFile(input_, &byte, 1, &count, nullptr) != 0;
            if (read && count == 1) return byte;
            const DWORD error = read ? ERROR_HANDLE_EOF : ::GetLastError();
            // A break cancels a read that waits (the control handler does so), and ends the run.
            checkAtEndOfInput(0);
            if (error == ERROR_OPERATION_ABORTED) continue;
            return std::nullopt;
        }
    }

    bool byteWaiting() override {
        if (inputKind_ == FILE_TYPE_DISK) return true;
        if (inputKind_ != FILE_TYPE_PIPE) return false;
        DWORD available = 0;
        if (!::PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr)) {
            // A pipe whose writer has gone has ended, which a read tells at once.
            return ::GetLastError() == ERROR_BROKEN_PIPE;
        }
        return available > 0;
    }

    bool takeWaitingByte(std::uint8_t byte) override {
        if (inputKind_ == FILE_TYPE_DISK) {
            unsigned char next = 0;
            DWORD count = 0;
            if (!::ReadFile(input_, &next, 1, &count, nullptr) || count != 1) return false;
            if (next == byte) return true;
            // Any other byte is put back for the next read.
            LARGE_INTEGER back{};
            back.QuadPart = -1;
            ::SetFilePointerEx(input_, back, nullptr, FILE_CURRENT);
            return false;
        }
        if (inputKind_ == FILE_TYPE_PIPE) {
            unsigned char next = 0;
            DWORD count = 0;
            DWORD available = 0;
            if (!::PeekNamedPipe(input_, &next, 1, &count, &available, nullptr) || count != 1 || next != byte) {
                return false;
            }
            return readByte() == byte;
        }
        return false;
    }

    void write(std::string_view bytes) override {
        if (broken_) return;
        pending_.append(bytes);
        if (pending_.size() >= blockSize) flush();
    }

    void flush() override {
        if (!broken_ && !pending_.empty()) {
            if (const int error = writeAll(reinterpret_cast<PlatformHandle>(output_), pending_,
                                           OnInterrupt::StopForSignal).error;
                error != 0) {
                broken_ = true;
                error_ = error;
            }
        }
        pending_.clear();
    }

    int closeOutput() override {
        flush();
        // The console is the run's own and stays open.
        if (!closed_ && output_ != nullptr && output_ != INVALID_HANDLE_VALUE && !isConsole(output_) &&
            !::CloseHandle(output_) && error_ == 0) {
            error_ = static_cast<int>(::GetLastError());
        }
        closed_ = true;
        broken_ = true;
        return error_;
    }

    void discardTypedAhead() override {
        if (isConsole(input_)) ::FlushConsoleInputBuffer(input_);
    }

private:
    HANDLE input_;
    HANDLE output_;
    DWORD inputKind_;
    std::string pending_;
    bool broken_ = false;  // a write failed, or the output is closed: nothing more goes out
    bool closed_ = false;
    int error_ = 0;        // of the first write or close that failed
};

}  // namespace

std::unique_ptr<StandardStreams> openStandardStreams() {
    return std::make_unique<HandleStreams>(::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE));
}

std::unique_ptr<StandardStreams> openDescriptorStreams(PlatformHandle input, PlatformHandle output) {
    return std::make_unique<HandleStreams>(reinterpret_cast<HANDLE>(input), reinterpret_cast<HANDLE>(output));
}

}  // namespace renumber
