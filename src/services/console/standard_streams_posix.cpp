// Standard input read in blocks, standard output collected and written in blocks. A
// redirected output that fails (a closed pipe, a full disk) is dropped without a word.

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "services/console/standard_streams.h"
#include "services/errors/signals.h"

namespace renumber {

namespace {

constexpr std::size_t blockSize = 4096;

class DescriptorStreams final : public StandardStreams {
public:
    DescriptorStreams(int input, int output) : input_(input), output_(output) {}
    ~DescriptorStreams() override { flush(); }

    std::optional<std::uint8_t> readByte() override {
        if (position_ == filled_ && !fill()) {
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(buffer_[position_++]);
    }

    bool byteWaiting() override {
        if (position_ < filled_) {
            return true;
        }
        pollfd descriptor{input_, POLLIN, 0};
        return ::poll(&descriptor, 1, 0) > 0;
    }

    void discardBuffered() override { position_ = filled_; }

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
        std::size_t sent = 0;
        while (sent < pending_.size() && !broken_) {
            const ssize_t n = ::write(output_, pending_.data() + sent, pending_.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR && pendingSignal() == 0) {
                continue;
            } else {
                // A terminating signal also ends the attempt: a reader that has stopped
                // reading must not keep the run from ending.
                broken_ = !(n < 0 && errno == EINTR);
                break;
            }
        }
        pending_.clear();
    }

private:
    // Reads the next block; false at the end of the input or when it cannot be read.
    bool fill() {
        for (;;) {
            const ssize_t n = ::read(input_, buffer_, sizeof buffer_);
            if (n > 0) {
                position_ = 0;
                filled_ = static_cast<std::size_t>(n);
                return true;
            }
            // A signal that raced the end of the input still ends the run as a signal.
            checkForSignal();
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
    }

    int input_;
    int output_;
    char buffer_[blockSize];
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    std::string pending_;
    bool broken_ = false;
};

}  // namespace

std::unique_ptr<StandardStreams> openStandardStreams() {
    return std::make_unique<DescriptorStreams>(STDIN_FILENO, STDOUT_FILENO);
}

std::unique_ptr<StandardStreams> openDescriptorStreams(int inputDescriptor, int outputDescriptor) {
    return std::make_unique<DescriptorStreams>(inputDescriptor, outputDescriptor);
}

}  // namespace renumber
