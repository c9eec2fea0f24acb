#include "e2e/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

namespace renumber::testing {

namespace {

void closeBoth(int fds[2]) {
    close(fds[0]);
    close(fds[1]);
}

// Feeds the input and drains the output together, so neither side can fill its pipe and stall.
std::string exchange(int inputFd, int outputFd, std::string_view input) {
    std::string output;
    std::size_t sent = 0;
    // With nothing to send, closing at once gives the child its end of input; runProcessAndSignal
    // relies on this by passing an empty input.
    if (input.empty()) {
        close(inputFd);
        inputFd = -1;
    }
    char buffer[65536];
    while (outputFd >= 0) {
        pollfd fds[2] = {{outputFd, POLLIN, 0}, {inputFd, POLLOUT, 0}};
        // Once the input is closed, a count of 1 leaves its entry out of the poll.
        if (poll(fds, inputFd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        if (inputFd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t written = write(inputFd, input.data() + sent, input.size() - sent);
            if (written > 0) sent += static_cast<std::size_t>(written);
            if (written < 0 || sent == input.size()) {
                close(inputFd);
                inputFd = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = read(outputFd, buffer, sizeof buffer);
            if (got > 0) {
                output.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(outputFd);
                outputFd = -1;
            }
        }
    }
    if (inputFd >= 0) close(inputFd);
    return output;
}

}  // namespace

namespace {

// Nothing here closes the descriptors by itself: exchange does so for two of the run functions,
// and runProcessInPieces closes them directly.
struct Child {
    pid_t pid = -1;
    int input = -1;   // the child's standard input, our end
    int output = -1;  // the child's standard output, our end
};

// A relative `binary` is resolved against `workDirectory`, because the child changes directory
// before execl. Standard error is not redirected, so it stays the test's own.
Child spawn(const std::filesystem::path& binary, const std::filesystem::path& workDirectory) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0) throw std::runtime_error("pipe failed");
    if (pipe(fromChild) != 0) {
        closeBoth(toChild);
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = fork();
    if (pid < 0) {
        closeBoth(toChild);
        closeBoth(fromChild);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        // The duplicates on 0 and 1 are enough. If the child kept the write end of its own input,
        // it would never see that input end.
        closeBoth(toChild);
        closeBoth(fromChild);
        // Status 127 stands for a failed chdir or a failed execl. _exit skips the exit handlers
        // and stdio buffers copied from the parent.
        if (chdir(workDirectory.c_str()) != 0) _exit(127);
        // The run starts as from a plain shell, whatever the test runner ignores or blocks.
        for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) signal(signalNumber, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop the child's ends: while it held the write end of the output pipe,
    // reading would never reach the end.
    close(toChild[0]);
    close(fromChild[1]);
    return {pid, toChild[1], fromChild[0]};
}

// Maps both kinds of ending to one number, as a shell does: exit code 3 gives 3, death by SIGKILL
// (9) gives 137.
int waitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The child may stop reading early (an error report); a write to it must not kill the test.
class IgnoreBrokenPipes {
public:
    IgnoreBrokenPipes() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~IgnoreBrokenPipes() { sigaction(SIGPIPE, &previous_, nullptr); }

private:
    struct sigaction previous_ {};
};

}  // namespace

ProcessResult runProcess(const std::filesystem::path& binary,
                         const std::filesystem::path& workDirectory, std::string_view input) {
    const IgnoreBrokenPipes ignore;
    const Child child = spawn(binary, workDirectory);
    ProcessResult result;
    result.standardOutput = exchange(child.input, child.output, input);
    result.exitStatus = waitForExit(child.pid);
    return result;
}

ProcessResult runProcessAndSignal(const std::filesystem::path& binary,
                                  const std::filesystem::path& workDirectory, std::string_view input,
                                  int signalNumber, std::chrono::milliseconds delay) {
    const IgnoreBrokenPipes ignore;
    const Child child = spawn(binary, workDirectory);
    // Small inputs fit the pipe, so this write does not wait for the child.
    if (write(child.input, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        throw std::runtime_error("input not written");
    }
    // Splits milliseconds into seconds and nanoseconds: 1500 becomes 1 s and 500000000 ns. An
    // interrupted nanosleep stores the remaining time back in `pause`, so the loop doesn't start
    // the delay over.
    timespec pause{static_cast<time_t>(delay.count() / 1000), static_cast<long>(delay.count() % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    // The input is still open here, so the signal comes before the child can see its end. The
    // child has not been reaped yet, so its pid can't belong to another process.
    kill(child.pid, signalNumber);
    ProcessResult result;
    result.standardOutput = exchange(child.input, child.output, {});
    result.exitStatus = waitForExit(child.pid);
    return result;
}

namespace {

// Collects the child's output until it ends (true) or `deadline` passes (false).
bool collectOutputUntil(int outputFd, std::string& output, std::chrono::steady_clock::time_point deadline) {
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd descriptor{outputFd, POLLIN, 0};
        // Long waits are cut into slices of at most 60000 ms, which keeps the value within poll's
        // int: 150000 ms becomes about 60000, 60000 and 30000. A deadline already past gives 0,
        // which still picks up output that is ready.
        const auto wait = std::clamp<long long>(left.count(), 0, 60000);
        const int ready = poll(&descriptor, 1, static_cast<int>(wait));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (ready == 0) {
            if (left.count() <= 60000) return false;  // the deadline has come
            continue;
        }
        const ssize_t got = read(outputFd, buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return true;
        }
    }
}

}  // namespace

// The input stays open until the run is over, so the child must finish without seeing its end, or
// it is killed at `limit`. That limit counts from the last piece, not from the start.
ProcessResult runProcessInPieces(const std::filesystem::path& binary,
                                 const std::filesystem::path& workDirectory,
                                 const std::vector<std::string>& pieces, std::chrono::milliseconds pause,
                                 std::chrono::milliseconds limit) {
    const IgnoreBrokenPipes ignore;
    const Child child = spawn(binary, workDirectory);
    ProcessResult result;
    bool ended = false;
    for (std::size_t i = 0; i < pieces.size() && !ended; ++i) {
        // A child that has ended early leaves a broken pipe: the write fails, which is fine.
        (void)!write(child.input, pieces[i].data(), pieces[i].size());
        // Pauses fall only between pieces: three pieces make two pauses, and the last one is
        // followed by the wait for `limit`.
        if (i + 1 < pieces.size()) {
            ended = collectOutputUntil(child.output, result.standardOutput, std::chrono::steady_clock::now() + pause);
        }
    }
    if (!ended) {
        ended = collectOutputUntil(child.output, result.standardOutput, std::chrono::steady_clock::now() + limit);
    }
    if (!ended) {
        result.killedAtTimeLimit = true;
        kill(child.pid, SIGKILL);
        // Gathers what the child wrote before it was killed; with the largest possible deadline,
        // the end of the output is what stops this.
        collectOutputUntil(child.output, result.standardOutput, std::chrono::steady_clock::time_point::max());
    }
    close(child.input);
    close(child.output);
    result.exitStatus = waitForExit(child.pid);
    return result;
}

ScratchDirectory::ScratchDirectory() {
    // mkdtemp overwrites the X's in place, so the path has to be in a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "renumber-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // Absolute, so that a relative TMPDIR cannot make a command run elsewhere write elsewhere.
    path_ = std::filesystem::absolute(pattern);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // A test may have taken away permissions on the directory, which would block its removal. The
    // error_code overloads keep failures from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::set<std::string> entriesOf(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string largeCommentModel() {
    std::string model;
    for (int i = 0; model.size() < 700 * 1024; ++i) {
        model += "* comment line " + std::to_string(i) + std::string(80, '.') + "\r\n";
    }
    return model;
}

std::string readFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces existing content; a missing parent directory is not created and leads to the exception.
void writeFileBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// The last line gets its ending too: {"a", "b"} with "\r\n" gives "a\r\nb\r\n", and an empty list
// gives an empty string.
std::string answers(const std::vector<std::string>& lines, std::string_view lineEnd) {
    std::string bytes;
    for (const auto& line : lines) (bytes += line) += lineEnd;
    return bytes;
}

// `message` becomes part of the regular expression, so its special characters keep their meaning
// there. It must start a line, and the address needs upper-case hex digits: "01AF:0042" matches,
// "01af:0042" does not.
bool endsWithReport(const std::string& output, const std::string& message) {
    return std::regex_search(
        output, std::regex("\r\n" + message + " in module TAVRO    at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$"));
}

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

ShellResult runInShell(const std::filesystem::path& binary, const std::filesystem::path& workDirectory,
                       const std::string& arguments, const std::string& input) {
    const std::string command = "cd " + shellQuoted(workDirectory.string()) + " && { " + shellQuoted(binary.string()) +
                                " " + arguments + " " + input + " > run.out 2> run.err; echo $? > run.status; }";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the shell failed");
    ShellResult result{readFileBytes(workDirectory / "run.out"), readFileBytes(workDirectory / "run.err"),
                       std::stoi(readFileBytes(workDirectory / "run.status"))};
    for (const char* name : {"run.out", "run.err", "run.status"}) std::filesystem::remove(workDirectory / name);
    return result;
}

}  // namespace renumber::testing
