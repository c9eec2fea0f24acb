#include "renumber/command_line.h"

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "services/text/answer_rules.h"

namespace renumber {

namespace {

// Counts bytes of the argument, not of the message: an escaped byte takes four characters, so 60
// bytes can show as 240.
constexpr std::size_t longestShownArgument = 60;

std::string shown(std::string_view argument) {
    return shownArgument(argument, longestShownArgument);
}

constexpr std::string_view usage =
    "Usage: renumber\n"
    "       renumber [-s NUMBER] [-i NUMBER] [-q] [-w] OLD NEW\n"
    "       renumber --check [-s NUMBER] [-i NUMBER] [-q] [-w] OLD...\n"
    "       renumber --help | --version\n"
    "\n"
    "Renumbers the statement lines of a GPSS model written for the ZELTRAN dialect.\n"
    "It copies the old model file to a new one: every statement line gets the next\n"
    "number of a counter, comment lines and FUNCTION data lines are copied without\n"
    "one, and empty lines are left out. At the end it lists reminders about what\n"
    "needs attention in the target simulator.\n"
    "\n"
    "Without operands it asks four questions: the old model file, the new model\n"
    "file, the starting line number and the increment, and waits for Enter at the\n"
    "end. A script gives the four answers on standard input, one per line, and then\n"
    "an empty line; the dialogue goes to standard output:\n"
    "\n"
    "  printf 'OLD.GPS\\nNEW.GPS\\n10\\n10\\n\\n' | renumber > transcript.txt\n"
    "\n"
    "With OLD and NEW it asks nothing and writes one line for each statement line\n"
    "that meets a reminder, NEW:LINE: note: MESSAGE, as compilers do, then the\n"
    "reminder that is always given; to standard error when NEW is -. OLD and NEW\n"
    "are paths as the shell gives them. Where the dialect's rules have surely\n"
    "broken the model, it warns at the old line: OLD:LINE: warning: MESSAGE.\n"
    "\n"
    "With --check it reads each OLD and writes no new model: the warnings, and the\n"
    "reminders as notes at the old model's lines, OLD:LINE: note: MESSAGE.\n"
    "\n"
    "  -s, --start=NUMBER      the first line number (10)\n"
    "  -i, --increment=NUMBER  added for each statement line (10)\n"
    "  -q, --quiet             no reminder lines\n"
    "  -w, --no-warnings       no warnings\n"
    "      --check             read each OLD, no new model; status 3 on warnings\n"
    "  -h, --help              this help\n"
    "      --version           the name and version\n"
    "  OLD, NEW                model files; - is standard input or standard output\n"
    "\n"
    "A long option may be shortened to a beginning no other has (--st=5, --incr 2).\n"
    "\n"
    "  mkdir -p new; for f in *.GPS; do renumber \"$f\" \"new/$f\"; done\n"
    "\n"
    "Exit status: 0 the model was renumbered, 1 the run stopped with an error report,\n"
    "2 a wrong argument, 130 Ctrl+C, 128+n the process received signal n. With\n"
    "--check: 0 no warning, 3 warnings, 1 a model could not be read.\n"
    "\n"
    "See 'man renumber' for the answers, the editing keys, the model file rules and\n"
    "the reminders.\n";

constexpr std::string_view helpHint = "Try 'renumber --help' for more information.\n";
const std::string usageHint = "Usage: renumber [-s NUMBER] [-i NUMBER] [-q] [-w] OLD NEW\n" + std::string(helpHint);
const std::string checkUsageHint =
    "Usage: renumber --check [-s NUMBER] [-i NUMBER] [-q] [-w] OLD...\n" + std::string(helpHint);

enum class Option { Start, Increment, Quiet, NoWarnings, Check, Help, Version };

struct OptionName {
    Option option;
    char shortName;  // 0 for none
    std::string_view longName;
    bool takesNumber;
};

constexpr std::array<OptionName, 7> optionNames{{
    {Option::Start, 's', "start", true},
    {Option::Increment, 'i', "increment", true},
    {Option::Quiet, 'q', "quiet", false},
    {Option::NoWarnings, 'w', "no-warnings", false},
    {Option::Check, 0, "check", false},
    {Option::Help, 'h', "help", false},
    {Option::Version, 0, "version", false},
}};

const OptionName* findShort(char name) {
    for (const OptionName& entry : optionNames) {
        // The test for 0 keeps a zero character from matching the version row, which has no
        // letter.
        if (entry.shortName != 0 && entry.shortName == name) return &entry;
    }
    return nullptr;
}

}  // namespace

LongOptionMatch matchLongOption(std::span<const std::string_view> longNames, std::string_view name) {
    // As getopt_long takes them: a name given whole is that option even where it begins a
    // longer one; otherwise a beginning that only one name has stands for it.
    LongOptionMatch match;
    if (name.empty()) return match;
    for (std::size_t index = 0; index < longNames.size(); ++index) {
        if (longNames[index] == name) return LongOptionMatch{{index}, false};
        if (longNames[index].starts_with(name)) match.candidates.push_back(index);
    }
    match.ambiguous = match.candidates.size() > 1;
    return match;
}

namespace {

constexpr std::array<std::string_view, optionNames.size()> longOptionNames() {
    std::array<std::string_view, optionNames.size()> names{};
    for (std::size_t i = 0; i < optionNames.size(); ++i) names[i] = optionNames[i].longName;
    return names;
}
constexpr std::array<std::string_view, optionNames.size()> longNames = longOptionNames();

// What a NUMBER refusal adds after the value: the dialogue's message where it has one.
std::string_view refusalReason(AnswerRefusal refusal) {
    switch (refusal) {
    case AnswerRefusal::Overflow: return " (Overflow)";
    case AnswerRefusal::TypeMismatch: return " (Type mismatch)";
    default: return "";
    }
}

// True for empty text too. Only the space counts as blank; a tab does not.
bool blankOnly(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Reads the arguments in order; the first refusal ends the reading.
class Reader {
public:
    explicit Reader(std::span<const char* const> arguments) : arguments_(arguments) {}

    CommandLine read() {
        // Sets a bare "renumber" apart from "renumber -q", which also has no operands but is
        // refused in withOperands().
        if (arguments_.empty()) return {};
        // next_ moves on before the argument is read, so take() finds an option's value there. For
        // "-s 5 A", "-s" is read with next_ at 1, take() uses "5" and leaves 2, and "A" follows.
        for (next_ = 0; next_ < arguments_.size() && !done();) readArgument(arguments_[next_++]);
        if (done()) return std::move(result_);
        // Judged before the operands, so "--version extra" still answers, but after the walk, so a
        // later "-x" is refused first.
        if (version_) return {CommandLineRequest::Version, {}, {}};
        return withOperands();
    }

private:
    bool done() const { return result_.request != CommandLineRequest::Dialogue; }

    void refuse(std::string lines) {
        result_.request = CommandLineRequest::Refused;
        result_.refusal = "renumber: " + std::move(lines);
    }

    void readArgument(std::string_view argument) {
        // The order matters: after "--" even a second "--" is an operand, and "-" must be caught
        // before the tests for a leading dash. An empty argument is an operand too.
        if (endOfOptions_ || argument == standardStreamOperand || !argument.starts_with('-')) {
            operands_.push_back(argument);
        } else if (argument == "--") {
            endOfOptions_ = true;
        } else if (argument.starts_with("--")) {
            readLongOption(argument);
        } else {
            readShortOptions(argument);
        }
    }

    void readLongOption(std::string_view argument) {
        const std::size_t equals = argument.find('=');
        const std::string_view given = argument.substr(0, equals);
        const LongOptionMatch match = matchLongOption(longNames, given.substr(2));
        if (match.ambiguous) return refuseAmbiguous(given, match);
        if (match.candidates.empty()) return refuseUnknown(argument);
        const OptionName& entry = optionNames[match.candidates.front()];
        // Messages name the option whole, however little of it was given.
        const std::string name = "--" + std::string(entry.longName);
        if (equals == std::string_view::npos) return take(entry, name, std::nullopt);
        if (!entry.takesNumber) return refuse("option '" + name + "' takes no value\n");
        take(entry, name, argument.substr(equals + 1));
    }

    void refuseAmbiguous(std::string_view given, const LongOptionMatch& match) {
        std::string names;
        for (const std::size_t index : match.candidates) {
            names += (names.empty() ? "'--" : ", '--") + std::string(longNames[index]) + "'";
        }
        refuse("option '" + shown(given) + "' is ambiguous; it may be " + names + "\n" + std::string(helpHint));
    }

    // "-qs10" is -q and -s 10: the letters up to one that takes a number, which takes the rest.
    void readShortOptions(std::string_view argument) {
        for (std::size_t at = 1; at < argument.size() && !done(); ++at) {
            const OptionName* entry = findShort(argument[at]);
            const std::string name = "-" + std::string(1, argument[at]);
            if (entry == nullptr) return refuseUnknown(name);
            if (entry->takesNumber && at + 1 < argument.size()) return take(*entry, name, argument.substr(at + 1));
            take(*entry, name, std::nullopt);
        }
    }

    void refuseUnknown(std::string_view option) {
        refuse("unknown option '" + shown(option) + "'\n" + std::string(helpHint));
    }

    void take(const OptionName& entry, std::string_view name, std::optional<std::string_view> value) {
        if (entry.option == Option::Help) {
            result_ = {CommandLineRequest::Help, {}, {}};
            return;
        }
        if (entry.option == Option::Version) {
            version_ = true;
            return;
        }
        if (entry.takesNumber && !value) {
            if (next_ == arguments_.size()) return refuse("option '" + shown(name) + "' needs a NUMBER\n");
            value = arguments_[next_++];
        }
        const auto index = static_cast<std::size_t>(entry.option);
        if (given_[index]) return refuse("option '" + shown(name) + "' given twice\n");
        given_[index] = true;
        if (entry.option == Option::Quiet || entry.option == Option::NoWarnings || entry.option == Option::Check) {
            (entry.option == Option::Quiet ? result_.batch.quiet
             : entry.option == Option::NoWarnings ? result_.batch.noWarnings
                                                  : check_) = true;
            return;
        }
        const std::optional<Number> number = numberOf(name, *value);
        if (number) (entry.option == Option::Start ? result_.batch.start : result_.batch.increment) = *number;
    }

    std::optional<Number> numberOf(std::string_view name, std::string_view value) {
        // An empty answer is 0 in the dialogue; on a command line it is a script's slip.
        const NumberAnswer answer = applyNumberRules(value);
        const bool empty = blankOnly(value);
        if (empty || answer.refusal != AnswerRefusal::None) {
            const std::string_view reason = empty ? " (empty)" : refusalReason(answer.refusal);
            refuse("option '" + shown(name) + "': invalid NUMBER '" + shown(value) + "'" + std::string(reason) +
                   "\n");
            return std::nullopt;
        }
        return answer.value;
    }

    CommandLine withOperands() {
        if (check_) return checkedModels();
        if (operands_.size() == 2) {
            result_.request = CommandLineRequest::Batch;
            result_.batch.oldSpec = operands_[0];
            result_.batch.newSpec = operands_[1];
            return std::move(result_);
        }
        if (operands_.empty()) {
            refuse("missing OLD and NEW model files\n" + usageHint);
        } else if (operands_.size() == 1) {
            refuse("missing NEW model file after '" + nameAsGiven(operands_[0]) + "'\n" + usageHint);
        } else {
            refuse("extra operand '" + nameAsGiven(operands_[2]) + "'\n" + usageHint);
        }
        return std::move(result_);
    }

    CommandLine checkedModels() {
        if (operands_.empty()) {
            refuse("missing OLD model file to check\n" + checkUsageHint);
            return std::move(result_);
        }
        result_.request = CommandLineRequest::Check;
        result_.batch.checked.assign(operands_.begin(), operands_.end());
        return std::move(result_);
    }

    std::span<const char* const> arguments_;
    std::size_t next_ = 0;
    CommandLine result_;
    std::vector<std::string_view> operands_;
    std::array<bool, optionNames.size()> given_{};
    bool endOfOptions_ = false;
    bool version_ = false;
    bool check_ = false;
};

}  // namespace

std::string shownArgument(std::string_view argument, std::size_t longest) {
    std::string text;
    for (std::size_t i = 0; i < argument.size() && i < longest; ++i) {
        // Without the unsigned type, a byte such as 0xFF could be negative and print as more than
        // two hex digits.
        const auto byte = static_cast<unsigned char>(argument[i]);
        // The backslash is escaped as well, so a typed "\x41" cannot pass for an escape made here.
        if (byte >= 32 && byte < 127 && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            // Four characters and the terminating zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    // An argument of exactly `longest` bytes is whole and gets no dots; with a limit of 60, one of
    // 61 shows 60 and "...".
    if (argument.size() > longest) text += "...";
    return text;
}

std::string nameAsGiven(std::string_view name) {
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 32 && byte != '\t') || byte == 127) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

CommandLine readCommandLine(std::span<const char* const> arguments) {
    return Reader(arguments).read();
}

std::string_view usageText() {
    return usage;
}

std::string versionText() {
    return std::string("renumber ") + RENUMBER_VERSION + "\n";
}

}  // namespace renumber
