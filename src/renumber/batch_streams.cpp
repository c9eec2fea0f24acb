// Standard output and standard error as the batch form writes them, collected and passed on
// in large writes through the one write loop of the platform.

#include <vector>

#include "renumber/batch_streams.h"
#include "services/errors/platform_output.h"

namespace renumber {

namespace {

class HandleStream final : public OutputStream {
public:
    explicit HandleStream(PlatformHandle handle) : handle_(handle) { collected_.reserve(collectedBytes); }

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
        if (const int error = writeAll(handle_, bytes, OnInterrupt::CheckForSignal).error; error != 0) {
            failure_.mediumFull = mediumFullError(error);
            failure_.text = errorText(error);
        }
    }

    PlatformHandle handle_;
    std::vector<char> collected_;
    StreamFailure failure_;
};

}  // namespace

std::unique_ptr<OutputStream> openOutputStream(StandardStream stream) {
    return std::make_unique<HandleStream>(standardStreamHandle(stream));
}

}  // namespace renumber
