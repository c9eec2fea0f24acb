/*
 * Checks the location text by its form, its independence of directories and its differences
 * between call sites, without pinning a concrete hash value.
 */
#include "services/errors/error_location.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace renumber {
namespace {

TEST(ErrorLocation, IsEightUpperCaseHexDigitsWithAColonAfterTheFourth) {
    const std::regex form("[0-9A-F]{4}:[0-9A-F]{4}");
    for (unsigned line : {1u, 9u, 10u, 123u, 65535u}) {
        EXPECT_TRUE(std::regex_match(errorLocationText("renumber_driver.cpp", line), form));
    }
}

TEST(ErrorLocation, DependsOnTheFileNameNotOnWhereTheSourceWasBuilt) {
    EXPECT_EQ(errorLocationText("/home/a/src/renumber/renumber_driver.cpp", 42),
              errorLocationText("../../src/renumber/renumber_driver.cpp", 42));
    // The backslash counts as a separator on every platform, so this holds on POSIX systems too.
    EXPECT_EQ(errorLocationText("C:\\build\\renumber_driver.cpp", 42),
              errorLocationText("renumber_driver.cpp", 42));
}

TEST(ErrorLocation, TellsCallSitesApart) {
    std::set<std::string> seen;
    for (const char* file : {"renumber_driver.cpp", "line_step.cpp", "model_files.cpp"}) {
        for (unsigned line = 1; line <= 300; ++line) {
            seen.insert(errorLocationText(file, line));
        }
    }
    // 3 files times 300 lines; the set drops duplicates, so a single collision makes the size fall
    // short.
    EXPECT_EQ(seen.size(), 900u);
}

TEST(ErrorLocation, SourceLocationUsesItsFileAndLine) {
    const auto here = std::source_location::current();
    // file_name() may carry a directory, depending on how the compiler was called; the bare name
    // still gives the same text.
    EXPECT_EQ(errorLocationText(here), errorLocationText("error_location_test.cpp", here.line()));
}

}  // namespace
}  // namespace renumber
