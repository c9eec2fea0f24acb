#include "services/terminal/glyphs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace renumber {
namespace {

struct GlyphCase {
    std::uint8_t code;
    char32_t codePoint;
    char ascii;
};

TEST(GlyphsTest, PositionsOfTheTable) {
    const GlyphCase cases[] = {
        {0x00, U' ', ' '},         // code 0 shows as a blank
        {0x01, U'\u263A', 'o'},    // white smiling face
        {0x07, U'\u2022', '*'},    // bullet, not the bell
        {0x0D, U'\u266A', '*'},    // eighth note, not carriage return
        {0x10, U'\u25BA', '>'},    // pointer, chosen over the triangle U+25B6
        {0x11, U'\u25C4', '<'},    // pointer, chosen over the triangle U+25C0
        {0x1B, U'\u2190', '<'},    // left arrow, not escape
        {0x1F, U'\u25BC', 'v'},
        {0x20, U' ', ' '},
        {0x41, U'A', 'A'},
        {0x7E, U'~', '~'},
        {0x7F, U'\u2302', '^'},    // house
        {0x80, U'\u00C7', 'C'},
        {0x82, U'\u00E9', 'e'},
        {0x9A, U'\u00DC', 'U'},
        {0x9E, U'\u20A7', 'P'},    // peseta
        {0xA8, U'\u00BF', '?'},
        {0xB0, U'\u2591', '#'},
        {0xB3, U'\u2502', '|'},
        {0xC4, U'\u2500', '-'},
        {0xC5, U'\u253C', '+'},
        {0xC9, U'\u2554', '+'},
        {0xCD, U'\u2550', '='},
        {0xDB, U'\u2588', '#'},
        {0xE0, U'\u03B1', 'a'},
        {0xE1, U'\u00DF', 's'},    // sharp s, chosen over the Greek beta U+03B2
        {0xE6, U'\u00B5', 'u'},    // micro sign
        {0xEE, U'\u03B5', 'e'},
        {0xF8, U'\u00B0', 'o'},
        {0xFD, U'\u00B2', '2'},
        {0xFE, U'\u25A0', '#'},
        {0xFF, U'\u00A0', ' '},    // no-break space
    };
    for (const GlyphCase& c : cases) {
        EXPECT_EQ(glyphCodePoint(c.code), c.codePoint) << "code " << int(c.code);
        EXPECT_EQ(glyphAscii(c.code), c.ascii) << "code " << int(c.code);
    }
}

TEST(GlyphsTest, PrintableAsciiIsItself) {
    for (int code = 32; code <= 126; ++code) {
        EXPECT_EQ(glyphCodePoint(code), static_cast<char32_t>(code));
        EXPECT_EQ(glyphAscii(code), static_cast<char>(code));
        EXPECT_EQ(glyphUtf8(code), std::string(1, static_cast<char>(code)));
    }
}

// Distinct glyphs are what lets a character typed as UTF-8 find its code again.
TEST(GlyphsTest, EveryCodeFrom1To255HasItsOwnGlyphAndIsFoundAgain) {
    std::set<char32_t> seen;
    for (int code = 1; code <= 255; ++code) {
        const char32_t codePoint = glyphCodePoint(code);
        EXPECT_TRUE(seen.insert(codePoint).second) << "code " << code << " repeats a glyph";
        EXPECT_TRUE(codePoint >= 0x20 && codePoint != 0x7F) << "code " << code << " shows a control code";
        EXPECT_EQ(codeOfGlyph(codePoint), code);
    }
}

TEST(GlyphsTest, FallbackIsAlwaysPrintableAscii) {
    for (int code = 0; code <= 255; ++code) {
        const char c = glyphAscii(code);
        EXPECT_TRUE(c >= 32 && c <= 126) << "code " << code;
    }
}

char32_t decodeUtf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1) {
        return lead;
    }
    char32_t codePoint = lead & (bytes.size() == 2 ? 0x1F : 0x0F);
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    }
    return codePoint;
}

TEST(GlyphsTest, Utf8BytesEncodeTheGlyph) {
    EXPECT_EQ(glyphUtf8(0x82), "\xc3\xa9");
    EXPECT_EQ(glyphUtf8(0xC9), "\xe2\x95\x94");
    EXPECT_EQ(glyphUtf8(0x00), " ");
    for (int code = 0; code <= 255; ++code) {
        const std::string_view bytes = glyphUtf8(code);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(decodeUtf8(bytes), glyphCodePoint(code)) << "code " << code;
    }
}

TEST(GlyphsTest, CharactersWithoutAPcCode) {
    EXPECT_EQ(codeOfGlyph(U'\u20AC'), std::nullopt);  // euro sign
    EXPECT_EQ(codeOfGlyph(U'\u03B2'), std::nullopt);  // beta: 0xE1 is the sharp s
    EXPECT_EQ(codeOfGlyph(U'\u25B6'), std::nullopt);  // triangle: 0x10 is the pointer
    EXPECT_EQ(codeOfGlyph(U'a'), 'a');
}

}  // namespace
}  // namespace renumber
