#pragma once
// The rules that turn a finished answer into a text or a number, or refuse it.
// Pure functions: the dialogue shows the refusal and asks again.

#include <string_view>

#include "services/text/number.h"
#include "services/text/text_value.h"

namespace renumber {

enum class AnswerRefusal {
    None,          // accepted
    Plain,         // "Redo from start" only
    Overflow,      // "Overflow", then "Redo from start"
    TypeMismatch,  // "Type mismatch", then "Redo from start"
};

struct TextAnswer {
    AnswerRefusal refusal = AnswerRefusal::None;  // None or Plain
    TextValue text;
};

struct NumberAnswer {
    AnswerRefusal refusal = AnswerRefusal::None;
    Number value = 0.0f;
};

TextAnswer applyTextRules(std::string_view answer);
NumberAnswer applyNumberRules(std::string_view answer);

}  // namespace renumber
