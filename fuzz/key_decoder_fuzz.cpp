// The key decoder over arbitrary terminal bytes arriving in pieces at arbitrary times. How
// the bytes are cut into pieces does not matter while they arrive within the Esc time-out;
// pieces further apart than the time-out decode as if each came alone; bytes without Esc are
// one key each; every key is one the editor knows; the time the decoder asks to wait is the
// time after which a key is there; and once the input is finished nothing stays held.
// Read a second time, the input is a script of typed characters and complete control
// sequences of every shape a terminal sends (mouse reports, CSI, SS3, control strings, ESC
// with intermediate bytes): no byte of a sequence ever comes out as a typed character.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "services/terminal/key_decoder.h"

using namespace renumber;
using namespace renumber::fuzz;

namespace {

struct Piece {
    std::string bytes;
    std::int64_t arrivalMs;
};

struct Decoding {
    std::vector<Key> keys;
    std::vector<CellPosition> replies;
};

KeyDecoder newDecoder(bool utf8) {
    KeyDecoder decoder;
    decoder.utf8 = utf8;
    return decoder;
}

void takeAll(KeyDecoder& decoder, std::int64_t nowMs, Decoding& decoding) {
    while (const auto key = takeKey(decoder, nowMs)) decoding.keys.push_back(*key);
    if (const auto reply = takeCursorReply(decoder)) decoding.replies.push_back(*reply);
}

void finish(KeyDecoder& decoder, Decoding& decoding) {
    finishKeyBytes(decoder);
    takeAll(decoder, 0, decoding);
    check(!keyBytesHeld(decoder), "bytes are still held after the input was finished");
}

Decoding decodeAtOnce(std::string_view bytes, bool utf8, std::int64_t nowMs) {
    KeyDecoder decoder = newDecoder(utf8);
    Decoding decoding;
    feedKeyBytes(decoder, bytes, nowMs);
    takeAll(decoder, nowMs, decoding);
    finish(decoder, decoding);
    return decoding;
}

Decoding decodeByteByByte(std::string_view bytes, bool utf8, std::int64_t nowMs) {
    KeyDecoder decoder = newDecoder(utf8);
    Decoding decoding;
    for (char byte : bytes) {
        feedKeyBytes(decoder, std::string_view(&byte, 1), nowMs);
        takeAll(decoder, nowMs, decoding);
    }
    finish(decoder, decoding);
    return decoding;
}

bool sameKeys(const std::vector<Key>& a, const std::vector<Key>& b) {
    return a == b;
}

void checkKnownKey(const Key& key) {
    check(key.name <= KeyName::Ignored, "a key name outside the table");
    if (key.name == KeyName::Function || key.name == KeyName::ModifiedFunction) {
        check(key.code >= 1 && key.code <= 12, "a function key outside F1 to F12");
    }
    if (key.name == KeyName::AltCharacter) {
        const char c = static_cast<char>(key.code);
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        check(letterOrDigit || c == '-' || c == '=',
              "Alt with a character the PC keyboard cannot give");
    }
}

// The pieces as they arrive, with the time-out and the wait the decoder asks for checked
// between them.
void decodeAsArriving(const std::vector<Piece>& pieces, bool utf8, bool replyAwaited) {
    KeyDecoder decoder = newDecoder(utf8);
    if (replyAwaited) awaitCursorReply(decoder);
    for (const Piece& piece : pieces) {
        if (const auto wait = millisecondsUntilKey(decoder, piece.arrivalMs)) {
            if (*wait == 0) {
                check(takeKey(decoder, piece.arrivalMs).has_value(),
                      "no key although the decoder said one was there");
            } else {
                check(!takeKey(decoder, piece.arrivalMs).has_value(),
                      "a key before the wait the decoder asked for");
            }
        }
        feedKeyBytes(decoder, piece.bytes, piece.arrivalMs);
        while (const auto key = takeKey(decoder, piece.arrivalMs)) checkKnownKey(*key);
    }
    finishKeyBytes(decoder);
    while (const auto key = takeKey(decoder, 0)) checkKnownKey(*key);
    check(!keyBytesHeld(decoder), "bytes are still held after the input was finished");
    check(!millisecondsUntilKey(decoder, 0).has_value(), "a wait is asked for with nothing held");
}

// ---------------------------------------------------------------------------------------------
// The script: typed characters and complete control sequences, built from the input.

struct Script {
    std::string bytes;  // what the terminal sends
    std::string typed;  // the characters typed among the sequences, in order
};

std::string number(InputReader& input) {
    return std::to_string((input.byte() << 8 | input.byte()) % 10000);
}

char inRange(InputReader& input, unsigned char first, unsigned char last) {
    return static_cast<char>(first + input.byte() % (last - first + 1));
}

// ESC [, parameter bytes, intermediate bytes, a final byte; long enough at times to be dropped
// as it arrives. Two forms that begin longer things are left out: ESC [ M (a mouse report)
// and ESC [ [ (the Linux console's keys); and $ is no intermediate byte right after plain
// digits, where it ends rxvt's Shift keys.
void addControlSequence(InputReader& input, std::string& bytes) {
    std::string parameters;
    for (int count = input.byte() % 40; count > 0; --count) parameters += inRange(input, 0x30, 0x3F);
    std::string intermediates;
    for (int count = input.byte() % 3; count > 0; --count) intermediates += inRange(input, 0x20, 0x2F);
    const bool plainDigits =
        !parameters.empty() && parameters.find_first_not_of("0123456789") == std::string::npos;
    if (plainDigits && !intermediates.empty() && intermediates[0] == '$') intermediates[0] = ' ';
    char final = inRange(input, 0x40, 0x7E);
    if (parameters.empty() && intermediates.empty() && (final == 'M' || final == '[')) final = 'A';
    bytes += "\x1b[" + parameters + intermediates + final;
}

// X10: three bytes of any value; a byte that could lead a UTF-8 character is never followed by
// one that could continue it, which would make the two one field of the UTF-8 extended form.
void addX10Report(InputReader& input, std::string& bytes) {
    bytes += "\x1b[M";
    unsigned char previous = 0;
    for (int field = 0; field < 3; ++field) {
        auto value = static_cast<unsigned char>(input.byte());
        if (previous >= 0xC2 && previous <= 0xDF && (value & 0xC0) == 0x80) value |= 0x40;
        bytes += static_cast<char>(value);
        previous = value;
    }
}

// The UTF-8 extended form: each value + 32, up to 2047, as a UTF-8 character.
void addUtf8Report(InputReader& input, std::string& bytes) {
    bytes += "\x1b[M";
    for (int field = 0; field < 3; ++field) {
        const int value = 32 + (input.byte() << 8 | input.byte()) % 2016;
        if (value < 0x80) {
            bytes += static_cast<char>(value);
        } else {
            bytes += static_cast<char>(0xC0 | (value >> 6));
            bytes += static_cast<char>(0x80 | (value & 0x3F));
        }
    }
}

// ESC O, up to two modifier digits, a final byte.
void addSs3(InputReader& input, std::string& bytes) {
    bytes += "\x1bO";
    for (int count = input.byte() % 3; count > 0; --count) bytes += inRange(input, '0', '9');
    bytes += inRange(input, 0x40, 0x7E);
}

// OSC, DCS, SOS, PM or APC: text of printable and high bytes, ended by BEL or ST.
void addControlString(InputReader& input, std::string& bytes) {
    static constexpr char introducers[] = {']', 'P', 'X', '^', '_'};
    bytes += '\x1b';
    bytes += introducers[input.byte() % 5];
    for (int count = input.byte() % 64; count > 0; --count) {
        auto byte = static_cast<unsigned char>(input.byte());
        if (byte < 0x20) byte += 0x20;
        if (byte == 0x7F) byte = '~';
        bytes += static_cast<char>(byte);
    }
    bytes += input.byte() % 2 == 0 ? "\x07" : "\x1b\\";
}

// ESC, one to three intermediate bytes, a final byte.
void addEscapeSequence(InputReader& input, std::string& bytes) {
    bytes += '\x1b';
    for (int count = 1 + input.byte() % 3; count > 0; --count) bytes += inRange(input, 0x20, 0x2F);
    bytes += inRange(input, 0x30, 0x7E);
}

Script scriptOf(InputReader& input) {
    Script script;
    while (input.at < input.size) {
        switch (input.byte() % 10) {
        case 0: addControlSequence(input, script.bytes); break;
        case 1: addX10Report(input, script.bytes); break;
        case 2: addUtf8Report(input, script.bytes); break;
        case 3:  // SGR, press or release
            script.bytes += "\x1b[<" + number(input) + ";" + number(input) + ";" + number(input) +
                            (input.byte() % 2 == 0 ? "M" : "m");
            break;
        case 4:  // urxvt
            script.bytes += "\x1b[" + number(input) + ";" + number(input) + ";" + number(input) + "M";
            break;
        case 5: addSs3(input, script.bytes); break;
        case 6: addControlString(input, script.bytes); break;
        case 7: addEscapeSequence(input, script.bytes); break;
        default: {
            const char typed = inRange(input, 0x20, 0x7E);
            script.bytes += typed;
            script.typed += typed;
        }
        }
    }
    return script;
}

// The typed characters among `keys`. Keypad Enter (ESC O M) is a sequence that gives a
// character of its own, Enter, which no typed character of the script is.
std::string typedCharacters(const std::vector<Key>& keys) {
    std::string typed;
    for (const Key& key : keys) {
        if (key.name == KeyName::Character && key.code != 13) typed += static_cast<char>(key.code);
    }
    return typed;
}

// The script's bytes in pieces, each within the time-out of the one before.
std::vector<Key> decodeInPieces(const Script& script, InputReader& cuts, bool utf8, bool replyAwaited) {
    KeyDecoder decoder = newDecoder(utf8);
    if (replyAwaited) awaitCursorReply(decoder);
    Decoding decoding;
    std::int64_t now = 0;
    for (std::size_t at = 0; at < script.bytes.size();) {
        const std::size_t length = 1 + cuts.byte() % 8;
        feedKeyBytes(decoder, std::string_view(script.bytes).substr(at, length), now);
        takeAll(decoder, now, decoding);
        at += length;
        now += cuts.byte() % decoder.escapeTimeoutMs;
    }
    finish(decoder, decoding);
    return decoding.keys;
}

void checkSequencesTypeNothing(const std::uint8_t* data, std::size_t size, bool utf8, bool replyAwaited) {
    InputReader input{data, size};
    const Script script = scriptOf(input);
    auto report = [&](const char* how) {
        return [&script, how] {
            return std::string("a byte of a sequence came out as a typed character ") + how + " in '" +
                   showEscapes(script.bytes) + "'";
        };
    };
    check(typedCharacters(decodeAtOnce(script.bytes, utf8, 0).keys) == script.typed, report("at once"));
    check(typedCharacters(decodeByteByByte(script.bytes, utf8, 0).keys) == script.typed,
          report("byte by byte"));
    InputReader cuts{data, size};
    check(typedCharacters(decodeInPieces(script, cuts, utf8, replyAwaited)) == script.typed,
          report("in pieces"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input{data, size};
    const unsigned char flags = input.byte();
    const bool utf8 = (flags & 1) != 0;
    const bool replyAwaited = (flags & 2) != 0;
    std::vector<Piece> pieces;
    std::string all;
    std::int64_t now = 1000;
    bool allApart = true;
    const int timeout = KeyDecoder{}.escapeTimeoutMs;
    while (input.at < input.size) {
        const int gap = input.byte();
        allApart &= pieces.empty() || gap >= timeout;
        now += gap;
        const std::string_view bytes = input.take(input.byte() % 16);
        pieces.push_back({std::string(bytes), now});
        all += bytes;
    }

    decodeAsArriving(pieces, utf8, replyAwaited);

    // However the bytes are cut, arriving at one moment they give the same keys.
    const Decoding atOnce = decodeAtOnce(all, utf8, now);
    const Decoding byteByByte = decodeByteByByte(all, utf8, now);
    check(sameKeys(atOnce.keys, byteByByte.keys),
          [&] { return "'" + showEscapes(all) + "' gives other keys fed byte by byte than at once"; });
    check(atOnce.keys.size() <= all.size(), "more keys than bytes");
    for (const Key& key : atOnce.keys) checkKnownKey(key);

    if (all.find('\x1b') == std::string::npos && !utf8) {
        check(atOnce.keys.size() == all.size(), "bytes without Esc are not one key each");
        for (std::size_t i = 0; i < all.size(); ++i) {
            check(atOnce.keys[i].name == KeyName::Character,
                  "a byte without Esc is not a character");
        }
    }

    // Pieces further apart than the time-out are each decoded alone.
    if (allApart && pieces.size() > 1) {
        KeyDecoder decoder = newDecoder(utf8);
        Decoding apart;
        for (const Piece& piece : pieces) {
            feedKeyBytes(decoder, piece.bytes, piece.arrivalMs);
            takeAll(decoder, piece.arrivalMs, apart);
        }
        finish(decoder, apart);
        Decoding alone;
        for (const Piece& piece : pieces) {
            const Decoding one = decodeAtOnce(piece.bytes, utf8, piece.arrivalMs);
            alone.keys.insert(alone.keys.end(), one.keys.begin(), one.keys.end());
        }
        check(sameKeys(apart.keys, alone.keys),
              "pieces further apart than the time-out do not decode as if each came alone");
    }

    checkSequencesTypeNothing(data, size, utf8, replyAwaited);
    return 0;
}
