// The arguments: none runs the dialogue, --help and --version answer, options and two
// operands make a batch run, anything else is refused with a line that shows it safely.

#include "renumber/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace renumber {
namespace {

// The pointers point into the caller's strings, and the list of them ends with this call. The
// tests pass rows of a table that outlives the result, so the text is still there when the checks
// run. As in readCommandLine, the program name is not among the arguments.
CommandLine read(const std::vector<std::string>& arguments) {
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    return readCommandLine(pointers);
}

TEST(CommandLine, HelpVersionAndTheDialogue) {
    struct Case {
        std::vector<std::string> arguments;
        CommandLineRequest request;
    };
    // The order of the rows' arguments is the point. "--version" only sets a flag, so a later
    // "--help" still wins, while "--help" ends the reading and hides the "-x" after it. In the
    // last row both words after "--" are operands, which makes the two that a batch run needs.
    const Case cases[] = {
        {{}, CommandLineRequest::Dialogue},
        {{"--help"}, CommandLineRequest::Help},
        {{"-h"}, CommandLineRequest::Help},
        {{"--version"}, CommandLineRequest::Version},
        {{"--version", "--help"}, CommandLineRequest::Help},
        {{"-h", "--version"}, CommandLineRequest::Help},
        {{"--help", "extra"}, CommandLineRequest::Help},
        {{"--help", "-x"}, CommandLineRequest::Help},
        {{"-qh"}, CommandLineRequest::Help},
        {{"--version", "extra"}, CommandLineRequest::Version},
        {{"OLD", "NEW", "--version"}, CommandLineRequest::Version},
        // After "--" nothing is an option.
        {{"--", "--help", "--version"}, CommandLineRequest::Batch},
    };
    for (const Case& c : cases) {
        // Adds the row's arguments to a failure message; without it the rows could not be told
        // apart.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine commandLine = read(c.arguments);
        EXPECT_EQ(commandLine.request, c.request);
        // An accepted command line must leave no refusal text behind.
        EXPECT_EQ(commandLine.refusal, "");
    }
}

TEST(CommandLine, TheBatchFormTakesItsOptionsInEveryForm) {
    struct Case {
        std::vector<std::string> arguments;
        float start;
        float increment;
        bool quiet;
        std::string oldSpec;
        std::string newSpec;
    };
    const Case cases[] = {
        {{"OLD.GPS", "NEW.GPS"}, 10, 10, false, "OLD.GPS", "NEW.GPS"},
        {{"-s", "100", "-i", "5", "A", "B"}, 100, 5, false, "A", "B"},
        {{"-s100", "-i5", "A", "B"}, 100, 5, false, "A", "B"},
        {{"--start=100", "--increment=5", "A", "B"}, 100, 5, false, "A", "B"},
        {{"--start", "100", "--increment", "5", "A", "B"}, 100, 5, false, "A", "B"},
        {{"A", "-q", "B", "-i", "2"}, 10, 2, true, "A", "B"},
        {{"--quiet", "A", "B"}, 10, 10, true, "A", "B"},
        {{"-qs", "7", "A", "B"}, 7, 10, true, "A", "B"},
        {{"-qi7", "A", "B"}, 10, 7, true, "A", "B"},
        // A value is the next argument whatever it looks like, as getopt takes it.
        {{"-s", "-5", "-i", "-0", "A", "B"}, -5, 0, false, "A", "B"},
        {{"-", "-"}, 10, 10, false, "-", "-"},
        {{"--", "-x", "--quiet"}, 10, 10, false, "-x", "--quiet"},
        {{"-q", "--", "-", "-s"}, 10, 10, true, "-", "-s"},
        // The number rules of the answers.
        {{"-s", "&H1F", "-i", "1E1", "A", "B"}, 31, 10, false, "A", "B"},
        {{"-s", "- 2.5", "-i", "&HFFFF", "A", "B"}, -2.5f, -1, false, "A", "B"},
        {{"-s", " 1 000 ", "-i", ".5", "A", "B"}, 1000, 0.5f, false, "A", "B"},
        {{"--start=12%", "--increment=40000&", "A", "B"}, 12, 40000, false, "A", "B"},
        {{"-s", "16777217", "-i", "0", "A", "B"}, 16777216, 0, false, "A", "B"},
        {{"-s", "5E", "-i", "-", "A", "B"}, 5, 0, false, "A", "B"},
        {{"-s", "0.1", "A", "B"}, 0.1f, 10, false, "A", "B"},
        // A long option by any beginning only it has, as getopt_long takes it.
        {{"--st=5", "--incr", "2", "A", "B"}, 5, 2, false, "A", "B"},
        {{"--s", "7", "--i=3", "--q", "A", "B"}, 7, 3, true, "A", "B"},
        {{"--quie", "--increment", "4", "A", "B"}, 10, 4, true, "A", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine commandLine = read(c.arguments);
        ASSERT_EQ(commandLine.request, CommandLineRequest::Batch) << commandLine.refusal;
        EXPECT_EQ(commandLine.batch.start, c.start);
        EXPECT_EQ(commandLine.batch.increment, c.increment);
        EXPECT_EQ(commandLine.batch.quiet, c.quiet);
        EXPECT_EQ(commandLine.batch.oldSpec, c.oldSpec);
        EXPECT_EQ(commandLine.batch.newSpec, c.newSpec);
    }
}

TEST(CommandLine, EachRefusalIsNamedAndShownSafely) {
    const std::string tryHelp = "Try 'renumber --help' for more information.\n";
    const std::string usageHint = "Usage: renumber [-s NUMBER] [-i NUMBER] [-q] [-w] OLD NEW\n" + tryHelp;
    const std::string checkHint = "Usage: renumber --check [-s NUMBER] [-i NUMBER] [-q] [-w] OLD...\n" + tryHelp;
    struct Case {
        std::vector<std::string> arguments;
        std::string refusal;
    };
    const Case cases[] = {
        {{"-x"}, "renumber: unknown option '-x'\n" + tryHelp},
        {{"-qx", "A", "B"}, "renumber: unknown option '-x'\n" + tryHelp},
        {{"--HELP"}, "renumber: unknown option '--HELP'\n" + tryHelp},
        {{"--start1", "A", "B"}, "renumber: unknown option '--start1'\n" + tryHelp},
        {{"--=1", "A", "B"}, "renumber: unknown option '--=1'\n" + tryHelp},
        {{"--stx=1", "A", "B"}, "renumber: unknown option '--stx=1'\n" + tryHelp},
        // A shortened option is named whole.
        {{"--he=all"}, "renumber: option '--help' takes no value\n"},
        {{"--q=1", "A", "B"}, "renumber: option '--quiet' takes no value\n"},
        {{"A", "B", "--inc"}, "renumber: option '--increment' needs a NUMBER\n"},
        {{"-s", "1", "--st=2", "A", "B"}, "renumber: option '--start' given twice\n"},
        {{"--sta", "x", "A", "B"}, "renumber: option '--start': invalid NUMBER 'x'\n"},
        {{"A", "B", "--bad\x1b[2J"}, "renumber: unknown option '--bad\\x1B[2J'\n" + tryHelp},
        {{"--help=all"}, "renumber: option '--help' takes no value\n"},
        {{"--quiet=yes", "A", "B"}, "renumber: option '--quiet' takes no value\n"},
        {{"A", "B", "-s"}, "renumber: option '-s' needs a NUMBER\n"},
        {{"A", "B", "--increment"}, "renumber: option '--increment' needs a NUMBER\n"},
        {{"-s", "1", "--start=2", "A", "B"}, "renumber: option '--start' given twice\n"},
        {{"-i1", "-i1", "A", "B"}, "renumber: option '-i' given twice\n"},
        {{"-qq", "A", "B"}, "renumber: option '-q' given twice\n"},
        {{"--quiet", "-q", "A", "B"}, "renumber: option '-q' given twice\n"},
        {{"-s", "", "A", "B"}, "renumber: option '-s': invalid NUMBER '' (empty)\n"},
        {{"--start=", "A", "B"}, "renumber: option '--start': invalid NUMBER '' (empty)\n"},
        {{"-i", "   ", "A", "B"}, "renumber: option '-i': invalid NUMBER '   ' (empty)\n"},
        {{"-s", "1,000", "A", "B"}, "renumber: option '-s': invalid NUMBER '1,000'\n"},
        {{"-s12x", "A", "B"}, "renumber: option '-s': invalid NUMBER '12x'\n"},
        {{"--increment=1.2.3", "A", "B"}, "renumber: option '--increment': invalid NUMBER '1.2.3'\n"},
        {{"-s", "1E39", "A", "B"}, "renumber: option '-s': invalid NUMBER '1E39' (Overflow)\n"},
        {{"-s", "40000%", "A", "B"}, "renumber: option '-s': invalid NUMBER '40000%' (Type mismatch)\n"},
        {{"-i", "1.5%", "A", "B"}, "renumber: option '-i': invalid NUMBER '1.5%' (Type mismatch)\n"},
        {{"-s", "\t10\r\n\xff", "A", "B"}, "renumber: option '-s': invalid NUMBER '\\x0910\\x0D\\x0A\\xFF'\n"},
        {{"-s", "x" + std::string(70, '1'), "A", "B"},
         "renumber: option '-s': invalid NUMBER 'x" + std::string(59, '1') + "...'\n"},
        {{"--"}, "renumber: missing OLD and NEW model files\n" + usageHint},
        {{"-q"}, "renumber: missing OLD and NEW model files\n" + usageHint},
        {{"OLD.GPS"}, "renumber: missing NEW model file after 'OLD.GPS'\n" + usageHint},
        {{""}, "renumber: missing NEW model file after ''\n" + usageHint},
        {{"A", "B", "C"}, "renumber: extra operand 'C'\n" + usageHint},
        {{"-s", "5", "A", "B", "--", "-"}, "renumber: extra operand '-'\n" + usageHint},
        // An operand is named as given, but for control bytes other than a tab.
        {{"\x7f\\"}, "renumber: missing NEW model file after '\\x7F\\'\n" + usageHint},
        {{"модель.gps\t[1]"}, "renumber: missing NEW model file after 'модель.gps\t[1]'\n" + usageHint},
        {{"A", "B", "C\nD"}, "renumber: extra operand 'C\\x0AD'\n" + usageHint},
        {{"--check"}, "renumber: missing OLD model file to check\n" + checkHint},
        {{"--check", "-q", "--"}, "renumber: missing OLD model file to check\n" + checkHint},
        {{"--check", "--check", "A"}, "renumber: option '--check' given twice\n"},
        {{"-ww", "A", "B"}, "renumber: option '-w' given twice\n"},
        {{"--no-warnings=1", "A", "B"}, "renumber: option '--no-warnings' takes no value\n"},
        // The first refusal is the one given.
        {{"-x", "-y"}, "renumber: unknown option '-x'\n" + tryHelp},
        {{"--version", "-x"}, "renumber: unknown option '-x'\n" + tryHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine commandLine = read(c.arguments);
        EXPECT_EQ(commandLine.request, CommandLineRequest::Refused);
        EXPECT_EQ(commandLine.refusal, c.refusal);
    }
}

TEST(CommandLine, WarningsMayBeLeftOutInEitherForm) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"-w", "A", "B"}, {"--no-warnings", "A", "B"}, {"A", "--no-w", "B"}, {"-qw", "A", "B"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const CommandLine commandLine = read(arguments);
        ASSERT_EQ(commandLine.request, CommandLineRequest::Batch) << commandLine.refusal;
        EXPECT_TRUE(commandLine.batch.noWarnings);
    }
    EXPECT_FALSE(read({"A", "B"}).batch.noWarnings);
}

TEST(CommandLine, CheckTakesOneModelOrMoreAndTheOptionsOfTheBatchForm) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> checked;
        float start;
        bool quiet;
        bool noWarnings;
    };
    const Case cases[] = {
        {{"--check", "A.GPS"}, {"A.GPS"}, 10, false, false},
        {{"A.GPS", "B.GPS", "C.GPS", "--check"}, {"A.GPS", "B.GPS", "C.GPS"}, 10, false, false},
        {{"--ch", "-s", "5", "-q", "-"}, {"-"}, 5, true, false},
        {{"--check", "-w", "--", "-x"}, {"-x"}, 10, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine commandLine = read(c.arguments);
        ASSERT_EQ(commandLine.request, CommandLineRequest::Check) << commandLine.refusal;
        EXPECT_EQ(commandLine.batch.checked, c.checked);
        EXPECT_EQ(commandLine.batch.start, c.start);
        EXPECT_EQ(commandLine.batch.quiet, c.quiet);
        EXPECT_EQ(commandLine.batch.noWarnings, c.noWarnings);
    }
}

TEST(CommandLine, ALongOptionIsTheOneItIsWholeOrTheOnlyOneItBegins) {
    // A table of names that share beginnings, as the program's own may come to.
    const std::string_view names[] = {"start", "stop", "stopwatch", "quiet"};
    struct Case {
        std::string_view name;
        std::vector<std::size_t> candidates;
        bool ambiguous;
    };
    const Case cases[] = {
        {"start", {0}, false},
        {"sta", {0}, false},
        {"q", {3}, false},
        // Given whole, a name that begins a longer one is that option.
        {"stop", {1}, false},
        {"stopw", {2}, false},
        {"st", {0, 1, 2}, true},
        {"s", {0, 1, 2}, true},
        {"", {}, false},
        {"x", {}, false},
        {"starts", {}, false},
        {"START", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LongOptionMatch match = matchLongOption(names, c.name);
        EXPECT_EQ(match.candidates, c.candidates);
        EXPECT_EQ(match.ambiguous, c.ambiguous);
    }
}

TEST(CommandLine, UsageFitsTheScreenAndSaysWhereToReadMore) {
    const std::string_view usage = usageText();
    std::size_t start = 0;
    while (start < usage.size()) {
        const std::size_t end = usage.find('\n', start);
        // Must end the test, not just note a failure: npos + 1 wraps to 0, so the loop would start
        // over at the first line and never finish.
        ASSERT_NE(end, std::string_view::npos) << "the last line has no line end";
        // The length leaves out the line end, so a line may have 80 characters before it.
        EXPECT_LE(end - start, 80U) << usage.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_NE(usage.find("man renumber"), std::string_view::npos);
    // The pattern must match the whole text, so the final line end is required and a version of
    // three numbers, such as 1.2.3, would fail.
    EXPECT_TRUE(std::regex_match(versionText(), std::regex("renumber [0-9]+\\.[0-9]+\n"))) << versionText();
}

}  // namespace
}  // namespace renumber
