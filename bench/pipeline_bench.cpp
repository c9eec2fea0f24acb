// pipeline_bench: times the real renumber binary on a model file, as a user runs it (the four
// answers through a pipe into standard input, the dialogue read from a pipe on standard
// output), against cat copying the same file and a plain awk renumbering of it. Each command
// is started with fork and exec, once for warm-up and then several times, interleaved; wall
// time comes from the monotonic clock around fork and wait4, peak resident memory from the
// rusage that wait4 hands back.
//
//   pipeline_bench --renumber BINARY --model FILE [--runs N] [--warmup N] [--baseline BINARY]
//
// With --baseline, that binary renumbers the same model once more and its output is compared
// byte for byte with the output of BINARY, so a faster build can be shown to write the same.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Command {
    std::string label;
    std::vector<std::string> argv;
    std::string answers;       // written to standard input through a pipe when not empty
    std::string outputFile;    // standard output goes here when not empty, else to a pipe we drain
    std::string producedFile;  // the file the command writes; removed before each run
};

struct RunResult {
    double wallMs = 0;
    double cpuMs = 0;  // user + system
    long peakKiB = 0;  // ru_maxrss
    std::size_t stdoutBytes = 0;
};

struct Options {
    std::string renumber;
    std::string model;
    std::string baseline;
    int runs = 7;
    int warmup = 1;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "pipeline_bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: pipeline_bench --renumber BINARY --model FILE [--runs N] [--warmup N]"
                 " [--baseline BINARY]\n");
    std::exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) usage();
        const std::string value = argv[++i];
        if (flag == "--renumber")
            options.renumber = value;
        else if (flag == "--model")
            options.model = value;
        else if (flag == "--baseline")
            options.baseline = value;
        else if (flag == "--runs")
            options.runs = std::atoi(value.c_str());
        else if (flag == "--warmup")
            options.warmup = std::atoi(value.c_str());
        else
            usage();
    }
    if (options.renumber.empty() || options.model.empty() || options.runs < 1 ||
        options.warmup < 0) {
        usage();
    }
    return options;
}

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double timevalMs(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

[[noreturn]] void execCommand(const Command& command, int inputFd, int outputFd) {
    if (dup2(inputFd, STDIN_FILENO) < 0 || dup2(outputFd, STDOUT_FILENO) < 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : command.argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("write to the child's standard input");
        done += static_cast<std::size_t>(n);
    }
}

std::size_t drain(int fd) {
    std::size_t total = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("read of the child's standard output");
        if (n == 0) return total;
        total += static_cast<std::size_t>(n);
    }
}

RunResult runOnce(const Command& command) {
    if (!command.producedFile.empty()) unlink(command.producedFile.c_str());
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    const double start = nowMs();
    if (pipe(input) != 0) fail("pipe");
    int outputFd;
    if (command.outputFile.empty()) {
        if (pipe(output) != 0) fail("pipe");
        outputFd = output[1];
    } else {
        outputFd = open(command.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outputFd < 0) fail(command.outputFile);
    }
    const pid_t child = fork();
    if (child < 0) fail("fork");
    if (child == 0) {
        close(input[1]);
        if (output[0] >= 0) close(output[0]);
        execCommand(command, input[0], outputFd);
    }
    close(input[0]);
    close(outputFd);
    writeAll(input[1], command.answers);
    close(input[1]);
    RunResult result;
    if (output[0] >= 0) {
        result.stdoutBytes = drain(output[0]);
        close(output[0]);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) fail("wait4");
    }
    result.wallMs = nowMs() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "pipeline_bench: %s ended with status %d\n", command.label.c_str(),
                     WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        std::exit(1);
    }
    result.cpuMs = timevalMs(usage.ru_utime) + timevalMs(usage.ru_stime);
    result.peakKiB = usage.ru_maxrss;
    return result;
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string absolute(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) fail(path);
    std::string name = resolved;
    std::free(resolved);
    return name;
}

// The answers a user types: old model, new model, starting number, increment, then Enter at
// the final prompt. Each answer ends in a carriage return.
Command renumberCommand(const std::string& label, const std::string& binary,
                        const std::string& model, const std::string& newModel) {
    return Command{label, {binary}, model + "\r" + newModel + "\r10\r10\r\r", "", newModel};
}

std::vector<Command> commandsFor(const Options& options, const std::string& model) {
    return {
        renumberCommand("renumber", options.renumber, model, "RENUM.GPS"),
        Command{"cat", {"cat", model}, "", "CAT.GPS", "CAT.GPS"},
        Command{"awk", {"awk", "{print NR*10, $0}", model}, "", "AWK.GPS", "AWK.GPS"},
    };
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
    double minMs, medianMs, maxMs, medianCpuMs;
    long peakKiB;
};

Figures summarise(const std::vector<RunResult>& runs) {
    std::vector<double> wall, cpu;
    long peak = 0;
    for (const RunResult& run : runs) {
        wall.push_back(run.wallMs);
        cpu.push_back(run.cpuMs);
        peak = std::max(peak, run.peakKiB);
    }
    return Figures{*std::min_element(wall.begin(), wall.end()), median(wall),
                   *std::max_element(wall.begin(), wall.end()), median(cpu), peak};
}

std::size_t countLineEnds(const std::string& path, std::size_t& bytes) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) fail(path);
    std::size_t lines = 0;
    bytes = 0;
    std::vector<char> buffer(1 << 20);
    ssize_t n;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
        bytes += static_cast<std::size_t>(n);
        lines += static_cast<std::size_t>(std::count(buffer.data(), buffer.data() + n, '\r'));
    }
    close(fd);
    return lines;
}

bool sameBytes(const std::string& a, const std::string& b) {
    std::FILE* fa = std::fopen(a.c_str(), "rb");
    std::FILE* fb = std::fopen(b.c_str(), "rb");
    if (fa == nullptr || fb == nullptr) fail("open for comparison");
    std::vector<char> ba(1 << 20), bb(1 << 20);
    bool same = true;
    for (;;) {
        const std::size_t na = std::fread(ba.data(), 1, ba.size(), fa);
        const std::size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
        if (na != nb || std::memcmp(ba.data(), bb.data(), na) != 0) {
            same = false;
            break;
        }
        if (na == 0) break;
    }
    std::fclose(fa);
    std::fclose(fb);
    return same;
}

void compareWithBaseline(const Options& options, const std::string& model) {
    runOnce(renumberCommand("baseline", options.baseline, model, "BASE.GPS"));
    const bool same = sameBytes("RENUM.GPS", "BASE.GPS");
    std::printf("output compared with %s: %s\n", options.baseline.c_str(),
                same ? "identical" : "DIFFERENT");
    if (!same) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);
    options.renumber = absolute(options.renumber);
    if (!options.baseline.empty()) options.baseline = absolute(options.baseline);
    // The commands run in the model's directory and name the files as a user there would.
    if (chdir(directoryOf(absolute(options.model)).c_str()) != 0) fail("chdir");
    const std::string model = baseNameOf(options.model);

    std::size_t bytes = 0;
    const std::size_t lines = countLineEnds(model, bytes);
    std::printf("model %s: %.1f MB, %zu lines; %d runs of each command after %d warm-up\n",
                model.c_str(), static_cast<double>(bytes) / 1e6, lines, options.runs,
                options.warmup);

    const std::vector<Command> commands = commandsFor(options, model);
    std::vector<std::vector<RunResult>> results(commands.size());
    for (int round = 0; round < options.warmup + options.runs; ++round) {
        // Interleaved, so a slow moment of the machine spreads over all commands.
        for (std::size_t c = 0; c < commands.size(); ++c) {
            RunResult run = runOnce(commands[c]);
            if (round >= options.warmup) results[c].push_back(run);
        }
    }

    std::printf("%-10s %10s %10s %10s %10s %14s\n", "command", "min ms", "median ms", "max ms",
                "cpu ms", "peak RSS KiB");
    std::vector<Figures> figures;
    for (std::size_t c = 0; c < commands.size(); ++c) {
        figures.push_back(summarise(results[c]));
        const Figures& f = figures.back();
        std::printf("%-10s %10.1f %10.1f %10.1f %10.1f %14ld\n", commands[c].label.c_str(), f.minMs,
                    f.medianMs, f.maxMs, f.medianCpuMs, f.peakKiB);
    }
    const double renumberMs = figures[0].medianMs;
    std::printf("renumber / cat, median wall time: %.2f (target at most 2, aim 1.5)\n",
                renumberMs / figures[1].medianMs);
    std::printf("awk / renumber, median wall time: %.2f (target at least 5)\n",
                figures[2].medianMs / renumberMs);
    std::printf("renumber throughput: %.0f MB/s; peak resident memory %.2f MiB\n",
                static_cast<double>(bytes) / 1e6 / (renumberMs / 1e3),
                static_cast<double>(figures[0].peakKiB) / 1024);
    if (!options.baseline.empty()) compareWithBaseline(options, model);
    return 0;
}
