#include "renumber/command_line.h"

#include <cstdio>

namespace renumber {

namespace {

constexpr std::size_t longestShownArgument = 60;

constexpr std::string_view usage =
    "Usage: renumber\n"
    "       renumber --help | --version\n"
    "\n"
    "Renumbers the statement lines of a GPSS model written for the ZELTRAN dialect.\n"
    "It copies the old model file to a new one: every statement line gets the next\n"
    "number of a counter, comment lines and FUNCTION data lines are copied without\n"
    "one, and empty lines are left out. At the end it lists reminders about what\n"
    "needs attention in the target simulator, and waits for Enter.\n"
    "\n"
    "Start it in the directory that holds the model. It asks four questions: the old\n"
    "model file, the new model file, the starting line number and the increment.\n"
    "\n"
    "A script gives the four answers on standard input, one per line (ended by LF,\n"
    "CR LF or CR), and then an empty line for the final Enter; the dialogue goes to\n"
    "standard output:\n"
    "\n"
    "  printf 'OLD.GPS\\nNEW.GPS\\n10\\n10\\n\\n' | renumber > transcript.txt\n"
    "\n"
    "Exit status: 0 the model was renumbered, 1 the run stopped with an error report,\n"
    "2 a wrong argument, 130 Ctrl+C during an answer, 128+n the process received\n"
    "signal n.\n"
    "\n"
    "See 'man renumber' for the answers, the editing keys, the model file rules and\n"
    "the reminders.\n";

// An argument as the refusal shows it: bytes outside 32 to 126 as \xNN, so no control byte
// reaches the terminal, and cut when it is long.
std::string shown(std::string_view argument) {
    std::string text;
    for (std::size_t i = 0; i < argument.size() && i < longestShownArgument; ++i) {
        const auto byte = static_cast<unsigned char>(argument[i]);
        if (byte >= 32 && byte < 127 && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    if (argument.size() > longestShownArgument) text += "...";
    return text;
}

}  // namespace

CommandLine readCommandLine(std::span<const char* const> arguments) {
    CommandLine commandLine;
    for (const char* argument : arguments) {
        const std::string_view text(argument);
        if (text == "--help" || text == "-h") {
            commandLine.request = CommandLineRequest::Help;
        } else if (text == "--version") {
            if (commandLine.request != CommandLineRequest::Help) commandLine.request = CommandLineRequest::Version;
        } else {
            return {CommandLineRequest::Refused, "renumber: unknown argument '" + shown(text) +
                                                     "'\nTry 'renumber --help' for more information.\n"};
        }
    }
    return commandLine;
}

std::string_view usageText() {
    return usage;
}

std::string versionText() {
    return std::string("renumber ") + RENUMBER_VERSION + "\n";
}

}  // namespace renumber
