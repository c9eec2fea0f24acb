#include "services/text/wide_text.h"

#include <gtest/gtest.h>

namespace renumber {
namespace {

struct WideCase {
    std::u16string units;
    std::string bytes;
};

TEST(WideText, EveryKindOfUnitComesBackFromItsBytes) {
    const WideCase cases[] = {
        {u"MODEL.GPS", "MODEL.GPS"},
        {u"caf\u00E9.gps", "caf\xC3\xA9.gps"},
        {u"\u4E2D\u6587", "\xE4\xB8\xAD\xE6\x96\x87"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},      // a pair of surrogates: one character
        {u"a\xD800z", "a\xED\xA0\x80z"},           // a lone high surrogate, as Windows allows
        {u"\xDC00", "\xED\xB0\x80"},               // a lone low surrogate
        {u"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(narrowText(c.units), c.bytes);
        EXPECT_EQ(wideText(c.bytes), c.units);
    }
}

TEST(WideText, BytesThatBeginNoSequenceBecomeReplacementCharacters) {
    EXPECT_EQ(wideText("a\xFFz"), u"a\uFFFDz");
    EXPECT_EQ(wideText("\xC3"), u"\uFFFD");            // cut short
    EXPECT_EQ(wideText("\xC0\xAF"), u"\uFFFD\uFFFD");  // an overlong "/" is not a separator
}

}  // namespace
}  // namespace renumber
