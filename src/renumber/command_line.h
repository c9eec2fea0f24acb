#pragma once
// The program's arguments. With none it runs the dialogue; --help and --version answer and
// end; options and two file operands make a batch run; anything else is refused before a file
// or the terminal is touched.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "renumber/batch_options.h"

namespace renumber {

enum class CommandLineRequest { Dialogue, Batch, Check, Help, Version, Refused };

struct CommandLine {
    CommandLineRequest request = CommandLineRequest::Dialogue;
    std::string refusal;  // for Refused: the lines for standard error
    BatchOptions batch;   // for Batch and Check
};

/// Reads the arguments after the program name: -s/--start NUMBER, -i/--increment NUMBER,
/// -q/--quiet, -w/--no-warnings, --check, --help/-h, --version (a long one also by a beginning
/// only it has, as --st=5), "--" to end the options, and the operands OLD and NEW, or with
/// --check one OLD or more (anywhere before "--" or after it; "-" alone is an operand).
/// --help answers at once; --version answers unless a later argument is refused or asks for
/// help. A NUMBER is read by the number rules of the answers; an empty one, an option given
/// twice, an unknown option and a number of operands other than two (one or more with
/// --check) are refused.
CommandLine readCommandLine(std::span<const char* const> arguments);

/// Which of `longNames` a long option's `name` (without its "--") stands for: the one it is
/// whole, or else every one it begins; more than one is ambiguous, none is unknown.
struct LongOptionMatch {
    std::vector<std::size_t> candidates;  // indexes into longNames
    bool ambiguous = false;
};
LongOptionMatch matchLongOption(std::span<const std::string_view> longNames, std::string_view name);

/// An argument as a message shows it: bytes outside 32 to 126, and the backslash, as \xNN, so
/// no control byte reaches the terminal; cut after `longest` bytes, with "..." after it.
std::string shownArgument(std::string_view argument, std::size_t longest = std::string_view::npos);

/// A file operand as messages and report lines name it: as it was given, bytes from 128 on and
/// tabs included, so editors find the file; only the other control bytes, which would move a
/// terminal or break the line, as \xNN.
std::string nameAsGiven(std::string_view name);

/// The text of --help: what the program does, its two forms, scripts, exit statuses.
std::string_view usageText();
/// The text of --version.
std::string versionText();

}  // namespace renumber
