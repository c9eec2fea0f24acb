// Asking for an answer: the prompt, the entry, the answer rules, and the refusal that
// asks again until the rules accept.

#include "services/console/dialogue.h"

#include "services/text/answer_rules.h"
#include "services/console/entry_line.h"
#include "services/errors/run_error.h"

namespace renumber {

namespace {

// The echo of Enter. A redirected standard output gets its line end; the screen, when it
// showed the answer, moves on from where the cursor stood at Enter.
void endAnswerLine(Console& console) {
    console.output->transcribeLineEnd();
    console.echo->endLine();
}

void showRefusal(Console& console, AnswerRefusal refusal) {
    endLine(console);
    if (refusal == AnswerRefusal::Overflow) {
        writeText(console, "Overflow");
        endLine(console);
    } else if (refusal == AnswerRefusal::TypeMismatch) {
        writeText(console, "Type mismatch");
        endLine(console);
    }
    writeText(console, "Redo from start");
    endLine(console);
}

// One round: the prompt, the answer, the line end after it.
TextValue askOnce(Console& console, const TextValue& prompt, InputEnd atEnd = InputEnd::Raises) {
    writeText(console, prompt.view());
    TextValue answer = readEntry(console, atEnd);
    endAnswerLine(console);
    return answer;
}

TextValue askForText(Console& console, const TextValue& prompt, InputEnd atEnd) {
    for (;;) {
        const TextValue answer = askOnce(console, prompt, atEnd);
        TextAnswer result = applyTextRules(answer.view());
        if (result.refusal == AnswerRefusal::None) {
            return std::move(result.text);
        }
        showRefusal(console, result.refusal);
    }
}

}  // namespace

TextValue enterText(Console& console, const TextValue& prompt, std::source_location where) {
    return reportedAt(where, [&] { return askForText(console, prompt, InputEnd::Raises); });
}

TextValue enterLastText(Console& console, const TextValue& prompt, std::source_location where) {
    return reportedAt(where, [&] { return askForText(console, prompt, InputEnd::IsEnter); });
}

Number enterNumber(Console& console, const TextValue& prompt, std::source_location where) {
    return reportedAt(where, [&] {
        for (;;) {
            const TextValue answer = askOnce(console, prompt);
            const NumberAnswer result = applyNumberRules(answer.view());
            if (result.refusal == AnswerRefusal::None) {
                return result.value;
            }
            showRefusal(console, result.refusal);
        }
    });
}

}  // namespace renumber
