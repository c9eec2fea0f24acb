#pragma once
// Statement lines and the old numbers they begin with: one table for the rule that finds the old
// number, the line step's rewriting and the routes of the pass.

#include <cstddef>
#include <string>
#include <string_view>

namespace renumber::testing {

struct OldNumberCase {
    std::string_view line;
    std::size_t oldNumber;  // the bytes the old number takes, with the blank after it
};

inline constexpr OldNumberCase oldNumberCases[] = {
    {"10 GENERATE 5,2", 3}, {"20  QUEUE LINE", 4}, {"30   SEIZE CLERK", 4}, {"GENERATE 5", 0},
    {"  TERMINATE 1", 0},   {" 10 GENERATE", 0},   {"10.5 ADVANCE 3", 5},   {".5 TEST E", 3},
    {"10 20 SEIZE", 6},     {"1.2.3 LEAVE", 6},    {"10  ", 4},             {"0,0/1,1", 1},
    {" ", 0},               {"\t10 X", 0},         {"-10 X", 0},
    // Nothing but the old number: the new number and one blank are left.
    {"10", 2}, {"10 ", 3}, {"10 5", 4}, {"1.5 ", 4}, {".", 1},
    {"1 2 3 4 5 6 7 8 9 X", 18},
    // Numbers that go on past the first 16 bytes, where a blank or its digit may fall on either
    // side of the edge.
    {"123456789012345678 X", 19}, {"123456789012345 6 X", 18}, {"1234567890123456 7 X", 19},
    {"1 2 3 4 5 6 7 8  X", 17},   {"12345678901234567890123456789012345  X", 37},
};

/// The lines of the table as a model, each ended by CR LF.
inline std::string oldNumberModel() {
    std::string model;
    for (const OldNumberCase& c : oldNumberCases) {
        model += c.line;
        model += "\r\n";
    }
    return model;
}

}  // namespace renumber::testing
