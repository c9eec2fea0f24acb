#include "e2e/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
    if (input.empty()) {
        close(inputFd);
        inputFd = -1;
    }
    char buffer[65536];
    while (outputFd >= 0) {
        pollfd fds[2] = {{outputFd, POLLIN, 0}, {inputFd, POLLOUT, 0}};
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

ProcessResult runProcess(const std::filesystem::path& binary,
                         const std::filesystem::path& workDirectory, std::string_view input) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0) throw std::runtime_error("pipe failed");
    if (pipe(fromChild) != 0) {
        closeBoth(toChild);
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child < 0) {
        closeBoth(toChild);
        closeBoth(fromChild);
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        closeBoth(toChild);
        closeBoth(fromChild);
        if (chdir(workDirectory.c_str()) != 0) _exit(127);
        signal(SIGPIPE, SIG_DFL);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    // The child may stop reading early (an error report); a write to it must not kill us.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGPIPE, &ignore, &previous);
    ProcessResult result;
    result.standardOutput = exchange(toChild[1], fromChild[0], input);
    sigaction(SIGPIPE, &previous, nullptr);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "renumber-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string readFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace renumber::testing
