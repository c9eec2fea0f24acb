// The text rules against their statement worked out directly: leading blanks skipped; after a
// double quote the text runs to the next one (or the end), and only blanks may follow it;
// otherwise the text runs to the end with its trailing blanks removed, and a comma anywhere
// refuses the answer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "services/text/answer_rules.h"

using namespace renumber;
using namespace renumber::fuzz;

namespace {

struct Expected {
    bool refused = false;
    std::string_view text;
};

bool onlyBlanks(std::string_view bytes) {
    return bytes.find_first_not_of(' ') == std::string_view::npos;
}

Expected expectedText(std::string_view answer) {
    const std::size_t first = answer.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    std::string_view text = answer.substr(first);
    if (text.front() == '"') {
        text.remove_prefix(1);
        const std::size_t closing = text.find('"');
        if (closing == std::string_view::npos) return {false, text};
        if (!onlyBlanks(text.substr(closing + 1))) return {true, {}};
        return {false, text.substr(0, closing)};
    }
    if (text.find(',') != std::string_view::npos) return {true, {}};
    return {false, text.substr(0, text.find_last_not_of(' ') + 1)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const TextAnswer got = applyTextRules(answer);
    const Expected expected = expectedText(answer);
    check(got.refusal == AnswerRefusal::None || got.refusal == AnswerRefusal::Plain,
          "a text answer refused with a number's message");
    check((got.refusal != AnswerRefusal::None) == expected.refused,
          [&] { return (expected.refused ? "accepted '" : "refused '") + showEscapes(answer) + "'"; });
    if (!expected.refused) {
        check(got.text.view() == expected.text, [&] {
            return "'" + showEscapes(answer) + "' gave '" + showEscapes(got.text.view()) + "', expected '" +
                   showEscapes(expected.text) + "'";
        });
    }
    return 0;
}
