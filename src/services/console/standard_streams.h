#pragma once
// Standard input and standard output as byte streams, for the times they are not the
// console. Output is collected and written in blocks; a failed write is dropped silently.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace renumber {

class StandardStreams {
public:
    virtual ~StandardStreams() = default;

    /// The next byte of standard input; nullopt when it has ended (or can no longer be read).
    virtual std::optional<std::uint8_t> readByte() = 0;
    /// A byte can be read without waiting: one is buffered, or the input is readable.
    virtual bool byteWaiting() = 0;
    /// Drops the input bytes read ahead but not yet taken.
    virtual void discardBuffered() = 0;

    /// Adds bytes to standard output; they may stay collected until flush().
    virtual void write(std::string_view bytes) = 0;
    /// Sends the collected output. Errors are ignored.
    virtual void flush() = 0;
};

/// Standard input and output of this process (descriptors 0 and 1).
std::unique_ptr<StandardStreams> openStandardStreams();
/// The same over any pair of descriptors, which stay open when the streams go.
std::unique_ptr<StandardStreams> openDescriptorStreams(int inputDescriptor, int outputDescriptor);

}  // namespace renumber
