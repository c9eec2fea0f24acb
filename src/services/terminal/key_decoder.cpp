#include "services/terminal/key_decoder.h"

#include <charconv>

#include "services/terminal/glyphs.h"

namespace renumber {

namespace {

constexpr char escapeByte = '\x1b';
constexpr char stringEndBel = '\x07';  // ends a control string, as ST does
constexpr std::size_t longestSequence = 32;  // a longer run is garbage, not a key

// The modifier bits of xterm's parameter m = 1 + bits.
enum Modifier : std::uint8_t { Shift = 1, Alt = 2, Ctrl = 4, Meta = 8 };

enum class BaseKey : std::uint8_t {
    Up, Down, Right, Left, Home, End, Insert, Delete, PageUp, PageDown, Function, ShiftTab, Enter,
};

struct SequenceEntry {
    std::string_view sequence;    // as sent without modifier parameters
    BaseKey key;
    std::uint8_t function = 0;    // 1 to 12 for BaseKey::Function
    std::uint8_t modifiers = 0;   // what the sequence itself stands for, beyond the key
};

// Every key sequence understood, unmodified. xterm adds the modifiers as a parameter
// (ESC [ 1 ; m A, ESC [ 3 ; m ~, ESC O m P); rxvt replaces the final ~ by ^ $ @.
constexpr SequenceEntry sequenceTable[] = {
    {"\x1b[A", BaseKey::Up},                     // every terminal
    {"\x1b[B", BaseKey::Down},                   // every terminal
    {"\x1b[C", BaseKey::Right},                  // every terminal
    {"\x1b[D", BaseKey::Left},                   // every terminal
    {"\x1bOA", BaseKey::Up},                     // xterm, tmux, screen: application cursor mode
    {"\x1bOB", BaseKey::Down},                   // xterm, tmux, screen: application cursor mode
    {"\x1bOC", BaseKey::Right},                  // xterm, tmux, screen: application cursor mode
    {"\x1bOD", BaseKey::Left},                   // xterm, tmux, screen: application cursor mode
    {"\x1b[a", BaseKey::Up, 0, Shift},           // rxvt Shift+Up
    {"\x1b[b", BaseKey::Down, 0, Shift},         // rxvt Shift+Down
    {"\x1b[c", BaseKey::Right, 0, Shift},        // rxvt Shift+Right
    {"\x1b[d", BaseKey::Left, 0, Shift},         // rxvt Shift+Left
    {"\x1bOa", BaseKey::Up, 0, Ctrl},            // rxvt Ctrl+Up
    {"\x1bOb", BaseKey::Down, 0, Ctrl},          // rxvt Ctrl+Down
    {"\x1bOc", BaseKey::Right, 0, Ctrl},         // rxvt Ctrl+Right
    {"\x1bOd", BaseKey::Left, 0, Ctrl},          // rxvt Ctrl+Left
    {"\x1b[H", BaseKey::Home},                   // xterm
    {"\x1b[F", BaseKey::End},                    // xterm
    {"\x1bOH", BaseKey::Home},                   // xterm: application cursor mode
    {"\x1bOF", BaseKey::End},                    // xterm: application cursor mode
    {"\x1b[1~", BaseKey::Home},                  // tmux, screen, Linux console
    {"\x1b[4~", BaseKey::End},                   // tmux, screen, Linux console
    {"\x1b[7~", BaseKey::Home},                  // rxvt
    {"\x1b[8~", BaseKey::End},                   // rxvt
    {"\x1b[2~", BaseKey::Insert},                // every terminal
    {"\x1b[3~", BaseKey::Delete},                // every terminal
    {"\x1b[5~", BaseKey::PageUp},                // every terminal
    {"\x1b[6~", BaseKey::PageDown},              // every terminal
    {"\x1bOP", BaseKey::Function, 1},            // xterm, tmux, screen
    {"\x1bOQ", BaseKey::Function, 2},            // xterm, tmux, screen
    {"\x1bOR", BaseKey::Function, 3},            // xterm, tmux, screen
    {"\x1bOS", BaseKey::Function, 4},            // xterm, tmux, screen
    {"\x1b[P", BaseKey::Function, 1},            // xterm, with modifiers only: ESC [ 1 ; m P
    {"\x1b[Q", BaseKey::Function, 2},            // xterm, with modifiers only: ESC [ 1 ; m Q
    {"\x1b[R", BaseKey::Function, 3},            // xterm, with modifiers only: ESC [ 1 ; m R
    {"\x1b[S", BaseKey::Function, 4},            // xterm, with modifiers only: ESC [ 1 ; m S
    {"\x1b[[A", BaseKey::Function, 1},           // Linux console
    {"\x1b[[B", BaseKey::Function, 2},           // Linux console
    {"\x1b[[C", BaseKey::Function, 3},           // Linux console
    {"\x1b[[D", BaseKey::Function, 4},           // Linux console
    {"\x1b[[E", BaseKey::Function, 5},           // Linux console
    {"\x1b[11~", BaseKey::Function, 1},          // rxvt; xterm in VT220 keyboard mode
    {"\x1b[12~", BaseKey::Function, 2},          // rxvt; xterm in VT220 keyboard mode
    {"\x1b[13~", BaseKey::Function, 3},          // rxvt; xterm in VT220 keyboard mode
    {"\x1b[14~", BaseKey::Function, 4},          // rxvt; xterm in VT220 keyboard mode
    {"\x1b[15~", BaseKey::Function, 5},          // xterm, tmux, screen, rxvt
    {"\x1b[17~", BaseKey::Function, 6},          // every terminal
    {"\x1b[18~", BaseKey::Function, 7},          // every terminal
    {"\x1b[19~", BaseKey::Function, 8},          // every terminal
    {"\x1b[20~", BaseKey::Function, 9},          // every terminal
    {"\x1b[21~", BaseKey::Function, 10},         // every terminal
    {"\x1b[23~", BaseKey::Function, 11},         // every terminal; also Shift+F1 on Linux console, rxvt
    {"\x1b[24~", BaseKey::Function, 12},         // every terminal; also Shift+F2 on Linux console, rxvt
    {"\x1b[25~", BaseKey::Function, 3, Shift},   // Linux console, rxvt Shift+F3
    {"\x1b[26~", BaseKey::Function, 4, Shift},   // Linux console, rxvt Shift+F4
    {"\x1b[28~", BaseKey::Function, 5, Shift},   // Linux console, rxvt Shift+F5
    {"\x1b[29~", BaseKey::Function, 6, Shift},   // Linux console, rxvt Shift+F6
    {"\x1b[31~", BaseKey::Function, 7, Shift},   // Linux console, rxvt Shift+F7
    {"\x1b[32~", BaseKey::Function, 8, Shift},   // Linux console, rxvt Shift+F8
    {"\x1b[33~", BaseKey::Function, 9, Shift},   // Linux console, rxvt Shift+F9
    {"\x1b[34~", BaseKey::Function, 10, Shift},  // Linux console, rxvt Shift+F10
    {"\x1b[Z", BaseKey::ShiftTab},               // every terminal
    {"\x1bOM", BaseKey::Enter},                  // xterm, rxvt: keypad Enter, application keypad mode
};

const SequenceEntry* findSequence(std::string_view sequence) {
    for (const SequenceEntry& entry : sequenceTable) {
        if (entry.sequence == sequence) {
            return &entry;
        }
    }
    return nullptr;
}

// The key a cursor or editing key gives alone, by name rather than by the order of BaseKey:
// a switch without a default, so the compiler names any key left out.
KeyName plainKey(BaseKey key) {
    switch (key) {
    case BaseKey::Up: return KeyName::Up;
    case BaseKey::Down: return KeyName::Down;
    case BaseKey::Right: return KeyName::Right;
    case BaseKey::Left: return KeyName::Left;
    case BaseKey::Home: return KeyName::Home;
    case BaseKey::End: return KeyName::End;
    case BaseKey::Insert: return KeyName::Insert;
    case BaseKey::Delete: return KeyName::Delete;
    case BaseKey::PageUp: return KeyName::PageUp;
    case BaseKey::PageDown: return KeyName::PageDown;
    case BaseKey::Function:
    case BaseKey::ShiftTab:
    case BaseKey::Enter: break;  // resolveKey takes them before the modifiers
    }
    return KeyName::Ignored;
}

// What one key of the PC keyboard does with the modifiers held: the PC tells only some
// Ctrl combinations apart, Shift leaves the cursor keys as they are, Alt gives nothing here.
Key resolveKey(BaseKey key, std::uint8_t function, std::uint8_t modifiers) {
    const bool ctrl = (modifiers & Ctrl) != 0;
    const bool alt = (modifiers & (Alt | Meta)) != 0;
    switch (key) {
    case BaseKey::Function:
        return {modifiers == 0 ? KeyName::Function : KeyName::ModifiedFunction, function};
    case BaseKey::ShiftTab:
        return ctrl || alt ? Key{KeyName::Ignored} : Key{KeyName::ShiftTab};
    case BaseKey::Enter:
        return modifiers == 0 ? Key{KeyName::Character, 13} : Key{KeyName::Ignored};
    default:
        break;
    }
    if (alt) {
        return {KeyName::Ignored};
    }
    if (!ctrl) {
        return {plainKey(key)};
    }
    switch (key) {
    case BaseKey::Left: return {KeyName::CtrlLeft};
    case BaseKey::Right: return {KeyName::CtrlRight};
    case BaseKey::Home: return {KeyName::CtrlHome};
    case BaseKey::End: return {KeyName::CtrlEnd};
    case BaseKey::PageUp: return {KeyName::CtrlPageUp};
    case BaseKey::PageDown: return {KeyName::CtrlPageDown};
    default: return {KeyName::Ignored};
    }
}

// The result of looking at the front of the pending bytes.
struct Decoded {
    enum Kind { NeedMore, KeyDecoded, CursorReply, OverlongSequence } kind = NeedMore;
    std::size_t length = 0;
    Key key;
    CellPosition position;
    KeySkipping rest = KeySkipping::Nothing;  // for OverlongSequence: how its rest is dropped
};

Decoded needMore() {
    return {};
}

Decoded decodedKey(std::size_t length, Key key) {
    return {Decoded::KeyDecoded, length, key, {}};
}

Decoded ignored(std::size_t length) {
    return decodedKey(length, {KeyName::Ignored});
}

// The first `length` bytes of a sequence longer than the decoder holds; `rest` drops the others.
Decoded overlong(std::size_t length, KeySkipping rest) {
    return {Decoded::OverlongSequence, length, {KeyName::Ignored}, {}, rest};
}

unsigned char byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

std::optional<int> parseNumber(std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// xterm's modifier parameter m is 1 + the modifier bits.
std::optional<std::uint8_t> parseModifiers(std::string_view digits) {
    const auto m = parseNumber(digits);
    if (!m || *m < 1 || *m > 16) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*m - 1);
}

Decoded lookUp(std::size_t length, const std::string& sequence, std::uint8_t modifiers) {
    const SequenceEntry* entry = findSequence(sequence);
    if (entry == nullptr) {
        return ignored(length);
    }
    return decodedKey(length, resolveKey(entry->key, entry->function, entry->modifiers | modifiers));
}

bool isCursorReply(std::string_view parameters, char final, CellPosition& position) {
    const std::size_t semicolon = parameters.find(';');
    if (final != 'R' || semicolon == std::string_view::npos) {
        return false;
    }
    const auto row = parseNumber(parameters.substr(0, semicolon));
    const auto column = parseNumber(parameters.substr(semicolon + 1));
    if (!row || !column) {
        return false;
    }
    position = {*row, *column};
    return true;
}

// A complete CSI sequence: ESC [ parameters final.
Decoded interpretCsi(const KeyDecoder& decoder, std::size_t length, std::string_view parameters, char final) {
    CellPosition position;
    if (decoder.cursorReplyAwaited && isCursorReply(parameters, final, position)) {
        return {Decoded::CursorReply, length, {}, position};
    }
    std::uint8_t modifiers = 0;
    std::string_view first = parameters;
    if (const std::size_t semicolon = parameters.find(';'); semicolon != std::string_view::npos) {
        const auto parsed = parseModifiers(parameters.substr(semicolon + 1));
        if (!parsed) {
            return ignored(length);
        }
        modifiers = *parsed;
        first = parameters.substr(0, semicolon);
    }
    switch (final) {
    case '^': modifiers |= Ctrl; final = '~'; break;           // rxvt Ctrl
    case '$': modifiers |= Shift; final = '~'; break;          // rxvt Shift
    case '@': modifiers |= Ctrl | Shift; final = '~'; break;   // rxvt Ctrl+Shift
    default: break;
    }
    if (final != '~' && first == "1") {
        first = {};  // xterm's ESC [ 1 ; m A stands for ESC [ A with modifiers
    }
    return lookUp(length, "\x1b[" + std::string(first) + final, modifiers);
}

bool isParameterByte(char byte) {
    return byte >= 0x30 && byte <= 0x3F;
}

bool isIntermediateByte(char byte) {
    return byte >= 0x20 && byte <= 0x2F;
}

bool isFinalByte(char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

// rxvt ends its Shift keys with $ after a number (ESC [ 2 $); after any other parameters $ is
// what ECMA-48 makes it, an intermediate byte (ESC [ ? 1 ; 2 $ y, a mode reply).
bool dollarEndsKey(std::string_view parameters) {
    return !parameters.empty() &&
           parameters.find_first_not_of("0123456789") == std::string_view::npos;
}

// ESC [ M and three bytes: a mouse report, X10 (each byte a value + 32) or the UTF-8 extended
// form (a value above 95 as a two-byte UTF-8 character). Any byte may stand in X10, so a field
// is two bytes only when they form such a character.
Decoded decodeMouseReport(std::string_view bytes, bool final) {
    std::size_t at = 3;
    for (int field = 0; field < 3; ++field) {
        if (at == bytes.size()) {
            return final ? ignored(at) : needMore();
        }
        const unsigned char lead = byteAt(bytes, at++);
        if (lead < 0xC2 || lead > 0xDF) {
            continue;
        }
        if (at == bytes.size()) {
            if (!final) {
                return needMore();
            }
        } else if ((byteAt(bytes, at) & 0xC0) == 0x80) {
            ++at;
        }
    }
    return ignored(at);
}

// ESC [ [ letter: the Linux console's F1 to F5.
Decoded decodeLinuxFunctionKey(std::string_view bytes, bool final) {
    if (bytes.size() == 3) {
        return final ? ignored(3) : needMore();
    }
    if (!isFinalByte(bytes[3])) {
        return ignored(3);  // cut short; the byte after it is a key of its own
    }
    return lookUp(4, std::string(bytes.substr(0, 4)), 0);
}

// ESC [ ..., the bytes from index 2 on: parameter bytes, intermediate bytes, a final byte.
Decoded decodeCsi(const KeyDecoder& decoder, std::string_view bytes, bool final) {
    if (bytes.size() == 2) {
        return final ? ignored(2) : needMore();
    }
    if (bytes[2] == '[') {
        return decodeLinuxFunctionKey(bytes, final);
    }
    if (bytes[2] == 'M') {
        return decodeMouseReport(bytes, final);
    }
    std::size_t end = 2;
    while (end < bytes.size() && end < longestSequence && isParameterByte(bytes[end])) {
        ++end;
    }
    const std::size_t parametersEnd = end;
    const bool dollarEnds = dollarEndsKey(bytes.substr(2, parametersEnd - 2));
    while (end < bytes.size() && end < longestSequence && isIntermediateByte(bytes[end]) &&
           !(dollarEnds && end == parametersEnd && bytes[end] == '$')) {
        ++end;
    }
    if (end == longestSequence) {
        return overlong(end, KeySkipping::ControlSequence);
    }
    if (end == bytes.size()) {
        return final ? ignored(end) : needMore();
    }
    const bool rxvtShift = bytes[end] == '$';  // the loop above stops at $ only there
    if (!isFinalByte(bytes[end]) && !rxvtShift) {
        return ignored(end);  // a sequence cut short; the byte after it is a key of its own
    }
    if (end != parametersEnd) {
        return ignored(end + 1);  // no key sequence has intermediate bytes
    }
    return interpretCsi(decoder, end + 1, bytes.substr(2, end - 2), bytes[end]);
}

// ESC O ..., optionally with a modifier digit before the letter (ESC O 5 P).
Decoded decodeSs3(std::string_view bytes, bool final) {
    const Key altO{KeyName::AltCharacter, 'O'};
    std::size_t end = 2;
    while (end < bytes.size() && end < 4 && bytes[end] >= '0' && bytes[end] <= '9') {
        ++end;
    }
    if (end == bytes.size()) {
        return final ? (end == 2 ? decodedKey(2, altO) : ignored(end)) : needMore();
    }
    const char last = bytes[end];
    if (last < 0x40 || last > 0x7E) {
        return end == 2 ? decodedKey(2, altO) : ignored(end);
    }
    std::uint8_t modifiers = 0;
    if (end > 2) {
        const auto parsed = parseModifiers(bytes.substr(2, end - 2));
        if (!parsed) {
            return ignored(end + 1);
        }
        modifiers = *parsed;
    }
    return lookUp(end + 1, std::string("\x1bO") + last, modifiers);
}

bool isAltCharacter(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '=';
}

// ESC with a key that is no sequence: Alt with that key, when the PC keyboard has it.
Key altKeyOf(char byte) {
    return isAltCharacter(byte) ? Key{KeyName::AltCharacter, static_cast<std::uint8_t>(byte)}
                                : Key{KeyName::Ignored};
}

// A sequence that ends before its final byte at `end`. Only its first two bytes: Alt with the
// second, typed just before a key of its own.
Decoded cutShort(std::string_view bytes, std::size_t end) {
    return end == 2 ? decodedKey(2, altKeyOf(bytes[1])) : ignored(end);
}

// ESC, intermediate bytes, a final byte (ESC ( B, ESC # 8).
Decoded decodeEscapeSequence(std::string_view bytes, bool final) {
    std::size_t end = 1;
    while (end < bytes.size() && end < longestSequence && isIntermediateByte(bytes[end])) {
        ++end;
    }
    if (end == longestSequence) {
        return overlong(end, KeySkipping::EscapeSequence);
    }
    if (end == bytes.size()) {
        return final ? cutShort(bytes, end) : needMore();
    }
    const unsigned char last = byteAt(bytes, end);
    return last >= 0x30 && last <= 0x7E ? ignored(end + 1) : cutShort(bytes, end);
}

// How a control string goes on at `at`: a byte of its text, its end (BEL, or ST: ESC \), a
// byte that cuts it short and is a key of its own, or an ESC whose next byte has not come.
struct StringStep {
    enum Kind { Text, End, Cut, Unknown } kind;
    std::size_t length;
};

StringStep stringStepAt(std::string_view bytes, std::size_t at) {
    const unsigned char byte = byteAt(bytes, at);
    if (byte == stringEndBel) {
        return {StringStep::End, 1};
    }
    if (byte == escapeByte) {
        if (at + 1 == bytes.size()) {
            return {StringStep::Unknown, 1};
        }
        return bytes[at + 1] == '\\' ? StringStep{StringStep::End, 2} : StringStep{StringStep::Cut, 0};
    }
    // Control codes cut it short, so Enter and Ctrl+C typed after Alt+] still count.
    return byte < 0x20 || byte == 0x7F ? StringStep{StringStep::Cut, 0} : StringStep{StringStep::Text, 1};
}

// OSC (ESC ]), DCS (ESC P), SOS (ESC X), PM (ESC ^) and APC (ESC _), then text up to BEL or ST.
// An ESC that ends what came is taken as the first half of an ST whose second half was lost.
Decoded decodeControlString(std::string_view bytes, bool final) {
    for (std::size_t at = 2; at < bytes.size(); ++at) {
        if (at == longestSequence) {
            return overlong(at, KeySkipping::ControlString);
        }
        const StringStep step = stringStepAt(bytes, at);
        switch (step.kind) {
        case StringStep::Text: continue;
        case StringStep::End: return ignored(at + step.length);
        case StringStep::Cut: return cutShort(bytes, at);
        case StringStep::Unknown: return final ? ignored(at + 1) : needMore();
        }
    }
    return final ? cutShort(bytes, bytes.size()) : needMore();
}

Decoded decodeNext(const KeyDecoder& decoder, std::string_view bytes, bool final);

// ESC ESC ...: rxvt and older xterms send Alt with a key as ESC before the key's sequence.
Decoded decodeAltSequence(const KeyDecoder& decoder, std::string_view bytes, bool final) {
    if (bytes.size() > 2 && bytes[2] == escapeByte) {
        return decodedKey(1, {KeyName::Character, 27});  // no key starts with three ESCs
    }
    const Decoded inner = decodeNext(decoder, bytes.substr(1), final);
    if (inner.kind == Decoded::NeedMore) {
        return inner;
    }
    if (inner.kind != Decoded::KeyDecoded || inner.length < 2) {
        return decodedKey(1, {KeyName::Character, 27});  // Esc, then whatever follows
    }
    const bool function = inner.key.name == KeyName::Function || inner.key.name == KeyName::ModifiedFunction;
    return decodedKey(inner.length + 1, function ? Key{KeyName::ModifiedFunction, inner.key.code} : Key{KeyName::Ignored});
}

Decoded decodeEscape(const KeyDecoder& decoder, std::string_view bytes, bool final) {
    if (bytes.size() == 1) {
        return final ? decodedKey(1, {KeyName::Character, 27}) : needMore();
    }
    const char next = bytes[1];
    switch (next) {
    case '[': return decodeCsi(decoder, bytes, final);
    case 'O': return decodeSs3(bytes, final);
    case ']': case 'P': case 'X': case '^': case '_': return decodeControlString(bytes, final);
    case escapeByte: return decodeAltSequence(decoder, bytes, final);
    default: break;
    }
    if (isIntermediateByte(next)) {
        return decodeEscapeSequence(bytes, final);
    }
    if (byteAt(bytes, 1) >= 0x30 && byteAt(bytes, 1) <= 0x7F) {  // Alt with a key or Backspace
        return decodedKey(2, altKeyOf(next));
    }
    // A control code or a byte above 127 is never part of Alt: Esc was typed, then that key.
    return decodedKey(1, {KeyName::Character, 27});
}

// The number of bytes of a UTF-8 character starting with `lead`, 0 for an invalid lead.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

Decoded decodeUtf8(std::string_view bytes, bool final) {
    const std::size_t length = utf8Length(static_cast<unsigned char>(bytes[0]));
    if (length == 0) {
        return ignored(1);
    }
    char32_t codePoint = static_cast<unsigned char>(bytes[0]) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) {
            return final ? ignored(i) : needMore();
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if ((byte & 0xC0) != 0x80) {
            return ignored(i);
        }
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto code = codePoint >= smallest[length] ? codeOfGlyph(codePoint) : std::nullopt;
    return code ? decodedKey(length, {KeyName::Character, *code}) : ignored(length);
}

// The key at the front of `bytes`. With `final` no more bytes will come to complete it.
Decoded decodeNext(const KeyDecoder& decoder, std::string_view bytes, bool final) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == 0x1b) {
        return decodeEscape(decoder, bytes, final);
    }
    if (first >= 0x80 && decoder.utf8) {
        return decodeUtf8(bytes, final);
    }
    // Terminals send Backspace as 127 (or 8, as Ctrl+H); both are the PC's Backspace.
    return decodedKey(1, {KeyName::Character, static_cast<std::uint8_t>(first == 127 ? 8 : first)});
}

// Drops what arrives of an overlong sequence, up to and including the byte that ends it; a
// byte that cannot belong to it ends the dropping and is decoded. Gives the index after the
// dropped bytes. An ESC at the end of a string waits to show whether it begins the ST.
std::size_t skipOverlongRest(KeyDecoder& decoder, std::size_t start, bool final) {
    const std::string_view bytes = decoder.pending;
    while (start < bytes.size() && decoder.skipping != KeySkipping::Nothing) {
        const unsigned char byte = byteAt(bytes, start);
        switch (decoder.skipping) {
        case KeySkipping::ControlSequence:
        case KeySkipping::EscapeSequence: {
            const unsigned char lastInside = decoder.skipping == KeySkipping::ControlSequence ? 0x3F : 0x2F;
            if (byte < 0x20 || byte > 0x7E) {
                decoder.skipping = KeySkipping::Nothing;
                return start;
            }
            if (byte > lastInside) {
                decoder.skipping = KeySkipping::Nothing;
            }
            ++start;
            break;
        }
        case KeySkipping::ControlString: {
            const StringStep step = stringStepAt(bytes, start);
            if (step.kind == StringStep::Unknown && !final) {
                return start;
            }
            if (step.kind != StringStep::Text) {
                decoder.skipping = KeySkipping::Nothing;
            }
            start += step.length;
            break;
        }
        case KeySkipping::Nothing: break;
        }
    }
    return start;
}

void decodePending(KeyDecoder& decoder, bool final) {
    std::size_t start = skipOverlongRest(decoder, 0, final);
    while (start < decoder.pending.size() && decoder.skipping == KeySkipping::Nothing) {
        const Decoded decoded = decodeNext(decoder, std::string_view(decoder.pending).substr(start), final);
        if (decoded.kind == Decoded::NeedMore) {
            break;
        }
        if (decoded.kind == Decoded::CursorReply) {
            decoder.cursorReply = decoded.position;
            decoder.cursorReplyAwaited = false;
        } else {
            decoder.keys.push_back(decoded.key);
        }
        start += decoded.length;
        if (decoded.kind == Decoded::OverlongSequence) {
            decoder.skipping = decoded.rest;
            start = skipOverlongRest(decoder, start, final);
        }
    }
    decoder.pending.erase(0, start);
    if (final) {
        decoder.skipping = KeySkipping::Nothing;  // whatever comes after the silence is new
    }
}

bool silentSince(const KeyDecoder& decoder, std::int64_t nowMs) {
    return nowMs - decoder.lastArrivalMs >= decoder.escapeTimeoutMs;
}

// Bytes held that may still become a key: the end of a sequence being dropped never does.
bool mayBecomeKey(const KeyDecoder& decoder) {
    return !decoder.pending.empty() && decoder.skipping == KeySkipping::Nothing;
}

bool timedOut(const KeyDecoder& decoder, std::int64_t nowMs) {
    return !decoder.pending.empty() && silentSince(decoder, nowMs);
}

}  // namespace

void feedKeyBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowMs) {
    // After the silence, pending bytes are final and a sequence being dropped is over.
    const bool holding = !decoder.pending.empty() || decoder.skipping != KeySkipping::Nothing;
    if (holding && silentSince(decoder, nowMs)) {
        decodePending(decoder, true);
    }
    if (bytes.empty()) {
        return;
    }
    decoder.pending += bytes;
    decoder.lastArrivalMs = nowMs;
    decodePending(decoder, false);
}

std::optional<Key> takeKey(KeyDecoder& decoder, std::int64_t nowMs) {
    if (decoder.keys.empty() && timedOut(decoder, nowMs)) {
        decodePending(decoder, true);
    }
    if (decoder.keys.empty()) {
        return std::nullopt;
    }
    const Key key = decoder.keys.front();
    decoder.keys.pop_front();
    return key;
}

void finishKeyBytes(KeyDecoder& decoder) {
    decodePending(decoder, true);
}

std::optional<std::int64_t> millisecondsUntilKey(const KeyDecoder& decoder, std::int64_t nowMs) {
    if (!decoder.keys.empty()) {
        return 0;
    }
    if (!mayBecomeKey(decoder)) {
        return std::nullopt;
    }
    const std::int64_t due = decoder.lastArrivalMs + decoder.escapeTimeoutMs;
    return due > nowMs ? due - nowMs : 0;
}

bool keyBytesHeld(const KeyDecoder& decoder) {
    return !decoder.keys.empty() || mayBecomeKey(decoder);
}

void discardKeyBytes(KeyDecoder& decoder) {
    decoder.keys.clear();
    decoder.pending.clear();
    decoder.skipping = KeySkipping::Nothing;
}

void awaitCursorReply(KeyDecoder& decoder) {
    decoder.cursorReplyAwaited = true;
    decoder.cursorReply.reset();
}

std::optional<CellPosition> takeCursorReply(KeyDecoder& decoder) {
    auto reply = decoder.cursorReply;
    decoder.cursorReply.reset();
    return reply;
}

}  // namespace renumber
