#pragma once
// The program's arguments. With none it runs the dialogue; --help and --version answer and
// end; anything else is refused before a file or the terminal is touched.

#include <span>
#include <string>
#include <string_view>

namespace renumber {

enum class CommandLineRequest { Run, Help, Version, Refused };

struct CommandLine {
    CommandLineRequest request = CommandLineRequest::Run;
    std::string refusal;  // for Refused: the lines for standard error
};

/// Reads the arguments after the program name. Every one must be --help, -h or --version;
/// the first that is not is named in the refusal. --help wins over --version.
CommandLine readCommandLine(std::span<const char* const> arguments);

/// The text of --help: what the program does, its questions, scripts, exit statuses.
std::string_view usageText();
/// The text of --version.
std::string versionText();

}  // namespace renumber
