// Standard input taken a byte at a time, standard output collected and written in blocks.
// The input is never read ahead: a script that shares it with the next command leaves that
// command every byte after the last answer. A redirected output that fails (a closed pipe, a
// full disk) takes nothing more; its error is told when the output is closed.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "services/console/standard_streams.h"
#include "services/errors/platform_output.h"
#include "services/errors/signals.h"

namespace renumber {

namespace {

constexpr std::size_t blockSize = 4096;

// How the next byte of the input can be looked at without taking it.
enum class InputKind { Seekable, Pipe, Socket, Other };

InputKind kindOf(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return InputKind::Other;
    }
    if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) {
        return InputKind::Seekable;
    }
    if (S_ISFIFO(status.st_mode)) {
        return InputKind::Pipe;
    }
    if (S_ISSOCK(status.st_mode)) {
        return InputKind::Socket;
    }
    return InputKind::Other;
}

std::optional<std::uint8_t> peekAtOffset(int descriptor) {
    const off_t offset = ::lseek(descriptor, 0, SEEK_CUR);
    unsigned char byte = 0;
    if (offset < 0 || ::pread(descriptor, &byte, 1, offset) != 1) {
        return std::nullopt;
    }
    return byte;
}

std::optional<std::uint8_t> peekSocket(int descriptor) {
    unsigned char byte = 0;
    if (::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 1) {
        return std::nullopt;
    }
    return byte;
}

class DescriptorStreams final : public StandardStreams {
public:
    DescriptorStreams(int input, int output) : input_(input), output_(output), inputKind_(kindOf(input)) {}
    ~DescriptorStreams() override {
        flush();
        for (int end : copyPipe_) {
            if (end >= 0) {
                ::close(end);
            }
        }
    }

    std::optional<std::uint8_t> readByte() override {
        for (;;) {
            unsigned char byte = 0;
            const ssize_t n = ::read(input_, &byte, 1);
            if (n == 1) {
                return byte;
            }
            // A signal that raced the end of the input still ends the run as a signal, and so
            // does a terminal that has hung up.
            checkAtEndOfInput(input_);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
    }

    void discardTypedAhead() override {
        if (::isatty(input_) == 1) {
            ::tcflush(input_, TCIFLUSH);
        }
    }

    bool byteWaiting() override {
        pollfd descriptor{input_, POLLIN, 0};
        return ::poll(&descriptor, 1, 0) > 0;
    }

    bool takeWaitingByte(std::uint8_t byte) override {
        return peekWaitingByte() == byte && readByte() == byte;
    }

    void write(std::string_view bytes) override {
        if (broken_) {
            return;
        }
        pending_.append(bytes);
        if (pending_.size() >= blockSize) {
            flush();
        }
    }

    void flush() override {
        // A terminating signal also ends the attempt: a reader that has stopped reading must
        // not keep the run from ending.
        if (!broken_ && !pending_.empty()) {
            if (const int error = writeAll(output_, pending_, OnInterrupt::StopForSignal).error; error != 0) {
                broken_ = true;
                error_ = error;
            }
        }
        pending_.clear();
    }

    int closeOutput() override {
        flush();
        // The terminal is put back through this descriptor after the run's output ends.
        if (!closed_ && ::isatty(output_) != 1 && ::close(output_) != 0 && errno != EINTR && error_ == 0) {
            error_ = errno;
        }
        closed_ = true;
        broken_ = true;
        return error_;
    }

private:
    // The next byte if it is already there, left in the input; nullopt when none is waiting
    // or the input cannot be looked at.
    std::optional<std::uint8_t> peekWaitingByte() {
        switch (inputKind_) {
            case InputKind::Seekable: return peekAtOffset(input_);
            case InputKind::Pipe: return peekPipe();
            case InputKind::Socket: return peekSocket(input_);
            case InputKind::Other: break;
        }
        return std::nullopt;
    }

    // A pipe cannot give a byte back. tee copies the head of the pipe into a private pipe of
    // our own without taking it from the input, and does not wait when the pipe is empty.
    std::optional<std::uint8_t> peekPipe() {
#if defined(__linux__)
        if (copyPipe_[0] < 0 && ::pipe2(copyPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
            copyPipe_[0] = copyPipe_[1] = -1;
            return std::nullopt;
        }
        unsigned char byte = 0;
        if (::tee(input_, copyPipe_[1], 1, SPLICE_F_NONBLOCK) != 1 || ::read(copyPipe_[0], &byte, 1) != 1) {
            return std::nullopt;
        }
        return byte;
#else
        return std::nullopt;
#endif
    }

    int input_;
    int output_;
    InputKind inputKind_;
    int copyPipe_[2] = {-1, -1};
    std::string pending_;
    bool broken_ = false;  // a write failed, or the output is closed: nothing more goes out
    bool closed_ = false;
    int error_ = 0;        // of the first write or close that failed
};

}  // namespace

std::unique_ptr<StandardStreams> openStandardStreams() {
    return std::make_unique<DescriptorStreams>(STDIN_FILENO, STDOUT_FILENO);
}

std::unique_ptr<StandardStreams> openDescriptorStreams(PlatformHandle input, PlatformHandle output) {
    return std::make_unique<DescriptorStreams>(static_cast<int>(input), static_cast<int>(output));
}

}  // namespace renumber
