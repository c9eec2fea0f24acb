// The key decoder over arbitrary terminal bytes arriving in pieces at arbitrary times. How
// the bytes are cut into pieces does not matter while they arrive within the Esc time-out;
// pieces further apart than the time-out decode as if each came alone; bytes without Esc are
// one key each; every key is one the editor knows; the time the decoder asks to wait is the
// time after which a key is there; and once the input is finished nothing stays held.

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
    return 0;
}
