#pragma once
// What the end-to-end tests share: the real binary run as a user's script would run it
// (answers piped into standard input, standard output captured, in a working directory of the
// test's own), the answers of such a script, and the report line it may end with.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace renumber::testing {

struct ProcessResult {
    std::string standardOutput;
    int exitStatus = -1;   // the process's exit status, or 128 + signal when it was killed
};

/// Runs `binary` in `workDirectory` with `input` as its standard input (closed after it).
ProcessResult runProcess(const std::filesystem::path& binary,
                         const std::filesystem::path& workDirectory, std::string_view input);

/// Like runProcess, but standard input stays open after `input` until `signalNumber` has been
/// sent to the process, `delay` after the input was written.
ProcessResult runProcessAndSignal(const std::filesystem::path& binary,
                                  const std::filesystem::path& workDirectory, std::string_view input,
                                  int signalNumber, std::chrono::milliseconds delay);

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

std::string readFileBytes(const std::filesystem::path& file);
void writeFileBytes(const std::filesystem::path& file, std::string_view bytes);

/// The standard input of a script: each answer followed by the Enter byte 13.
std::string answers(const std::vector<std::string>& lines);

/// Whether `output` ends with the report line of `message` and its line breaks:
/// "<message> in module TAVRO    at address XXXX:XXXX".
bool endsWithReport(const std::string& output, const std::string& message);

}  // namespace renumber::testing
