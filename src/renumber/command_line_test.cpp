// The arguments: none runs the dialogue, --help and --version answer, anything else is
// refused with a line that shows the argument safely.

#include "renumber/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace renumber {
namespace {

CommandLine read(const std::vector<std::string>& arguments) {
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    return readCommandLine(pointers);
}

TEST(CommandLine, KnownArguments) {
    struct Case {
        std::vector<std::string> arguments;
        CommandLineRequest request;
    };
    const Case cases[] = {
        {{}, CommandLineRequest::Run},
        {{"--help"}, CommandLineRequest::Help},
        {{"-h"}, CommandLineRequest::Help},
        {{"--version"}, CommandLineRequest::Version},
        {{"--version", "--help"}, CommandLineRequest::Help},
        {{"-h", "--version"}, CommandLineRequest::Help},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine commandLine = read(c.arguments);
        EXPECT_EQ(commandLine.request, c.request);
        EXPECT_EQ(commandLine.refusal, "");
    }
}

TEST(CommandLine, AnyOtherArgumentIsRefusedAndShownSafely) {
    struct Case {
        std::vector<std::string> arguments;
        std::string shown;
    };
    const Case cases[] = {
        {{"OLD.GPS"}, "OLD.GPS"},
        {{"-x"}, "-x"},
        {{"--HELP"}, "--HELP"},
        {{"--help=all"}, "--help=all"},
        {{"--"}, "--"},
        {{""}, ""},
        {{"--help", "extra"}, "extra"},
        {{"bad", "--help"}, "bad"},
        {{"\x1b[2J\r\n\x7f\xff\\"}, "\\x1B[2J\\x0D\\x0A\\x7F\\xFF\\x5C"},
        {{std::string(61, 'a')}, std::string(60, 'a') + "..."},
        {{std::string(60, 'a')}, std::string(60, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine commandLine = read(c.arguments);
        EXPECT_EQ(commandLine.request, CommandLineRequest::Refused);
        EXPECT_EQ(commandLine.refusal, "renumber: unknown argument '" + c.shown +
                                           "'\nTry 'renumber --help' for more information.\n");
    }
}

TEST(CommandLine, UsageFitsTheScreenAndSaysWhereToReadMore) {
    const std::string_view usage = usageText();
    std::size_t start = 0;
    while (start < usage.size()) {
        const std::size_t end = usage.find('\n', start);
        ASSERT_NE(end, std::string_view::npos) << "the last line has no line end";
        EXPECT_LE(end - start, 80U) << usage.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_NE(usage.find("man renumber"), std::string_view::npos);
    EXPECT_TRUE(std::regex_match(versionText(), std::regex("renumber [0-9]+\\.[0-9]+\n"))) << versionText();
}

}  // namespace
}  // namespace renumber
