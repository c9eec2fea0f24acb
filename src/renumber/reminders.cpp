#include "renumber/reminders.h"

namespace renumber {

namespace {

const TextValue rmultWord{"RMULT"};
const TextValue variableWord{"VARIABLE"};
const TextValue transferWord{"TRANSFER"};
const TextValue point{"."};
const TextValue functionWord{"FUNCTION"};
const TextValue randomWord{"RN"};

// "RN" counts only from position 8 of the rewritten line, number included.
constexpr Whole randomSearchStart = 8;

}  // namespace

void scanReminders(PassState& state) {
    const TextValue& line = state.currentLine;
    ReminderFlags& flags = state.reminders;
    if (findText(line, rmultWord) != 0) {
        flags.rmult = 1.0f;
    }
    if (findText(line, variableWord) != 0) {
        flags.variable = 1.0f;
    }
    state.transferPosition = wholeToNumber(findText(line, transferWord));
    if (!numbersEqual(state.transferPosition, 0.0f) &&
        findTextFrom(numberToWhole(state.transferPosition), line, point) != 0) {
        flags.fractionalTransfer = 1.0f;
    }
    if (findText(line, functionWord) != 0) {
        if (findTextFrom(randomSearchStart, line, randomWord) != 0) {
            flags.randomFunction = 1.0f;
        }
        state.followerState = 1.0f;
    }
}

void printReminders(Console& console, const ReminderFlags& flags) {
    static const TextValue randomFunction{"Random FUNCTION detected. See Instructions."};
    static const TextValue fractionalTransfer{"See Instructions for Fractional Mode TRANSFERs."};
    static const TextValue variable{"Please Fully Parenthesize Expressions."};
    static const TextValue rmult{"Please Keep RMULT seeds under 100,000,000."};
    static const TextValue compatibility{"Please Set the ZELTRAN Compatibility Setting."};
    if (isFlagSet(flags.randomFunction)) {
        printLine(console, randomFunction);
    }
    if (isFlagSet(flags.fractionalTransfer)) {
        printLine(console, fractionalTransfer);
    }
    if (isFlagSet(flags.variable)) {
        printLine(console, variable);
    }
    if (isFlagSet(flags.rmult)) {
        printLine(console, rmult);
    }
    printLine(console, compatibility);
}

}  // namespace renumber
