#pragma once
// What the end-to-end tests share: the real binary run as a user's script would run it
// (answers piped into standard input, standard output captured, in a working directory of the
// test's own), the answers of such a script, and the report line it may end with.

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace renumber::testing {

struct ProcessResult {
    std::string standardOutput;
    int exitStatus = -1;   // the process's exit status, or 128 + signal when it was killed
    bool killedAtTimeLimit = false;  // runProcessInPieces: it did not end by itself in time
};

/// Runs `binary` in `workDirectory` with `input` as its standard input (closed after it).
ProcessResult runProcess(const std::filesystem::path& binary,
                         const std::filesystem::path& workDirectory, std::string_view input);

/// Like runProcess, but standard input stays open after `input` until `signalNumber` has been
/// sent to the process, `delay` after the input was written.
ProcessResult runProcessAndSignal(const std::filesystem::path& binary,
                                  const std::filesystem::path& workDirectory, std::string_view input,
                                  int signalNumber, std::chrono::milliseconds delay);

/// Writes `pieces` to the standard input one after the other, `pause` apart, and then keeps
/// it open: the process must end by itself within `limit` of the last piece, or it is killed
/// and `killedAtTimeLimit` is set.
ProcessResult runProcessInPieces(const std::filesystem::path& binary,
                                 const std::filesystem::path& workDirectory,
                                 const std::vector<std::string>& pieces, std::chrono::milliseconds pause,
                                 std::chrono::milliseconds limit);

/// A fresh, empty directory under the system's temporary directory, removed on destruction.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// The names in `directory`, without its path.
std::set<std::string> entriesOf(const std::filesystem::path& directory);

/// A model of comment lines, which go through unchanged, so that it is its own new model; its
/// 700 KiB take the new model over several blocks.
std::string largeCommentModel();

std::string readFileBytes(const std::filesystem::path& file);
void writeFileBytes(const std::filesystem::path& file, std::string_view bytes);

/// The standard input of a script: each answer followed by `lineEnd` (13, the Enter byte,
/// unless a script's other line ends are wanted).
std::string answers(const std::vector<std::string>& lines, std::string_view lineEnd = "\r");

/// `text` as one word of the shell, quoted.
std::string shellQuoted(const std::string& text);

/// What a command run through the shell left: its two streams and its exit status.
struct ShellResult {
    std::string standardOutput;
    std::string standardError;
    int status = -1;
};

/// `binary ARGUMENTS` in `workDirectory`, the arguments as the shell reads them, standard input
/// from `input`: a redirection or a pipe in front ("< /dev/null" when not told).
ShellResult runInShell(const std::filesystem::path& binary, const std::filesystem::path& workDirectory,
                       const std::string& arguments, const std::string& input = "< /dev/null");

/// Whether `output` ends with the report line of `message` and its line breaks:
/// "<message> in module TAVRO    at address XXXX:XXXX".
bool endsWithReport(const std::string& output, const std::string& message);

}  // namespace renumber::testing
