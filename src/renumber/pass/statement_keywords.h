#pragma once
// The texts whose presence anywhere in a line ends follower mode. The order does not matter:
// only whether a line holds one counts.

#include <array>
#include <string_view>

namespace renumber {

inline constexpr std::array<std::string_view, 84> StatementKeywords{
    "ADVANCE",   "ALTER",    "ASSEMBLE", "ASSIGN",   "BUFFER",     "COUNT",       "DEPART",
    "ENTER",     "EXAMINE",  "EXECUTE",  "FAVAIL",   "FUNAVAIL",   "GATE",        "GATHER",
    "GENERATE",  "HELP",     "INDEX",    "JOIN",     "LEAVE",      "LINK",        "LOGIC",
    "LOOP",      "MARK",     "MATCH",    "MOVE",     "MSAVEVALUE", "PREEMPT",     "PRIORITY",
    "QUEUE",     "RELEASE",  "REMOVE",   "RETURN",   "SAVAIL",     "SAVEVALUE",   "SCAN",
    "SEIZE",     "SELECT",   "SPLIT",    "SUNAVAIL", "TABULATE",   "TERMINATE",   "TEST",
    "TRACE",     "TRANSFER", "UNLINK",   "UNTRACE",  "ANOVA",      "DELETE",      "DISPLAY",
    "DOS",       "EDIT",     "END",      "EVENTS",   "GROUPS",     "RENUMBER",    "REPORT",
    "RESULT",    "SAVE",     "SIMULATE", "WINDOW",   "USERCHAINS", "BVARIABLE",   "CLEAR",
    "CONTINUE",  "EQU",      "FVARIABLE", "FUNCTION", "INITIAL",   "MATRIX",      "MICROWINDOW",
    "PLOT",      "QTABLE",   "RESET",    "RMULT",    "SHOW",       "START",       "STEP",
    "STOP",      "STORAGE",  "TABLE",    "VARIABLE", ";",          "*",           "ANITRACE",
};

}  // namespace renumber
