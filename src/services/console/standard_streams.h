#pragma once
// Standard input and standard output as byte streams, for the times they are not the
// console. Input is taken a byte at a time and never read ahead, so whatever the dialogue
// does not take stays for the next reader; output is collected and written in blocks, and
// after a failed write the rest is dropped, the error kept for the end of the run.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "services/errors/platform_output.h"

namespace renumber {

class StandardStreams {
public:
    virtual ~StandardStreams() = default;

    /// The next byte of standard input, waiting for it; nullopt when the input has ended (or
    /// can no longer be read).
    virtual std::optional<std::uint8_t> readByte() = 0;
    /// A byte can be read without waiting (or the input has ended).
    virtual bool byteWaiting() = 0;
    /// Takes the next byte if it is `byte` and is already there. Never waits, and leaves any
    /// other byte in the input.
    virtual bool takeWaitingByte(std::uint8_t byte) = 0;

    /// Adds bytes to standard output; they may stay collected until flush().
    virtual void write(std::string_view bytes) = 0;
    /// Sends the collected output. A failed write drops it and all later output.
    virtual void flush() = 0;
    /// Sends the collected output and closes standard output (a terminal stays open, the
    /// console's own). The error (an errno value) of the first write or of the close that
    /// failed, or 0. Nothing is written after it.
    virtual int closeOutput() = 0;

    /// Drops what was typed ahead when standard input is a terminal; other input is kept for
    /// whoever reads it next.
    virtual void discardTypedAhead() {}
};

/// Standard input and output of this process (descriptors 0 and 1).
std::unique_ptr<StandardStreams> openStandardStreams();
/// The same over any pair of handles (descriptors on POSIX), which stay open when the streams go.
std::unique_ptr<StandardStreams> openDescriptorStreams(PlatformHandle input, PlatformHandle output);

}  // namespace renumber
