/*
 * Reads move position_ along the held input and writes append to output_, while flushedSize_ marks
 * how much was flushed, so a read with output pending can be counted.
 */
#include "support/memory_streams.h"

namespace renumber {

MemoryStreams::MemoryStreams(std::string_view input) : input_(input) {}

std::optional<std::uint8_t> MemoryStreams::readByte() {
    if (flushedSize_ != output_.size()) {
        ++readsWithUnflushedOutput_;
    }
    if (position_ >= input_.size()) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(input_[position_++]);
}

bool MemoryStreams::byteWaiting() {
    return !slow_ && position_ < input_.size();
}

bool MemoryStreams::takeWaitingByte(std::uint8_t byte) {
    // A byte that differs stays in place for the next read.
    if (!byteWaiting() || static_cast<std::uint8_t>(input_[position_]) != byte) {
        return false;
    }
    ++position_;
    return true;
}

void MemoryStreams::write(std::string_view bytes) {
    // The caller learns of dropped bytes from closeOutput(), which returns the error.
    if (writeError_ == 0 && !outputClosed_) {
        output_.append(bytes);
    }
}

void MemoryStreams::flush() {
    flushedSize_ = output_.size();
}

int MemoryStreams::closeOutput() {
    flush();
    outputClosed_ = true;
    return writeError_;
}

}  // namespace renumber
