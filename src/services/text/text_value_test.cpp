/*
 * Checks the text search and the text type through their public functions, including what happens
 * when memory runs out. The global allocation functions are replaced for the whole test binary,
 * and a single flag makes them fail. A scoped guard sets that flag around the call under test, so
 * fixtures and expected values have to be built before the guard exists. The search cases run from
 * one table, while the storage tests watch data pointers and contents to tell reuse, growth and
 * hand-over apart.
 */
#include "services/text/text_value.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "services/errors/run_error.h"
#include "support/raised_code.h"

// While set, every allocation of this test binary fails, so the tests can see what the text
// operations make of an exhausted memory.
static bool gFailAllocations = false;

// TextValue takes its heap storage from plain operator new, so this replacement reaches it. A size
// of 0 asks malloc for 1 byte, because malloc(0) may return null while operator new must return a
// pointer or throw.
void* operator new(std::size_t size) {
    if (gFailAllocations) throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

// The replacement new takes its memory from malloc, so free is the matching release; GCC
// cannot see that through the replacement and would warn.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* block) noexcept {
    std::free(block);
}

// The sized form has to be replaced as well: library containers may release through it, and their
// blocks came from malloc above.
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace renumber {
namespace {

// While one exists, every allocation fails.
struct ExhaustedMemory {
    // The flag is a plain bool and not a count, so guards must not overlap: the first one
    // destroyed turns allocation back on for both.
    ExhaustedMemory() { gFailAllocations = true; }
    ~ExhaustedMemory() { gFailAllocations = false; }
    // A copy would clear the flag when it is destroyed, while the original guard still stands.
    ExhaustedMemory(const ExhaustedMemory&) = delete;
    ExhaustedMemory& operator=(const ExhaustedMemory&) = delete;
};

// Runs `call` with allocation failing and gives the code of the RunError it raised.
template <typename Call>
ErrorCode codeWhenMemoryIsExhausted(Call call) {
    // The guard lives inside the lambda, so leaving it by return or by exception turns allocation
    // back on before raisedCode goes on.
    return testing::raisedCode([&] {
        const ExhaustedMemory exhausted;
        call();
    });
}

// 15 bytes: GENERATE begins at position 4 and the final 2 stands at position 15. The expected
// positions below are counted on this text.
const TextValue kLine{"10 GENERATE 5,2"};
const TextValue kEmpty;

TextValue text(std::string_view bytes) {
    return TextValue(bytes);
}

TextValue filled(std::size_t length, char byte) {
    return TextValue(std::string(length, byte));
}

// The case holds its own copies of both texts. An expected value of 0 means no match, since
// positions count from 1.
struct SearchCase {
    std::size_t from;
    TextValue s;
    TextValue t;
    std::size_t expected;
};

TEST(FindTextFrom, FindsTheFirstByteExactOccurrenceAtOrAfterTheStart) {
    // With "aaab" and "aab" the first candidate at offset 0 fails on its third byte, the scan
    // resumes one byte further and matches at offset 1, so the result is 2. From 32767, "xx"
    // cannot fit: offset 32766 is past 32765, the last place it can begin.
    const SearchCase cases[] = {
        {1, kLine, text("GENERATE"), 4},
        {1, kLine, text("generate"), 0},
        {1, kLine, kEmpty, 1},
        {1, kEmpty, kEmpty, 0},
        {5, kLine, text("GENERATE"), 0},
        {4, kLine, text("GENERATE"), 4},
        {15, kLine, text("2"), 15},
        {16, kLine, kEmpty, 0},
        {15, kLine, kEmpty, 15},
        {16, kLine, text("2"), 0},
        {1, kEmpty, text("G"), 0},
        {7, kEmpty, kEmpty, 0},
        {1, text("rmult"), text("RMULT"), 0},
        {1, text("R MULT"), text("RMULT"), 0},
        {1, text("5,2"), text("10 GENERATE 5,2"), 0},
        {1, text("aaab"), text("aab"), 2},
        {3, text("abab"), text("ab"), 3},
        {2, text("abab"), text("ab"), 3},
        {1, text("xyz"), text("xyz"), 1},
        {2, text("xyz"), text("xyz"), 0},
        {1, text(std::string_view("a\0b\0c", 5)), text(std::string_view("b\0c", 3)), 3},
        {1, text("\xC8\xC9"), text("\xC9"), 2},
        {32767, filled(32767, 'x'), text("x"), 32767},
        {32767, filled(32767, 'x'), text("xx"), 0},
    };
    // The message shows at most 40 bytes of the searched text, since two cases search 32,767
    // bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(findTextFrom(c.from, c.s.view(), c.t.view()), c.expected)
            << "from " << c.from << " in '" << c.s.view().substr(0, 40) << "' for '" << c.t.view() << "'";
    }
}

TEST(FindTextFrom, StartBelowOneIsIllegalEvenOnEmptyText) {
    EXPECT_EQ(testing::raisedCode([&] { findTextFrom(0, kLine.view(), "G"); }), ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(testing::raisedCode([&] { findTextFrom(0, "", ""); }), ErrorCode::IllegalFunctionCall);
}

// A start past the end must come back as 0 without a read. The largest size_t shows that the
// bounds check compares offsets and does not add to the start, which could wrap round.
TEST(FindTextFrom, AStartBeyondTheTextFindsNothing) {
    EXPECT_EQ(findTextFrom(16, kLine.view(), ""), 0u);
    EXPECT_EQ(findTextFrom(40000, kLine.view(), "G"), 0u);
    EXPECT_EQ(findTextFrom(static_cast<std::size_t>(-1), kLine.view(), ""), 0u);
}

TEST(FindTextFrom, ReportsTheCallersLine) {
    // The default argument takes the location of the call itself, so the call must stay on the
    // line right after this one.
    const auto here = std::source_location::current().line() + 1;
    const RunError error = testing::raisedError([&] { findTextFrom(0, kLine.view(), kLine.view()); });
    EXPECT_EQ(error.where.line(), here);
}

TEST(TextValueStorage, SizeCountsEveryByteIncludingZeros) {
    EXPECT_EQ(kLine.size(), 15u);
    EXPECT_EQ(kEmpty.size(), 0u);
    // The view needs its explicit length; built from the literal alone it would end at the first
    // zero byte and be empty.
    EXPECT_EQ(text(std::string_view("\0\0\0", 3)).size(), 3u);
    EXPECT_EQ(filled(32767, 'x').size(), 32767u);
}

TEST(TextValueStorage, AssignReusesTheStorageItHolds) {
    TextValue line = filled(200, 'x');
    const char* before = line.view().data();
    line.assign("short");
    // The storage grew to 200 bytes, and the short assign lowered only the size. 150 bytes
    // therefore still fit, and the data pointer must not change.
    line.assign(std::string(150, 'y'));
    EXPECT_EQ(line.view().data(), before);
    EXPECT_EQ(line.view(), std::string(150, 'y'));
}

TEST(TextValueStorage, AssignMayTakeBytesFromItself) {
    TextValue line = text("10 GENERATE");
    // Source and target overlap here: 8 bytes move down by 3 within the same storage, which needs
    // memmove and not memcpy.
    line.assign(line.view().substr(3));
    EXPECT_EQ(line.view(), "GENERATE");
}

TEST(TextValueStorage, LengthsBeyondTheLongestTextAreOutOfStringSpace) {
    const std::string tooLong(32768, 'x');
    EXPECT_EQ(testing::raisedCode([&] { TextValue value(tooLong); }), ErrorCode::OutOfStringSpace);
    EXPECT_EQ(testing::raisedCode([&] {
                  TextValue value = filled(32767, 'x');
                  value.append("y");
              }),
              ErrorCode::OutOfStringSpace);
    TextValue value = text("kept");
    EXPECT_EQ(testing::raisedCode([&] { value.assign(tooLong); }), ErrorCode::OutOfStringSpace);
    EXPECT_EQ(value.view(), "kept") << "no partial result is stored";
}

TEST(TextValueStorage, AppendMayTakeBytesFromItselfWhileGrowing) {
    // Inline, then grown into new storage while the old one is still the source.
    TextValue line = text("0123456789");
    // 10 more bytes exceed the 6 left inline, so storage grows to 32 bytes, the larger of 20 and
    // twice 16. The next doubling needs 40 bytes and grows it to 64; the last append then fits in
    // place.
    line.append(line.view());
    EXPECT_EQ(line.view(), "01234567890123456789");
    line.append(line.view());
    line.append(line.view().substr(5, 3));
    EXPECT_EQ(line.view(), "0123456789012345678901234567890123456789567");
}

TEST(TextValueStorage, ManySmallAppendsBuildTheLongestText) {
    TextValue line;
    std::string expected;
    // Capacity doubles from 16 to 16384, and the next step is capped at 32767 instead of 32768.
    // The run thus covers each growth step and ends with a text that is exactly full.
    for (std::size_t i = 0; i < TextValue::maxLength; ++i) {
        const char byte = static_cast<char>('a' + i % 26);
        line.append(std::string_view(&byte, 1));
        expected.push_back(byte);
    }
    EXPECT_EQ(line.view(), expected);
    EXPECT_EQ(testing::raisedCode([&] { line.append("z"); }), ErrorCode::OutOfStringSpace);
    EXPECT_EQ(line.view(), expected) << "no partial result is stored";
}

// Texts short enough to live inside the value and long ones on the heap move alike.
TEST(TextValueStorage, MovesHandOverTheBytesAndLeaveTheSourceEmpty) {
    // 16 bytes is the longest text held inline and 300 bytes needs the heap, so both branches of
    // the move are taken.
    for (const std::string& bytes : {std::string(), std::string("short"), std::string(16, 's'), std::string(300, 'l')}) {
        TextValue source(bytes);
        TextValue moved(std::move(source));
        EXPECT_EQ(moved.view(), bytes);
        EXPECT_TRUE(source.empty());  // and still usable
        source.assign("reused");
        EXPECT_EQ(source.view(), "reused");

        TextValue target = text(std::string(100, 't'));
        target = std::move(moved);
        EXPECT_EQ(target.view(), bytes);
        EXPECT_TRUE(moved.empty());
        TextValue& alias = target;
        // Without the self check, move assignment would release the storage first and then take
        // over an empty text.
        target = std::move(alias);
        EXPECT_EQ(target.view(), bytes) << "moving a text onto itself keeps it";
    }
}

TEST(TextValueStorage, SwappingLongTextsExchangesTheirStorage) {
    TextValue first = text(std::string(200, 'a'));
    TextValue second = text(std::string(100, 'b'));
    const char* firstStorage = first.view().data();
    std::swap(first, second);
    EXPECT_EQ(first.view(), std::string(100, 'b'));
    EXPECT_EQ(second.view(), std::string(200, 'a'));
    // The pointer check proves that the heap block itself was handed over and its bytes were not
    // copied into a new one.
    EXPECT_EQ(second.view().data(), firstStorage);
}

TEST(TextValueStorage, AssignWrittenKeepsTheCountOfBytesWritten) {
    TextValue line = text("old bytes");
    // Room for 16 bytes equals the inline capacity, so the writer works in place. It fills all 16,
    // but the returned count of 5 decides the size.
    line.assignWritten(16, [](char* at) {
        std::memcpy(at, "0123456789abcdef", 16);
        return std::size_t{5};
    });
    EXPECT_EQ(line.view(), "01234");
    // More room than the text holds: it grows first, without keeping the old bytes.
    line.assignWritten(500, [](char* at) {
        std::memset(at, 'w', 500);
        return std::size_t{450};
    });
    EXPECT_EQ(line.view(), std::string(450, 'w'));
    line.assignWritten(10, [](char*) { return std::size_t{0}; });
    EXPECT_TRUE(line.empty());
    // The length check comes before the writer is called, so this one never runs.
    EXPECT_EQ(testing::raisedCode([&] { line.assignWritten(TextValue::maxLength + 1, [](char*) { return std::size_t{0}; }); }),
              ErrorCode::OutOfStringSpace);
}

TEST(TextValueStorage, CopiesAreIndependentValues) {
    TextValue original = text("10 SEIZE CLERK");
    TextValue copy = original;
    // 14 bytes plus 2 fill the inline storage exactly, so the original changes in place and the
    // copy must own separate bytes.
    original.append(" X");
    EXPECT_EQ(copy.view(), "10 SEIZE CLERK");
    copy = original;
    EXPECT_EQ(copy.view(), "10 SEIZE CLERK X");
}

TEST(TextValueStorage, ExhaustedMemoryIsOutOfStringSpace) {
    // Longer than any short-string buffer, so each new text must allocate.
    const TextValue line(std::string(100, 'x'));
    TextValue target;
    // Each failed call leaves the target with its inline 16 bytes, so the next one must allocate
    // again and meets the same failure.
    EXPECT_EQ(codeWhenMemoryIsExhausted([&] { TextValue made(line.view()); }), ErrorCode::OutOfStringSpace);
    EXPECT_EQ(codeWhenMemoryIsExhausted([&] { target.assign(line.view()); }), ErrorCode::OutOfStringSpace);
    EXPECT_EQ(codeWhenMemoryIsExhausted([&] { TextValue copy = line; }), ErrorCode::OutOfStringSpace);
    EXPECT_EQ(codeWhenMemoryIsExhausted([&] { target.append(line.view()); }), ErrorCode::OutOfStringSpace);
    EXPECT_EQ(codeWhenMemoryIsExhausted([&] { target.reserve(200); }), ErrorCode::OutOfStringSpace);
    EXPECT_EQ(codeWhenMemoryIsExhausted([&] { target.assignWritten(200, [](char*) { return std::size_t{0}; }); }),
              ErrorCode::OutOfStringSpace);
    EXPECT_TRUE(target.empty()) << "a failed growth leaves the text as it was";
}

TEST(TextValueStorage, OutOfStringSpaceIsReportedAtTheStatementThatMadeTheText) {
    const TextValue line(std::string(100, 'x'));
    TextValue target;
    const auto statement = std::source_location::current();
    const RunError error = testing::raisedError([&] {
        // assign takes no source_location, so the reported line has to come from the reportedAt
        // scope around it.
        reportedAt(statement, [&] {
            const ExhaustedMemory exhausted;
            target.assign(line.view());
        });
    });
    EXPECT_EQ(error.code, ErrorCode::OutOfStringSpace);
    EXPECT_EQ(error.where.line(), statement.line());
}

}  // namespace
}  // namespace renumber
