// The batch form's operands as the shell gives them: any name the file system takes, named in
// the messages and report lines as given; "-" and a closed standard input; a byte-order mark at
// the model's start; shortened long options; and the failures a line of the model causes,
// named by that line, with the files they leave.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/process_runner.h"

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;

const fs::path binary{RENUMBER_BINARY_PATH};
const std::string closing = ": note: Please Set the ZELTRAN Compatibility Setting.\n";

const std::string oldModel = "* Barber shop\n100 GENERATE 18,6\n TIM FUNCTION RN1,C3\n 0,0/.5,.7/1,3\n120 SEIZE BARB\n";
const std::string newModel =
    "* Barber shop\r\n10 GENERATE 18,6\r\n20  TIM FUNCTION RN1,C3\r\n0,0/.5,.7/1,3\r\n30 SEIZE BARB\r\n";

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct ScriptRun {
    std::string standardOutput;
    std::string standardError;
    int status = -1;
};

// `script` run by the shell in `dir`, `renumber` standing for the binary.
ScriptRun runScript(const fs::path& dir, const std::string& script) {
    const std::string command = "cd " + quoted(dir.string()) + " && renumber() { " + quoted(binary.string()) +
                                " \"$@\"; } && { " + script + "; } > run.out 2> run.err; echo $? > run.status";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the shell failed");
    ScriptRun run{readFileBytes(dir / "run.out"), readFileBytes(dir / "run.err"), std::stoi(readFileBytes(dir / "run.status"))};
    for (const char* name : {"run.out", "run.err", "run.status"}) fs::remove(dir / name);
    return run;
}

// ---------------------------------------------------------------------------------------------
// Names: whatever the shell hands over is opened as it is and named as it is.

TEST(BatchOperands, AnyNameTheFileSystemTakesIsOpenedAndNamedAsGiven) {
    struct Case {
        const char* what;
        std::string oldName;
        std::string newName;
        std::string directories;  // made first
    };
    const std::string longest(255, 'n');  // the most one part of a name may have here
    std::string deep;
    for (int i = 0; i < 6; ++i) deep += std::string(60, static_cast<char>('a' + i)) + "/";
    const Case cases[] = {
        {"not ASCII", "модель.gps", "новая модель.gps", ""},
        {"a plus", "a+b.gps", "a+c.gps", ""},
        {"brackets", "m[1].gps", "m[2].gps", ""},
        {"wildcards", "A*.GPS", "B?.GPS", ""},
        {"blanks and a colon", "in 12:30.gps", "out 12:30.gps", ""},
        {"a tab", "a\tb.gps", "c\td.gps", ""},
        {"a backslash and quotes", "a\\b \"c\".gps", "'d'.gps", ""},
        {"more than eight letters and two points", "ABCDEFGHIJ.old.gps", "ABCDEFGHIJ.new.gps", ""},
        {"device names are files", "KYBD:", "LPT1:", ""},
        {"more device names", "PIPE:", "COM1:", ""},
        {"SCRN: with more after it", "old", "scrn:x", ""},
        {"a leading dash", "-old", "-new", ""},
        {"the longest part", longest, longest.substr(1), ""},
        {"a path of more than 255 bytes", deep + "old.gps", deep + "new.gps", deep},
        {"an absolute path", (fs::temp_directory_path() / "..").string() + "/NOTHERE", "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        if (!c.directories.empty()) fs::create_directories(dir.path() / c.directories);
        const bool oldExists = c.oldName.find("NOTHERE") == std::string::npos;
        if (oldExists) writeFileBytes(dir.path() / c.oldName, oldModel);
        const ScriptRun run = runScript(dir.path(), "renumber -- " + quoted(c.oldName) + " " + quoted(c.newName));
        if (!oldExists) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.standardError, "renumber: " + c.oldName + ": File not found\n");
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.standardError;
        EXPECT_EQ(run.standardError, "");
        EXPECT_EQ(run.standardOutput, c.newName + ":3: note: Random FUNCTION detected. See Instructions.\n" +
                                          c.newName + closing);
        EXPECT_EQ(readFileBytes(dir.path() / c.newName), newModel);
        EXPECT_EQ(readFileBytes(dir.path() / c.oldName), oldModel);
    }
}

TEST(BatchOperands, AFailureNamesTheFileAsGiven) {
    struct Case {
        std::string oldName;
        std::string newName;
        std::string failure;
    };
    const Case cases[] = {
        {"нет.gps", "NEW.GPS", "renumber: нет.gps: File not found\n"},
        {"OLD.GPS", "нет/NEW.GPS", "renumber: нет/NEW.GPS: Path not found\n"},
        {"a\tb [1]+.gps", "NEW.GPS", "renumber: a\tb [1]+.gps: File not found\n"},
        // Control bytes other than a tab would move the terminal or break the line.
        {"a\nb\x1b[2J\x7f.gps", "NEW.GPS", "renumber: a\\x0Ab\\x1B[2J\\x7F.gps: File not found\n"},
        {"OLD.GPS", "./OLD.GPS", "renumber: ./OLD.GPS: File already open\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldName + " " + c.newName);
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "OLD.GPS", oldModel);
        const ScriptRun run = runScript(dir.path(), "renumber " + quoted(c.oldName) + " " + quoted(c.newName));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.standardError, c.failure);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_FALSE(fs::exists(dir.path() / "NEW.GPS"));
    }
}

TEST(BatchOperands, NamesPastWhatTheSystemTakesInOneCall) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", oldModel);
    // A current directory deeper than the longest name the system takes in one call: the
    // operands, relative to it, are opened as they are.
    std::string down;
    for (int i = 0; i < 24; ++i) down += "mkdir " + std::string(200, 'd') + " && cd " + std::string(200, 'd') + " && ";
    // bash, as dash does not go so deep.
    const std::string script = down + "cp ../../../../../../../../../../../../../../../../../../../../../../../../OLD.GPS . "
                                      "&& pwd | wc -c >&2 && " + quoted(binary.string()) + " OLD.GPS NEW.GPS && cat NEW.GPS";
    const ScriptRun deep = runScript(dir.path(), "bash -c " + quoted(script));
    EXPECT_EQ(deep.status, 0) << deep.standardError;
    EXPECT_GT(std::stoul(deep.standardError), 4096u);
    EXPECT_EQ(deep.standardOutput, "NEW.GPS:3: note: Random FUNCTION detected. See Instructions.\nNEW.GPS" + closing +
                                       newModel);
    // A name longer than that is refused by the system, and nothing is made.
    std::string tooLong;
    for (int i = 0; i < 24; ++i) tooLong += std::string(200, 'd') + "/";
    const ScriptRun refused = runScript(dir.path(), "renumber OLD.GPS " + quoted(tooLong + "NEW.GPS"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.standardError, "renumber: " + tooLong + "NEW.GPS: Bad file name\n");
    EXPECT_TRUE(runScript(dir.path(), "rm -rf " + std::string(200, 'd')).status == 0);
}

TEST(BatchOperands, OnlyTheConsoleDeviceNamesAloneWriteToStandardOutput) {
    struct Case {
        std::string newName;
        bool toStandardOutput;
    };
    const Case cases[] = {{"-", true},      {"CONS:", true},  {"scrn:", true}, {"Scrn:", true},
                          {"CONS:x", false}, {"./CONS:", false}, {"CONS", false}, {"KYBD:", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "OLD.GPS", oldModel);
        const ScriptRun run = runScript(dir.path(), "renumber -q OLD.GPS " + quoted(c.newName));
        EXPECT_EQ(run.status, 0) << run.standardError;
        EXPECT_EQ(run.standardOutput, c.toStandardOutput ? newModel : "");
        EXPECT_EQ(fs::exists(dir.path() / c.newName), !c.toStandardOutput && c.newName != "-");
    }
}

// ---------------------------------------------------------------------------------------------
// Standard input as the old model.

TEST(BatchOperands, AStandardInputThatCannotBeReadIsAnErrorNotAnEmptyModel) {
    struct Case {
        const char* input;
        const char* refusal;
    };
    const Case cases[] = {
        {"<&-", "renumber: -: standard input is not open for reading\n"},
        {"0> written.txt", "renumber: -: standard input is not open for reading\n"},
        {"< .", "renumber: -: Path/File access error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "NEW.GPS", "keep\r\n");
        writeFileBytes(dir.path() / "written.txt", oldModel);
        for (const char* newName : {"NEW.GPS", "FRESH.GPS", "-"}) {
            const ScriptRun run = runScript(dir.path(), std::string("renumber - ") + newName + " " + c.input);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.standardError, c.refusal);
            EXPECT_EQ(run.standardOutput, "");
        }
        EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "keep\r\n");
        EXPECT_FALSE(fs::exists(dir.path() / "FRESH.GPS"));
    }
    // An empty one is an empty model.
    ScratchDirectory dir;
    const ScriptRun empty = runScript(dir.path(), "renumber - NEW.GPS < /dev/null");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.standardOutput, "NEW.GPS" + closing);
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "");
}

TEST(BatchOperands, AByteOrderMarkAtTheStartOfTheModelIsDroppedInBothForms) {
    const std::string mark = "\xEF\xBB\xBF";
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", mark + "100 GENERATE 1\n" + mark + "110 TERMINATE 1\n");
    const std::string expected = "10 GENERATE 1\r\n20 " + mark + "110 TERMINATE 1\r\n";
    const ScriptRun piped = runScript(dir.path(), "printf '\\357\\273\\277100 GENERATE 1\\n' | renumber - - 2> /dev/null");
    EXPECT_EQ(piped.standardOutput, "10 GENERATE 1\r\n");
    // Through a pipe that hands the mark over a byte at a time.
    const ScriptRun split = runScript(dir.path(), "{ printf '\\357'; sleep 0.1; printf '\\273'; sleep 0.1; "
                                            "printf '\\277A\\n'; } | renumber -q - -");
    EXPECT_EQ(split.standardOutput, "10 A\r\n");
    const ScriptRun batch = runScript(dir.path(), "renumber -q OLD.GPS NEW.GPS");
    EXPECT_EQ(batch.status, 0);
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), expected);
    const ProcessResult dialogue = runProcess(binary, dir.path(), answers({"OLD.GPS", "DIALOGUE.GPS", "10", "10", ""}));
    EXPECT_EQ(dialogue.exitStatus, 0);
    EXPECT_EQ(readFileBytes(dir.path() / "DIALOGUE.GPS"), expected);
}

TEST(BatchOperands, ALongOptionMayBeShortenedToABeginningOnlyItHas) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\nB\n");
    const ScriptRun run = runScript(dir.path(), "renumber --st=5 --incr 2 --qu OLD.GPS NEW.GPS");
    EXPECT_EQ(run.status, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "5 A\r\n7 B\r\n");
    const ScriptRun unknown = runScript(dir.path(), "renumber --stx=5 OLD.GPS NEW.GPS");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.standardError,
              "renumber: unknown option '--stx=5'\nTry 'renumber --help' for more information.\n");
}

// ---------------------------------------------------------------------------------------------
// A failure that a line of the model causes names that line of the old model.

TEST(BatchOperands, AFailureOfALineNamesItsLineInTheOldModel) {
    std::string manyLines;
    for (int i = 0; i < 40000; ++i) manyLines += i % 3 == 0 ? "\n" : i % 3 == 1 ? "* note\r" : "GENERATE 1\r\n";
    std::string noStatements;
    for (int i = 0; i < 40000; ++i) noStatements += i % 3 == 0 ? "\n" : i % 3 == 1 ? " ; note\r" : "* note\r\n";
    const std::string tooLong(32767, 'L');
    const std::string longest(32766, 'L');
    struct Case {
        const char* what;
        std::string model;
        std::string options;
        std::string failure;  // after "renumber: OLD:"
    };
    const Case cases[] = {
        {"a line too long to read", "A\n\n" + tooLong + "\nB\n", "", "3: Illegal function call (the line is longer than 32,766 bytes)"},
        {"a line too long after many blocks", manyLines + tooLong, "",
         "40001: Illegal function call (the line is longer than 32,766 bytes)"},
        {"a line that its number makes too long", "A\r\n\r\n\r\n" + longest + "\r\n", "",
         "4: Illegal function call (the renumbered line would be longer than 32,766 bytes)"},
        {"a line that its number makes 32,767 bytes long", "A\n5 " + longest.substr(0, 32764) + "\n", "",
         "2: Illegal function call (the renumbered line would be longer than 32,766 bytes)"},
        {"a longest line without an old number", "* c\n 1 A\n" + longest.substr(0, 32764) + "\n", "-s 1000",
         "3: Illegal function call (the renumbered line would be longer than 32,766 bytes)"},
        {"the counter on the first line", "A\nB\n", "-s 3E38 -i 3E38", "1: Overflow (the line counter would pass 3.402823E+38)"},
        {"the counter after many lines", noStatements + "A\nB\nC\nD\n", "-s 1E38 -i 1E38",
         "40003: Overflow (the line counter would pass 3.402823E+38)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "OLD.GPS", c.model);
        writeFileBytes(dir.path() / "NEW.GPS", "keep\r\n");
        const ScriptRun file = runScript(dir.path(), "renumber -q " + c.options + " OLD.GPS NEW.GPS");
        EXPECT_EQ(file.status, 1);
        EXPECT_EQ(file.standardError, "renumber: OLD.GPS:" + c.failure + "\n");
        EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "keep\r\n");
        // Through a pipe, which cannot be read again, and from a file as standard input.
        const ScriptRun pipe = runScript(dir.path(), "cat OLD.GPS | renumber -q " + c.options + " - NEW.GPS");
        EXPECT_EQ(pipe.status, 1);
        EXPECT_EQ(pipe.standardError, "renumber: -:" + c.failure + "\n");
        const ScriptRun input = runScript(dir.path(), "renumber -q " + c.options + " - NEW.GPS < OLD.GPS");
        EXPECT_EQ(input.standardError, "renumber: -:" + c.failure + "\n");
        EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "keep\r\n");
        EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), c.model);
        // To standard output, the lines before the failing one are there.
        const ScriptRun output = runScript(dir.path(), "renumber -q " + c.options + " OLD.GPS -");
        EXPECT_EQ(output.standardError, "renumber: OLD.GPS:" + c.failure + "\n");
    }
}

}  // namespace
}  // namespace renumber::testing
