#pragma once
// Turns the bytes a terminal's keyboard sends into keys. It does no I/O: bytes go in with the
// time they arrived, keys come out. A lone Esc is told from the start of an escape sequence
// by time alone, so callers pass the clock in and tests need no sleeping. A complete sequence
// that is no key (a mouse report, a reply, any other control sequence or string) gives one
// Ignored key and types none of its bytes.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "services/terminal/cell_position.h"
#include "services/terminal/keyboard.h"

namespace renumber {

/// What the decoder is dropping of a sequence too long to hold, as its bytes arrive.
enum class KeySkipping : std::uint8_t {
    Nothing,
    ControlSequence,  // CSI: up to and including its final byte
    EscapeSequence,   // ESC and intermediate bytes: up to and including its final byte
    ControlString,    // OSC, DCS, SOS, PM, APC: up to and including the BEL or ST (ESC \)
};

/// The decoder's state: bytes not yet decoded and keys not yet taken.
struct KeyDecoder {
    std::string pending;                    // the start of a key whose end has not arrived
    std::deque<Key> keys;                   // decoded keys, oldest first
    std::int64_t lastArrivalMs = 0;         // when the newest byte arrived
    int escapeTimeoutMs = 40;               // silence after which pending bytes are final
    bool utf8 = false;                      // the terminal sends characters above 127 as UTF-8
    KeySkipping skipping = KeySkipping::Nothing;  // the rest of an overlong sequence is dropped
    bool cursorReplyAwaited = false;        // a cursor position query is unanswered
    std::optional<CellPosition> cursorReply;  // the answer, once it has come
};

/// Adds `bytes` that arrived at `nowMs` (any monotonic clock in milliseconds).
void feedKeyBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowMs);

/// The oldest decoded key. Pending bytes that have waited escapeTimeoutMs by `nowMs` are
/// decoded as they stand: a lone ESC becomes Character 27.
std::optional<Key> takeKey(KeyDecoder& decoder, std::int64_t nowMs);

/// Decodes the pending bytes as they stand, for the end of input.
void finishKeyBytes(KeyDecoder& decoder);

/// Milliseconds from `nowMs` until takeKey has a key without further bytes: 0 when a key is
/// ready, nullopt when nothing is pending.
std::optional<std::int64_t> millisecondsUntilKey(const KeyDecoder& decoder, std::int64_t nowMs);

/// Whether any key, or any byte that may still become one, is held (the end of a sequence being
/// dropped is none).
bool keyBytesHeld(const KeyDecoder& decoder);

/// Forgets every held key and byte.
void discardKeyBytes(KeyDecoder& decoder);

/// From now on the next ESC [ row ; column R is a cursor position reply, not a key.
void awaitCursorReply(KeyDecoder& decoder);

/// The cursor position reply, once it has arrived (taken only once).
std::optional<CellPosition> takeCursorReply(KeyDecoder& decoder);

}  // namespace renumber
