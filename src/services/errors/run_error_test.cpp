/*
 * Checks which statement a RunError names after passing through one or two reportedAt calls, and
 * that results and other exceptions come through unchanged.
 */
#include "services/errors/run_error.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/raised_code.h"

namespace renumber {
namespace {

// An operation the program calls, as the services write them: `where` is its caller's statement.
int operation(bool fail, std::source_location where = std::source_location::current()) {
    return reportedAt(where, [&] {
        // Raised without a location, so the one the tests see can only come from reportedAt.
        if (fail) raiseRunError(ErrorCode::DiskFull);
        return 7;
    });
}

// One that calls another on its way.
void outerOperation(std::source_location where = std::source_location::current()) {
    // The inner call first records this line as its caller; the outer reportedAt then overwrites
    // it with `where`.
    reportedAt(where, [] { operation(true); });
}

TEST(ReportedAt, ARaiseInsideNamesTheStatementThatCalledTheOperation) {
    // Keep the call on the line directly below this one: the expected line is here.line() + 1.
    const auto here = std::source_location::current();
    const RunError error = testing::raisedError([] { operation(true); });
    EXPECT_EQ(error.code, ErrorCode::DiskFull);
    EXPECT_EQ(error.where.line(), here.line() + 1);
    EXPECT_STREQ(error.where.file_name(), here.file_name());
}

TEST(ReportedAt, TheOutermostOperationNamesTheStatement) {
    const auto here = std::source_location::current();
    const RunError error = testing::raisedError([] { outerOperation(); });
    EXPECT_EQ(error.where.line(), here.line() + 1);
}

TEST(ReportedAt, GivesBackTheResultAndLetsOtherExceptionsPass) {
    EXPECT_EQ(operation(false), 7);
    EXPECT_THROW(reportedAt(std::source_location::current(), [] { throw std::runtime_error("other"); }),
                 std::runtime_error);
    // RunBreak is not a RunError, so the handler in reportedAt does not touch it.
    EXPECT_THROW(reportedAt(std::source_location::current(), [] { breakRun(); }), RunBreak);
}

TEST(RaiseRunError, WithoutAStatementTheErrorNamesNone) {
    const RunError error = testing::raisedError([] { raiseRunError(ErrorCode::Overflow); });
    EXPECT_EQ(error.code, ErrorCode::Overflow);
    EXPECT_EQ(error.where.line(), 0u);
}

}  // namespace
}  // namespace renumber
