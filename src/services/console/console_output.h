#pragma once
// Where the console's output goes, chosen once at start: the screen, or the redirected
// standard output. The dialogue writes through this and never asks which it has.

#include <memory>
#include <string_view>

#include "services/console/console_screen.h"
#include "services/console/standard_streams.h"

namespace renumber {

class ConsoleOutput {
public:
    virtual ~ConsoleOutput() = default;

    /// Text at the output's column, each byte a character, never a control.
    virtual void write(std::string_view text) = 0;
    /// Column 1 of the next line.
    virtual void endLine() = 0;
    /// The column the next character goes to, from 1; the fit rule of printLine counts it.
    virtual int column() const = 0;
    virtual void bell() = 0;
    /// Bytes as they are: on the screen 13 returns to column 1, 10 moves a row down and 7
    /// sounds the bell.
    virtual void writeStandardOutput(std::string_view bytes) = 0;
    /// Bytes as the device SCRN: shows them: like writeStandardOutput, but 7 is a glyph.
    virtual void writeScreenDevice(std::string_view bytes) = 0;
    /// A finished answer, or the "*Break*" that ended it. The screen has shown it as it was
    /// typed; a redirected standard output receives it now, so each prompt and its answer
    /// stand on one line there.
    virtual void transcribe(std::string_view answer) = 0;
    /// The line end after a finished answer, on a redirected standard output.
    virtual void transcribeLineEnd() = 0;
    /// Sends what has been collected, so whoever answers sees the prompt.
    virtual void flush() = 0;
};

/// Output shown on `screen`.
std::unique_ptr<ConsoleOutput> makeScreenOutput(ConsoleScreen& screen);
/// Output written to the standard output of `streams`, lines ending in CR LF.
std::unique_ptr<ConsoleOutput> makeStreamOutput(StandardStreams& streams);
/// The same bytes, on a terminal that echoes the answers itself as they are typed (line
/// mode): a finished answer and its line end are not written again.
std::unique_ptr<ConsoleOutput> makeLineOutput(StandardStreams& streams);

}  // namespace renumber
