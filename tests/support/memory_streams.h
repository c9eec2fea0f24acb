#pragma once
// Standard streams held in memory, so a test can feed the input and read back every byte
// of the output.

#include <cstddef>
#include <string>
#include <string_view>

#include "services/console/standard_streams.h"

namespace renumber {

class MemoryStreams final : public StandardStreams {
public:
    explicit MemoryStreams(std::string_view input = {});

    std::optional<std::uint8_t> readByte() override;
    bool byteWaiting() override;
    /// Takes the byte unless the input is slow (setInputSlow), when nothing counts as waiting.
    bool takeWaitingByte(std::uint8_t byte) override;
    void write(std::string_view bytes) override;
    void flush() override;
    int closeOutput() override;

    /// From now on writes fail with `error` (an errno value) and are dropped.
    void failWrites(int error) { writeError_ = error; }
    bool outputClosed() const { return outputClosed_; }
    /// Bytes that have reached the output (flushed or not).
    const std::string& output() const { return output_; }
    /// Bytes of output that were written but not yet flushed.
    std::size_t unflushedBytes() const { return output_.size() - flushedSize_; }
    /// Input not yet read.
    std::string_view remainingInput() const { return std::string_view(input_).substr(position_); }
    /// Makes byteWaiting() and takeWaitingByte() find no byte waiting, as a pipe whose writer
    /// is slow; readByte() still gets the next one.
    void setInputSlow(bool slow) { slow_ = slow; }
    /// Reads made while written output was still unflushed (a reader waiting on a prompt
    /// it never receives).
    int readsWithUnflushedOutput() const { return readsWithUnflushedOutput_; }

private:
    std::string input_;
    std::size_t position_ = 0;
    std::string output_;
    std::size_t flushedSize_ = 0;
    bool slow_ = false;
    int readsWithUnflushedOutput_ = 0;
    int writeError_ = 0;
    bool outputClosed_ = false;
};

}  // namespace renumber
