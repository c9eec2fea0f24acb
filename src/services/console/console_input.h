#pragma once
// Where the answers come from, chosen once at start: the keyboard, or the bytes of a
// redirected standard input, each standing for the key with its code. The entry line editor
// reads through this and never asks which it has.

#include <chrono>
#include <memory>
#include <optional>

#include "services/console/console_screen.h"
#include "services/console/entry_keys.h"
#include "services/console/standard_streams.h"
#include "services/terminal/keyboard.h"

namespace renumber {

class ConsoleInput {
public:
    virtual ~ConsoleInput() = default;

    /// The next key as the entry line editor takes it; nullopt when the input has ended.
    virtual std::optional<EntryKey> readKey() = 0;
    /// A key can be read without waiting.
    virtual bool keyWaiting() = 0;
    /// Looks, without waiting, at the keys typed at the keyboard since the last answer: true
    /// when a break (Ctrl+C, Ctrl+Break) is among them. The others stay typed ahead, in order,
    /// for the next answer. A redirected standard input is not looked at.
    virtual bool breakTyped() { return false; }
    /// Drops the keys typed ahead at the keyboard; a redirected standard input is left as it
    /// is, for whoever reads it next.
    virtual void discardTypeAhead() = 0;
    /// The final key wait: a short pause, the keys typed ahead discarded, then one key. The
    /// bytes of a file or pipe are no answer to it, so a stream waits for nothing.
    virtual void waitForAnyKey() = 0;
    /// The answers come from a script, a redirected standard input: its end stands for the
    /// Enter of an answer it cuts off, and of the last answer of the run.
    virtual bool fromScript() const { return false; }
};

/// Keys from `keyboard`; `pause` comes before the final key wait, in which `screen` follows
/// the window's size.
std::unique_ptr<ConsoleInput> makeKeyboardInput(Keyboard& keyboard, std::chrono::milliseconds pause,
                                                ConsoleScreen& screen);
/// The bytes of the standard input of `streams`; 13, 10 and 13 10 each end an answer. A UTF-8
/// byte-order mark at the very start is skipped, as some editors write one.
std::unique_ptr<ConsoleInput> makeStreamInput(StandardStreams& streams);
/// The lines of a terminal in its own line mode on the standard input of `streams`, read as
/// a stream; the keys typed ahead are dropped, and the final key wait takes one line (`pause`
/// before it).
std::unique_ptr<ConsoleInput> makeLineInput(StandardStreams& streams, std::chrono::milliseconds pause);

}  // namespace renumber
