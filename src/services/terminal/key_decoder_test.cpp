/*
 * Feeds literal byte strings to the key decoder under a made-up millisecond clock and compares the
 * keys, held state and cursor replies that come out. Tables pair bytes with the expected keys and
 * a text shown on failure. Draining at the arrival time proves that no silence was needed, while
 * draining 40 ms or more later makes the decoder settle whatever is still pending. Tests of
 * timing, splits and dropping feed one decoder several times, because the result then depends on
 * the state it keeps between calls. A closing run with random bytes checks bounds instead of exact
 * keys.
 */
#include "services/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/show_escapes.h"

namespace renumber {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in Key's own namespace;
// inside the unnamed namespace below it would not be found and a failure would print raw bytes.
// The casts print numbers: a byte-sized code streamed as it is would come out as a character, so
// code 27 would send a real ESC to the log.
void PrintTo(const Key& key, std::ostream* out) {
    *out << "Key{" << static_cast<int>(key.name) << ", " << static_cast<int>(key.code) << "}";
}

namespace {

using testing::showEscapes;

// Used where the ESC arrives in a read of its own, so that the time between it and the next byte
// can be chosen.
constexpr std::string_view esc = "\x1b";

Key character(std::uint8_t code) {
    return {KeyName::Character, code};
}

// `code` is the number of a function key (1 to 12 in these tables) or the character typed with
// Alt; names that carry neither leave it 0.
Key named(KeyName name, std::uint8_t code = 0) {
    return {name, code};
}

// Every key the decoder can give from bytes, with the time given.
std::vector<Key> keysOf(KeyDecoder& decoder, std::int64_t nowMs) {
    std::vector<Key> keys;
    // Stops at the first nullopt, which means that no key is ready at `nowMs`, not that nothing is
    // held: an unfinished sequence stays pending, and a later call with a greater time can still
    // give its key.
    while (auto key = takeKey(decoder, nowMs)) {
        keys.push_back(*key);
    }
    return keys;
}

// The keys of `bytes` arriving at once, after the terminal has fallen silent.
std::vector<Key> decodeAll(std::string_view bytes, bool utf8 = false) {
    // A new decoder for each call, so no pending byte, awaited reply or dropping carries over from
    // one case to the next.
    KeyDecoder decoder;
    decoder.utf8 = utf8;
    feedKeyBytes(decoder, bytes, 0);
    // 1000 ms after arrival is far beyond the default escapeTimeoutMs of 40, so even an unfinished
    // sequence is decoded as it stands. A test that must show a sequence is complete by itself
    // cannot use this helper; it has to take its keys at the arrival time.
    return keysOf(decoder, 1000);
}

struct SequenceCase {
    // A \x escape takes in every hex digit that follows it, so the table writes "\x1b" "a" and
    // "\x1b" "7" as two literals; joined, they would be read as the single values 0x1ba and 0x1b7.
    // Letters such as O, and signs such as [, are no hex digits and need no split.
    std::string_view bytes;
    Key key;
    std::string_view sender;
};

// What each terminal sends for the keys of the entry line editor.
const SequenceCase sequenceCases[] = {
    {"\x1b[A", named(KeyName::Up), "all"},
    {"\x1b[B", named(KeyName::Down), "all"},
    {"\x1b[C", named(KeyName::Right), "all"},
    {"\x1b[D", named(KeyName::Left), "all"},
    {"\x1bOA", named(KeyName::Up), "xterm application mode"},
    {"\x1bOD", named(KeyName::Left), "xterm application mode"},
    {"\x1b[H", named(KeyName::Home), "xterm"},
    {"\x1b[F", named(KeyName::End), "xterm"},
    {"\x1bOH", named(KeyName::Home), "xterm application mode"},
    {"\x1bOF", named(KeyName::End), "xterm application mode"},
    {"\x1b[1~", named(KeyName::Home), "tmux, screen, Linux console"},
    {"\x1b[4~", named(KeyName::End), "tmux, screen, Linux console"},
    {"\x1b[7~", named(KeyName::Home), "rxvt"},
    {"\x1b[8~", named(KeyName::End), "rxvt"},
    {"\x1b[2~", named(KeyName::Insert), "all"},
    {"\x1b[3~", named(KeyName::Delete), "all"},
    {"\x1b[5~", named(KeyName::PageUp), "all"},
    {"\x1b[6~", named(KeyName::PageDown), "all"},
    {"\x1bOP", named(KeyName::Function, 1), "xterm, tmux"},
    {"\x1bOS", named(KeyName::Function, 4), "xterm, tmux"},
    {"\x1b[[A", named(KeyName::Function, 1), "Linux console"},
    {"\x1b[[E", named(KeyName::Function, 5), "Linux console"},
    {"\x1b[11~", named(KeyName::Function, 1), "rxvt"},
    {"\x1b[14~", named(KeyName::Function, 4), "rxvt"},
    {"\x1b[15~", named(KeyName::Function, 5), "xterm"},
    {"\x1b[17~", named(KeyName::Function, 6), "all"},
    {"\x1b[21~", named(KeyName::Function, 10), "all"},
    {"\x1b[23~", named(KeyName::Function, 11), "all"},
    {"\x1b[24~", named(KeyName::Function, 12), "all"},
    {"\x1b[1;2P", named(KeyName::ModifiedFunction, 1), "xterm Shift+F1"},
    {"\x1b[1;5Q", named(KeyName::ModifiedFunction, 2), "xterm Ctrl+F2"},
    {"\x1b[1;5R", named(KeyName::ModifiedFunction, 3), "xterm Ctrl+F3, no query outstanding"},
    {"\x1b[1;3S", named(KeyName::ModifiedFunction, 4), "xterm Alt+F4"},
    {"\x1b[15;2~", named(KeyName::ModifiedFunction, 5), "xterm Shift+F5"},
    {"\x1b[24;5~", named(KeyName::ModifiedFunction, 12), "xterm Ctrl+F12"},
    {"\x1bO2P", named(KeyName::ModifiedFunction, 1), "older xterm Shift+F1"},
    {"\x1b[25~", named(KeyName::ModifiedFunction, 3), "Linux console, rxvt Shift+F3"},
    {"\x1b[34~", named(KeyName::ModifiedFunction, 10), "Linux console, rxvt Shift+F10"},
    {"\x1b[23$", named(KeyName::ModifiedFunction, 11), "rxvt Shift+F11"},
    {"\x1b[11^", named(KeyName::ModifiedFunction, 1), "rxvt Ctrl+F1"},
    {"\x1b[24@", named(KeyName::ModifiedFunction, 12), "rxvt Ctrl+Shift+F12"},
    {"\x1b\x1b[11~", named(KeyName::ModifiedFunction, 1), "rxvt Alt+F1"},
    {"\x1b[1;5D", named(KeyName::CtrlLeft), "xterm, tmux"},
    {"\x1b[1;5C", named(KeyName::CtrlRight), "xterm, tmux"},
    {"\x1bOd", named(KeyName::CtrlLeft), "rxvt"},
    {"\x1bOc", named(KeyName::CtrlRight), "rxvt"},
    {"\x1b[1;5H", named(KeyName::CtrlHome), "xterm"},
    {"\x1b[1;5F", named(KeyName::CtrlEnd), "xterm"},
    {"\x1b[7^", named(KeyName::CtrlHome), "rxvt"},
    {"\x1b[8^", named(KeyName::CtrlEnd), "rxvt"},
    {"\x1b[5;5~", named(KeyName::CtrlPageUp), "xterm"},
    {"\x1b[6;5~", named(KeyName::CtrlPageDown), "xterm"},
    {"\x1b[5^", named(KeyName::CtrlPageUp), "rxvt"},
    {"\x1b[Z", named(KeyName::ShiftTab), "all"},
    {"\x1b[1;2D", named(KeyName::Left), "xterm Shift+Left: Shift leaves cursor keys alone"},
    {"\x1b[d", named(KeyName::Left), "rxvt Shift+Left"},
    {"\x1b[2$", named(KeyName::Insert), "rxvt Shift+Ins"},
    {"\x1b[1;3D", named(KeyName::Ignored), "xterm Alt+Left has no meaning"},
    {"\x1b[1;5A", named(KeyName::Ignored), "xterm Ctrl+Up has no meaning"},
    {"\x1b[3;5~", named(KeyName::Ignored), "xterm Ctrl+Del has no meaning"},
    {"\x1b\x1b[A", named(KeyName::Ignored), "rxvt Alt+Up"},
    {"\x1bOM", character(13), "keypad Enter in application keypad mode"},
    {"\x1b" "a", named(KeyName::AltCharacter, 'a'), "Alt+a"},
    {"\x1b" "7", named(KeyName::AltCharacter, '7'), "Alt+7"},
    {"\x1b=", named(KeyName::AltCharacter, '='), "Alt+="},
    {"\x1b\x7f", named(KeyName::Ignored), "Alt+Backspace has no meaning"},
};

TEST(KeyDecoderTest, EachTerminalsSequenceGivesItsKey) {
    for (const SequenceCase& sequence : sequenceCases) {
        // Compares the whole list, so a sequence that gives its key but then types a leftover byte
        // fails as well.
        EXPECT_EQ(decodeAll(sequence.bytes), std::vector<Key>{sequence.key})
            << showEscapes(sequence.bytes) << " (" << sequence.sender << ")";
    }
}

TEST(KeyDecoderTest, CompleteSequencesNeedNoTimeOut) {
    for (const SequenceCase& sequence : sequenceCases) {
        KeyDecoder decoder;
        feedKeyBytes(decoder, sequence.bytes, 0);
        // Taken in the same millisecond as the bytes arrived, so no silence can have helped. This
        // catches a sequence that decodes only through the time-out, which the test above cannot
        // see because it drains at 1000. Only the first key is looked at here; that there is no
        // second is checked there.
        EXPECT_EQ(takeKey(decoder, 0), sequence.key) << showEscapes(sequence.bytes);
    }
}

struct ByteCase {
    // A view made from a bare literal ends at the first zero byte, so a case that holds one must
    // give its length, as std::string_view("\0", 1) does.
    std::string_view bytes;
    std::vector<Key> keys;
    std::string_view why;
};

TEST(KeyDecoderTest, PlainBytes) {
    // The last case is split before its c because c is a hex digit and would otherwise join the
    // \x7f. Without UTF-8 a byte above 127 keeps its value: 0xE9 stays 0xE9, while in UTF-8 mode
    // the two bytes of the same letter become 0x82.
    const ByteCase cases[] = {
        {"a", {character('a')}, "a letter"},
        {"\x7f", {character(8)}, "Backspace as most terminals send it"},
        {"\x08", {character(8)}, "Ctrl+H"},
        {"\x03", {character(3)}, "Ctrl+C arrives as a character"},
        {"\r", {character(13)}, "Enter"},
        {"\n", {character(10)}, "Ctrl+J"},
        {"\t", {character(9)}, "Tab"},
        {std::string_view("\0", 1), {character(0)}, "Ctrl+Space, Ctrl+2"},
        {"\xe9", {character(0xE9)}, "a byte above 127 without UTF-8"},
        {"ab\x7f" "c", {character('a'), character('b'), character(8), character('c')}, "in order"},
    };
    for (const ByteCase& c : cases) {
        EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.why;
    }
}

TEST(KeyDecoderTest, LoneEscIsEscOnlyAfterTheTimeOut) {
    KeyDecoder decoder;
    feedKeyBytes(decoder, esc, 100);
    EXPECT_EQ(takeKey(decoder, 100), std::nullopt);
    // The limit is inclusive: at 139 the ESC has waited 39 ms and is still held, at 140 it has
    // waited 40 and is given.
    EXPECT_EQ(takeKey(decoder, 139), std::nullopt);
    // Arrival 100 plus the time-out 40 is 140, so 10 ms remain at 130.
    EXPECT_EQ(millisecondsUntilKey(decoder, 130), 10);
    EXPECT_EQ(takeKey(decoder, 140), character(27));
    EXPECT_EQ(takeKey(decoder, 1000), std::nullopt);
    EXPECT_FALSE(keyBytesHeld(decoder));
}

TEST(KeyDecoderTest, SequenceSplitAcrossReadsWithinTheTimeOut) {
    KeyDecoder decoder;
    feedKeyBytes(decoder, esc, 0);
    feedKeyBytes(decoder, "[", 30);
    feedKeyBytes(decoder, "1;5", 60);
    // The silence is counted from the newest byte, not from the ESC. At 90 the ESC is 90 ms old,
    // but the 5 came at 60, only 30 ms ago, so the sequence is still open and the D can complete
    // it.
    EXPECT_EQ(takeKey(decoder, 90), std::nullopt);
    feedKeyBytes(decoder, "D", 90);
    EXPECT_EQ(keysOf(decoder, 90), std::vector<Key>{named(KeyName::CtrlLeft)});
}

TEST(KeyDecoderTest, EscFollowedLaterByBracketIsEscThenCharacters) {
    KeyDecoder decoder;
    feedKeyBytes(decoder, esc, 0);
    // Nothing is taken between the two feeds, so feeding itself has to settle the ESC that is 100
    // ms old before it adds new bytes. If it only appended, ESC [ A would be read as Up.
    feedKeyBytes(decoder, "[A", 100);
    EXPECT_EQ(keysOf(decoder, 100), (std::vector<Key>{character(27), character('['), character('A')}));
}

TEST(KeyDecoderTest, EscThenLetterWithinTheTimeOutIsAlt) {
    KeyDecoder decoder;
    feedKeyBytes(decoder, esc, 0);
    feedKeyBytes(decoder, "x", 20);
    EXPECT_EQ(keysOf(decoder, 20), std::vector<Key>{named(KeyName::AltCharacter, 'x')});
}

TEST(KeyDecoderTest, SequencesCutShortAfterTheTimeOut) {
    // Each of these could still grow into a longer sequence, so none may give a key before the
    // silence. ESC P is the clearest example: it opens a control string, yet it is also what
    // Alt+Shift+p sends, and only time tells the two apart.
    const ByteCase cases[] = {
        {"\x1bO", {named(KeyName::AltCharacter, 'O')}, "ESC O alone is Alt+Shift+O"},
        {"\x1b[", {named(KeyName::Ignored)}, "Alt+[ means nothing"},
        {"\x1b[1;5", {named(KeyName::Ignored)}, "a sequence that never ends types nothing"},
        {"\x1b[[", {named(KeyName::Ignored)}, "half a Linux console function key"},
        {"\x1b\x1b", {character(27), character(27)}, "Esc pressed twice"},
        // ESC and a byte that can begin a longer sequence: the key once the terminal is silent.
        {"\x1b" "X", {named(KeyName::AltCharacter, 'X')}, "Alt+Shift+x, not the start of a string"},
        {"\x1b" "P", {named(KeyName::AltCharacter, 'P')}, "Alt+Shift+p, not the start of a string"},
        {"\x1b]", {named(KeyName::Ignored)}, "Alt+] means nothing"},
        {"\x1b-", {named(KeyName::AltCharacter, '-')}, "Alt+-, not the start of an escape sequence"},
        {"\x1b!", {named(KeyName::Ignored)}, "Alt+! means nothing"},
        {"\x1b[M", {named(KeyName::Ignored)}, "a mouse report cut short"},
        {"\x1b[M !", {named(KeyName::Ignored)}, "a mouse report cut short after two bytes"},
        {"\x1b]11;rgb:0/0/0", {named(KeyName::Ignored)}, "a string that never ends"},
        {"\x1b]11;rgb:0/0/0\x1b", {named(KeyName::Ignored)}, "a string whose ST lost its second half"},
    };
    for (const ByteCase& c : cases) {
        KeyDecoder decoder;
        feedKeyBytes(decoder, c.bytes, 0);
        // Checked on the same decoder one millisecond before the limit, to show that the keys
        // below come from the time-out and not from the bytes alone.
        EXPECT_EQ(takeKey(decoder, 39), std::nullopt) << c.why;
        EXPECT_EQ(keysOf(decoder, 40), c.keys) << c.why;
    }
}

TEST(KeyDecoderTest, UnknownSequencesAreOneIgnoredKeyAndTypeNothing) {
    // The final byte does not settle the key by itself: ESC [ 1;5 R is Ctrl+F3 in the table above,
    // while ESC [ 12;40 R is Ignored when no cursor reply is awaited.
    const std::string_view unknown[] = {
        "\x1b[99~",        // no such key
        "\x1b[E",          // keypad 5 on xterm
        "\x1b[G",          // keypad 5 on the Linux console
        "\x1b[?1;2c",      // a device attributes reply
        "\x1b[>0;276;0c",  // a secondary device attributes reply
        "\x1b[12;40R",     // a cursor position reply nobody asked for
        "\x1b[200~",       // the start of a bracketed paste
        "\x1b[1;99A",      // a modifier out of range
        "\x1b[[Z",         // no such Linux console key
        "\x1bOz",          // no such SS3 key
        "\x1b[1 q",        // an intermediate byte
    };
    for (std::string_view bytes : unknown) {
        EXPECT_EQ(decodeAll(bytes), std::vector<Key>{named(KeyName::Ignored)}) << showEscapes(bytes);
    }
}

// Follows each report in the next test. A decoder that ends a report one byte late eats this ESC
// and types [A; one that ends it early types the report's last byte before the Up.
constexpr std::string_view up = "\x1b[A";

struct ReportCase {
    // In the ESC [ M form each value is sent plus 32: * is 42 for column 10, % is 37 for row 5,
    // and 0xE8 is 232 for column 200. In the UTF-8 form the sum is a character: C3 A8 is 232,
    // again column 200, and DF BF is 2047, which is 2015 + 32. So the length of such a report
    // varies and has to be found from the bytes themselves.
    std::string_view bytes;
    std::string_view what;
};

// Mouse reports, each with button 1 (or the wheel) at column 10, row 5 unless it says other.
const ReportCase mouseReports[] = {
    {"\x1b[M *%", "X10 press: button, column and row, each + 32"},
    {"\x1b[M#*%", "X10 release"},
    {"\x1b[M`*%", "X10 wheel up"},
    {"\x1b[M \xe8\xc5", "X10 at column 200, row 165: bytes above 127 stand for themselves"},
    {"\x1b[M \xc3%", "X10 at column 163: a byte that could lead a UTF-8 character, alone"},
    {std::string_view("\x1b[M \0\0", 6), "X10 beyond column and row 223, where xterm sends 0"},
    {"\x1b[M \xc3\xa8\xc2\x84", "UTF-8 extended: column 200 and row 100 as two-byte characters"},
    {"\x1b[M\xc2\xa0*%", "UTF-8 extended: a button code above 95"},
    {"\x1b[M \xdf\xbf\xdf\xbf", "UTF-8 extended: column and row 2015, the largest"},
    {"\x1b[<0;10;5M", "SGR press"},
    {"\x1b[<0;10;5m", "SGR release"},
    {"\x1b[<64;1000;200M", "SGR wheel, far beyond 223"},
    {"\x1b[32;10;5M", "urxvt"},
    {"\x1b[96;300;100M", "urxvt wheel"},
};

// Other complete sequences that are no key: replies, reports and strings a terminal may send.
const ReportCase otherSequences[] = {
    {"\x1b[I", "focus in"},
    {"\x1b[O", "focus out"},
    {"\x1b[200~", "the start of a bracketed paste"},
    {"\x1b[?1;2c", "device attributes"},
    {"\x1b[?1;2$y", "a DEC mode reply: parameters, the intermediate $, the final y"},
    {"\x1b[2;1$y", "an ANSI mode reply"},
    {"\x1b[1 q", "a parameter and an intermediate byte"},
    {"\x1b[>1;2 !p", "private parameters and two intermediate bytes"},
    {"\x1b[[Z", "no such Linux console key"},
    {"\x1bOz", "no such SS3 key"},
    {"\x1b]11;rgb:0000/0000/0000\x07", "OSC ended by BEL: a colour reply"},
    {"\x1b]11;rgb:0000/0000/0000\x1b\\", "OSC ended by ST"},
    {"\x1b]0;\xc3\xa9t\xc3\xa9\x07", "OSC with UTF-8 text"},
    {"\x1bP1$r0m\x1b\\", "DCS: a settings reply"},
    {"\x1bX any text\x1b\\", "SOS"},
    {"\x1b^private\x1b\\", "PM"},
    {"\x1b_app\x1b\\", "APC"},
    {"\x1b]\x07", "an empty OSC"},
    {"\x1b(B", "ESC, an intermediate byte, a final byte"},
    {"\x1b#8", "ESC # and a final digit"},
    {"\x1b%/@", "ESC with two intermediate bytes"},
};

std::vector<ReportCase> allReports() {
    std::vector<ReportCase> all(std::begin(mouseReports), std::end(mouseReports));
    all.insert(all.end(), std::begin(otherSequences), std::end(otherSequences));
    return all;
}

// The report between a typed character and a known key: one Ignored key, and both neighbours
// come through as they were, whether the decoder takes UTF-8 or not.
TEST(KeyDecoderTest, CompleteReportsAndSequencesTypeNothing) {
    for (const ReportCase& report : allReports()) {
        // The mode for typed characters must not change how a report is measured: both the raw and
        // the two-byte coordinates have to be recognised with utf8 on and off.
        for (bool utf8 : {false, true}) {
            // One X10 report ends in 0xC5, which could lead a two-byte character. The ESC that
            // follows cannot continue it, so the report is settled at once and all three keys are
            // ready at time 0.
            const std::string bytes = "a" + std::string(report.bytes) + std::string(up);
            KeyDecoder decoder;
            decoder.utf8 = utf8;
            feedKeyBytes(decoder, bytes, 0);
            EXPECT_EQ(keysOf(decoder, 0),
                      (std::vector<Key>{character('a'), named(KeyName::Ignored), named(KeyName::Up)}))
                << report.what << (utf8 ? ", UTF-8" : "");
            EXPECT_FALSE(keyBytesHeld(decoder)) << report.what;
        }
    }
}

// Byte by byte, each 10 ms after the one before: the report waits whole, then types nothing.
TEST(KeyDecoderTest, ReportsSplitAcrossReadsWithinTheTimeOut) {
    for (const ReportCase& report : allReports()) {
        KeyDecoder decoder;
        std::int64_t now = 0;
        std::vector<Key> keys;
        for (char byte : report.bytes) {
            // The view points at the loop's own copy of the byte and is good only for this call;
            // the decoder can keep the byte because its `pending` is a string of its own. The
            // explicit length of 1 lets zero bytes through too.
            feedKeyBytes(decoder, std::string_view(&byte, 1), now);
            // Draining after every byte shows a key given too early, which would then stand before
            // the Ignored one. Each gap is 10 ms, under the time-out of 40, though a long string
            // takes far more than 40 ms in all.
            for (const Key& key : keysOf(decoder, now)) keys.push_back(key);
            now += 10;
        }
        // A plain b cannot continue a UTF-8 character, so it also settles the report ending in
        // 0xC5, and it has to come out as a key of its own.
        feedKeyBytes(decoder, "b", now);
        for (const Key& key : keysOf(decoder, now + 1000)) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<Key>{named(KeyName::Ignored), character('b')})) << report.what;
    }
}

TEST(KeyDecoderTest, RxvtShiftKeysEndWithTheirDollar) {
    KeyDecoder decoder;
    feedKeyBytes(decoder, "\x1b[2$", 0);
    EXPECT_EQ(takeKey(decoder, 0), named(KeyName::Insert));
    // After a single number the $ is the final byte, so the y is typed. In ESC [ 2;1 $ y and ESC [
    // ? 1;2 $ y, both in the table above, the $ is only an intermediate byte and the y belongs to
    // the sequence.
    feedKeyBytes(decoder, "\x1b[23$y", 0);
    EXPECT_EQ(keysOf(decoder, 0), (std::vector<Key>{named(KeyName::ModifiedFunction, 11), character('y')}));
}

// An X10 report whose last byte could lead a UTF-8 character waits for the byte after it.
TEST(KeyDecoderTest, X10ReportEndingInALeadByteWaitsForTheNextByte) {
    KeyDecoder decoder;
    feedKeyBytes(decoder, "\x1b[M *\xc3", 0);
    // 0xC3 is 195, which alone means row 163 but could also be the first half of a two-byte row.
    // Until another byte or the time-out decides, no key may be given.
    EXPECT_EQ(takeKey(decoder, 39), std::nullopt);
    EXPECT_EQ(keysOf(decoder, 40), std::vector<Key>{named(KeyName::Ignored)});

    feedKeyBytes(decoder, "\x1b[M *\xc3", 100);
    // The b arrives 10 ms later and is no continuation byte, so 0xC3 stands alone and both keys
    // are ready without any silence.
    feedKeyBytes(decoder, "b", 110);
    EXPECT_EQ(keysOf(decoder, 110), (std::vector<Key>{named(KeyName::Ignored), character('b')}));
}

// A control code inside a string cuts it short and is a key of its own, so Enter and Ctrl+C
// always count.
TEST(KeyDecoderTest, ControlCodeCutsAStringShort) {
    // What has arrived before the control code decides the first key: ESC P directly followed by
    // Enter is Alt+Shift+p, but with ab in between it is a broken string and gives Ignored. An ESC
    // that turns out not to begin an ST starts a new sequence, so the [A after it gives Up.
    const ByteCase cases[] = {
        {"\x1b]11;\x03", {named(KeyName::Ignored), character(3)}, "Ctrl+C inside an OSC"},
        {"\x1bPab\r", {named(KeyName::Ignored), character(13)}, "Enter inside a DCS"},
        {"\x1bP\r", {named(KeyName::AltCharacter, 'P'), character(13)}, "Alt+Shift+p, then Enter"},
        {"\x1b]1\x1b[A", {named(KeyName::Ignored), named(KeyName::Up)}, "ESC not followed by \\"},
        {"\x1b-\r", {named(KeyName::AltCharacter, '-'), character(13)}, "Alt+-, then Enter"},
        {"\x1b[[\x03", {named(KeyName::Ignored), character(3)}, "half a Linux console key, then Ctrl+C"},
    };
    for (const ByteCase& c : cases) {
        EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.why;
    }
}

// A clipboard reply of any length is dropped as it arrives, its ST split across two reads.
TEST(KeyDecoderTest, OverlongStringIsDroppedWholeWithoutGrowing) {
    KeyDecoder decoder;
    feedKeyBytes(decoder, "\x1b]52;c;" + std::string(100, 'Q'), 0);
    // 107 bytes have gone in, so the decoder must already have let most of them go and remember
    // only, in `skipping`, that a string is being dropped.
    EXPECT_LT(decoder.pending.size(), 40u);
    feedKeyBytes(decoder, std::string(100, 'Q') + "\x1b", 10);
    EXPECT_LT(decoder.pending.size(), 40u);
    EXPECT_EQ(takeKey(decoder, 1000), named(KeyName::Ignored));
    EXPECT_FALSE(keyBytesHeld(decoder)) << "the ESC that may begin the ST is no key waiting";
    EXPECT_EQ(millisecondsUntilKey(decoder, 1000), std::nullopt);
    // This comes 10 ms after the ESC by arrival times, so the backslash completes the ST and only
    // x is typed. The calls made with 1000 above must not have ended the dropping, or the
    // backslash would be typed too.
    feedKeyBytes(decoder, "\\x", 20);
    EXPECT_EQ(keysOf(decoder, 1000), std::vector<Key>{character('x')});
}

// A sequence too long to hold that never ends stops being dropped when the terminal falls
// silent: what is typed after that counts.
TEST(KeyDecoderTest, SilenceEndsTheDroppingOfAnOverlongSequence) {
    // One start for each kind of dropping in KeySkipping: a control sequence, a control string and
    // an escape sequence.
    for (std::string_view start : {"\x1b[", "\x1b]", "\x1b("}) {
        // The filler must never end the sequence. A digit is a parameter after ESC [ and plain
        // text after ESC ], but after ESC ( it would be the final byte, so an intermediate byte is
        // repeated there.
        const std::string filler(start == "\x1b(" ? "!" : "1");
        KeyDecoder decoder;
        feedKeyBytes(decoder, std::string(start) + std::string(100, filler[0]), 0);
        EXPECT_EQ(keysOf(decoder, 0), std::vector<Key>{named(KeyName::Ignored)}) << showEscapes(start);
        // The 200 ms of silence is noticed when these bytes are fed. Without it the x would be
        // swallowed as the final byte of the control or escape sequence, and the string would
        // swallow both.
        feedKeyBytes(decoder, "xy", 200);
        EXPECT_EQ(keysOf(decoder, 200), (std::vector<Key>{character('x'), character('y')})) << showEscapes(start);
    }
}

TEST(KeyDecoderTest, EscBeforeAControlCodeIsEscThenThatKey) {
    // ESC before a printable character gives an Alt key, but a control code keeps its own meaning,
    // so Ctrl+C is not hidden behind a preceding Esc.
    EXPECT_EQ(decodeAll("\x1b\x03"), (std::vector<Key>{character(27), character(3)}));
    EXPECT_EQ(decodeAll("\x1b\r"), (std::vector<Key>{character(27), character(13)}));
}

TEST(KeyDecoderTest, ControlCodeInsideASequenceEndsIt) {
    EXPECT_EQ(decodeAll("\x1b[1\x03"), (std::vector<Key>{named(KeyName::Ignored), character(3)}));
}

TEST(KeyDecoderTest, OverlongSequenceIsDroppedWholeWithoutGrowing) {
    KeyDecoder decoder;
    feedKeyBytes(decoder, "\x1b[" + std::string(100, '1'), 0);
    EXPECT_LT(decoder.pending.size(), 40u);
    // The dropping goes on across reads until the ~, the final byte, which is dropped as well; the
    // x after it is typed. The 202 bytes before the ~ give a single Ignored key.
    feedKeyBytes(decoder, std::string(100, ';') + "~x", 10);
    EXPECT_EQ(keysOf(decoder, 1000), (std::vector<Key>{named(KeyName::Ignored), character('x')}));
}

TEST(KeyDecoderTest, CursorReplyOnlyWhileAQueryIsOutstanding) {
    KeyDecoder decoder;
    awaitCursorReply(decoder);
    feedKeyBytes(decoder, "a\x1b[12;40Rb", 0);
    // An awaited reply gives no key at all, not even Ignored, and its neighbours keep their order.
    EXPECT_EQ(keysOf(decoder, 0), (std::vector<Key>{character('a'), character('b')}));
    EXPECT_EQ(takeCursorReply(decoder), (CellPosition{12, 40}));
    EXPECT_EQ(takeCursorReply(decoder), std::nullopt);

    // One reply ends the waiting, so the same form now means Ctrl+F3 again and leaves no position
    // behind.
    feedKeyBytes(decoder, "\x1b[1;5R", 10);
    EXPECT_EQ(keysOf(decoder, 10), std::vector<Key>{named(KeyName::ModifiedFunction, 3)});
    EXPECT_EQ(takeCursorReply(decoder), std::nullopt);
}

TEST(KeyDecoderTest, LateCursorReplyIsSwallowed) {
    KeyDecoder decoder;
    awaitCursorReply(decoder);
    feedKeyBytes(decoder, "x", 0);
    EXPECT_EQ(takeKey(decoder, 500), character('x'));
    // The waiting does not run out with time or with other keys: 900 ms have passed and an x has
    // been typed, yet this is still taken as the reply and not as a key.
    feedKeyBytes(decoder, "\x1b[25;1R", 900);
    EXPECT_EQ(takeKey(decoder, 2000), std::nullopt);
    EXPECT_EQ(takeCursorReply(decoder), (CellPosition{25, 1}));
}

TEST(KeyDecoderTest, Utf8CharactersBecomeTheirPcCodes) {
    // Overlong forms must not slip a control code in: the payload bits of C0 83 and of E0 80 83
    // both come to 3, which is Ctrl+C, but they give only Ignored keys. A lead byte followed by
    // something else gives up only itself, so the a after C3 is still typed. After an ESC, a
    // character above 127 makes no Alt key: both keys come out separately.
    const ByteCase cases[] = {
        {"\xc3\xa9", {character(0x82)}, "e acute"},
        {"\xc3\x9f", {character(0xE1)}, "sharp s"},
        {"\xe2\x98\xba", {character(0x01)}, "the smiling face"},
        {"\xe2\x95\x94", {character(0xC9)}, "a box corner"},
        {"\xc2\xa0", {character(0xFF)}, "no-break space"},
        {"\xe2\x82\xac", {named(KeyName::Ignored)}, "the euro sign has no PC code"},
        {"\xf0\x9f\x98\x80", {named(KeyName::Ignored)}, "an emoji"},
        {"\xc0\x83", {named(KeyName::Ignored), named(KeyName::Ignored)}, "an overlong Ctrl+C is no Ctrl+C"},
        {"\xe0\x80\x83", {named(KeyName::Ignored)}, "an overlong three-byte form"},
        {"\xa9", {named(KeyName::Ignored)}, "a stray continuation byte"},
        {"\xc3" "a", {named(KeyName::Ignored), character('a')}, "a lead byte without its continuation"},
        {"\x1b\xc3\xa9", {character(27), character(0x82)}, "Esc, then a character"},
    };
    for (const ByteCase& c : cases) {
        EXPECT_EQ(decodeAll(c.bytes, true), c.keys) << c.why;
    }
}

TEST(KeyDecoderTest, Utf8CharacterSplitAcrossReads) {
    KeyDecoder decoder;
    decoder.utf8 = true;
    feedKeyBytes(decoder, "\xe2\x95", 0);
    // Two of three bytes are here and only 10 ms have passed, so the character is still open; the
    // last byte completes it at once.
    EXPECT_EQ(takeKey(decoder, 10), std::nullopt);
    feedKeyBytes(decoder, "\x94", 10);
    EXPECT_EQ(takeKey(decoder, 10), character(0xC9));

    feedKeyBytes(decoder, "\xe2", 20);
    // 80 ms after a lone lead byte it is given up as Ignored, not passed on as character 0xE2 as
    // it would be without UTF-8.
    EXPECT_EQ(keysOf(decoder, 100), std::vector<Key>{named(KeyName::Ignored)});
}

TEST(KeyDecoderTest, DiscardForgetsKeysAndPendingBytes) {
    KeyDecoder decoder;
    // Leaves both kinds of held state: a and b as finished keys, and ESC [ as pending bytes.
    feedKeyBytes(decoder, "ab\x1b[", 0);
    EXPECT_TRUE(keyBytesHeld(decoder));
    discardKeyBytes(decoder);
    EXPECT_FALSE(keyBytesHeld(decoder));
    EXPECT_EQ(millisecondsUntilKey(decoder, 0), std::nullopt);
    // Only 1 ms later, so if ESC [ had survived the discard, this A would complete it and give Up.
    feedKeyBytes(decoder, "A", 1);
    EXPECT_EQ(keysOf(decoder, 1000), std::vector<Key>{character('A')});
}

TEST(KeyDecoderTest, FinishDecodesPendingBytesAsTheyStand) {
    KeyDecoder decoder;
    feedKeyBytes(decoder, "\x1b", 0);
    finishKeyBytes(decoder);
    // Taken at the arrival time, so the Esc comes from finishKeyBytes and not from the time-out.
    EXPECT_EQ(takeKey(decoder, 0), character(27));
}

// Any bytes at any times: the decoder ends, keeps little, and never gives more keys than
// bytes; Ctrl+C outside a sequence always comes through.
TEST(KeyDecoderTest, RandomBytesAreHandledInBoundedSpace) {
    // With a fixed seed the standard defines every number this generator gives, and plain % is
    // used in place of a distribution, whose results may differ between libraries. A failure
    // therefore repeats everywhere.
    std::mt19937 random(12345);
    const std::string alphabet = std::string("\x1b[O;~^$@0123456789ABCDPQRSZabcdmRq \x03\x7f\xc3\xa9\xe2", 36);
    for (bool utf8 : {false, true}) {
        KeyDecoder decoder;
        decoder.utf8 = utf8;
        std::size_t bytesFed = 0;
        std::size_t keysTaken = 0;
        std::int64_t now = 0;
        for (int round = 0; round < 20000; ++round) {
            std::string bytes;
            // 0 to 5 bytes, so empty feeds are tried as well.
            const int length = static_cast<int>(random() % 6);
            for (int i = 0; i < length; ++i) {
                bytes += alphabet[random() % alphabet.size()];
            }
            // Gaps of 0 to 59 ms fall on both sides of the 40 ms time-out, so some sequences are
            // joined across rounds and others are cut by silence.
            now += random() % 60;
            feedKeyBytes(decoder, bytes, now);
            bytesFed += bytes.size();
            keysTaken += keysOf(decoder, now).size();
            // An assertion that stops the test, since a decoder that keeps growing would otherwise
            // fail again in each of the following rounds.
            ASSERT_LE(decoder.pending.size(), 40u);
        }
        keysTaken += keysOf(decoder, now + 1000).size();
        EXPECT_FALSE(keyBytesHeld(decoder));
        EXPECT_LE(keysTaken, bytesFed);
        // Guards the checks above: a decoder that swallowed everything would hold nothing and give
        // no more keys than bytes.
        EXPECT_GT(keysTaken, 0u);
    }
}

}  // namespace
}  // namespace renumber
