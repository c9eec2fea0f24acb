// pipeline_bench: times the real renumber binary on a model file, as a user runs it (the four
// answers through a pipe into standard input, the dialogue read from a pipe on standard
// output), against the least work any renumbering must do (renumber_floor), a copy of the same
// file through user space (dd with one 64 KiB buffer), a copy inside the kernel (cat) and a
// plain awk renumbering of it. Each command is started with fork and exec, once for warm-up
// and then several times, the commands taking turns. The processor time (user + system) and
// the peak resident memory come from the rusage that wait4 hands back, the wall time from the
// monotonic clock around fork and wait4.
//
//   pipeline_bench --renumber BINARY --floor BINARY --model FILE [--runs N] [--warmup N]
//                  [--baseline BINARY] [--start-up]
//
// With --baseline, both binaries renumber the same model once more under the same file names,
// and the new model files and the dialogues they wrote must be byte for byte the same. With
// --start-up the model is a small one and only renumber and cat are timed, whole processes
// against each other: what is measured is the cost of starting and ending.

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
    bool againstFloor = false; // its processor time is held to the floor's
};

struct RunResult {
    double wallMs = 0;
    double userMs = 0;
    double systemMs = 0;
    long peakKiB = 0;  // ru_maxrss
    std::string standardOutput;
};

struct Options {
    std::string renumber;
    std::string model;
    std::string floor;
    std::string baseline;
    std::string plain;  // --plain: the same model without reminder words, for the batch form
    int runs = 7;
    int warmup = 1;
    bool startUp = false;
};

// The figures the targets are set in: renumber against the floor, and awk against renumber,
// in processor time; on a small model, renumber against cat in whole-process (wall) time.
constexpr double floorRatioTarget = 1.25;
constexpr double floorRatioAim = 1.1;
constexpr double awkRatioTarget = 6.0;
constexpr double startUpRatioTarget = 1.5;
// The batch form on a model where every line meets a reminder, against the same model without
// reminder words: what the report lines and the search for them cost.
constexpr double placesRatioTarget = 1.5;
constexpr double residentTargetMiB = 8.0;
constexpr int fewestRuns = 5;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "pipeline_bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: pipeline_bench --renumber BINARY --floor BINARY --model FILE [--runs N]"
                 " [--warmup N] [--baseline BINARY] [--start-up] [--plain FILE]\n");
    std::exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--start-up") {
            options.startUp = true;
            continue;
        }
        if (i + 1 >= argc) usage();
        const std::string value = argv[++i];
        if (flag == "--renumber")
            options.renumber = value;
        else if (flag == "--model")
            options.model = value;
        else if (flag == "--floor")
            options.floor = value;
        else if (flag == "--baseline")
            options.baseline = value;
        else if (flag == "--plain")
            options.plain = value;
        else if (flag == "--runs")
            options.runs = std::atoi(value.c_str());
        else if (flag == "--warmup")
            options.warmup = std::atoi(value.c_str());
        else
            usage();
    }
    if (options.renumber.empty() || (options.floor.empty() && !options.startUp && options.plain.empty()) ||
        options.model.empty() ||
        options.runs < 1 || options.warmup < 0) {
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
    // dd reports its figures on standard error; they would only clutter the table.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet < 0 || dup2(quiet, STDERR_FILENO) < 0) _exit(126);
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

std::string drain(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("read of the child's standard output");
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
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
        result.standardOutput = drain(output[0]);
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
    result.userMs = timevalMs(usage.ru_utime);
    result.systemMs = timevalMs(usage.ru_stime);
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
    return Command{label, {binary}, model + "\r" + newModel + "\r10\r10\r\r", "", newModel, true};
}

// One row a command; the ratios find the yardsticks by their labels.
std::vector<Command> commandsFor(const Options& options, const std::string& model) {
    if (!options.plain.empty()) {
        return {
            Command{"batch, reminders", {options.renumber, model, "NEWEVERY.GPS"}, "", "EVERY.TXT", "NEWEVERY.GPS"},
            Command{"batch, no words", {options.renumber, options.plain, "NEWPLAIN.GPS"}, "", "PLAIN.TXT",
                    "NEWPLAIN.GPS"},
        };
    }
    if (options.startUp) {
        return {
            renumberCommand("renumber", options.renumber, model, "RENUM.GPS"),
            Command{"cat", {"cat", model}, "", "CAT.GPS", "CAT.GPS"},
        };
    }
    return {
        renumberCommand("renumber", options.renumber, model, "RENUM.GPS"),
        // The batch form: the same pass, no dialogue, the report lines into a file. (Read from
        // a pipe, they would be held here and make every later child's peak memory look large.)
        Command{"renumber OLD NEW", {options.renumber, model, "BATCH.GPS"}, "", "BATCH.TXT", "BATCH.GPS", true},
        Command{"floor", {options.floor, model, "FLOOR.GPS"}, "", "", "FLOOR.GPS"},
        Command{"dd bs=64K", {"dd", "if=" + model, "of=DD.GPS", "bs=64K"}, "", "", "DD.GPS"},
        Command{"cat", {"cat", model}, "", "CAT.GPS", "CAT.GPS"},
        Command{"awk", {"awk", "{print NR*10, $0}", model}, "", "AWK.GPS", "AWK.GPS"},
    };
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Medians of each figure, taken one figure at a time; peak memory is the largest of the runs.
struct Figures {
    double cpuMs, userMs, systemMs, wallMs, minCpuMs, maxCpuMs;
    long peakKiB;
};

Figures summarise(const std::vector<RunResult>& runs) {
    std::vector<double> cpu, user, system, wall;
    long peak = 0;
    for (const RunResult& run : runs) {
        cpu.push_back(run.userMs + run.systemMs);
        user.push_back(run.userMs);
        system.push_back(run.systemMs);
        wall.push_back(run.wallMs);
        peak = std::max(peak, run.peakKiB);
    }
    return Figures{median(cpu),
                   median(user),
                   median(system),
                   median(wall),
                   *std::min_element(cpu.begin(), cpu.end()),
                   *std::max_element(cpu.begin(), cpu.end()),
                   peak};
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

// Both binaries write RENUM.GPS in turn, so their dialogues name the same files.
void compareWithBaseline(const Options& options, const std::string& model) {
    const RunResult ours = runOnce(renumberCommand("renumber", options.renumber, model, "RENUM.GPS"));
    if (rename("RENUM.GPS", "OURS.GPS") != 0) fail("rename RENUM.GPS");
    const RunResult theirs = runOnce(renumberCommand("baseline", options.baseline, model, "RENUM.GPS"));
    const bool sameModel = sameBytes("OURS.GPS", "RENUM.GPS");
    const bool sameDialogue = ours.standardOutput == theirs.standardOutput;
    unlink("OURS.GPS");
    std::printf("compared with %s: new model %s, dialogue %s (%zu bytes)\n",
                options.baseline.c_str(), sameModel ? "identical" : "DIFFERENT",
                sameDialogue ? "identical" : "DIFFERENT", ours.standardOutput.size());
    if (!sameModel || !sameDialogue) std::exit(1);
}

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

struct Row {
    const Command& command;
    const Figures& figures;
};

const Figures& figuresOf(const std::vector<Row>& rows, const std::string& label) {
    for (const Row& row : rows) {
        if (row.command.label == label) return row.figures;
    }
    std::fprintf(stderr, "pipeline_bench: no command %s\n", label.c_str());
    std::exit(1);
}

// Each line that holds a target says "(target" and whether it is met: scripts/bench.sh
// gathers them into its summary.
void printRatios(const std::vector<Row>& rows) {
    const Figures& floor = figuresOf(rows, "floor");
    const Figures& renumber = figuresOf(rows, "renumber");
    const Figures& awk = figuresOf(rows, "awk");
    const Figures& copy = figuresOf(rows, "dd bs=64K");
    for (const Row& row : rows) {
        if (!row.command.againstFloor) continue;
        const double ratio = row.figures.cpuMs / floor.cpuMs;
        if (&row.figures != &renumber) {
            // The batch form also writes its report: the floor's target is the dialogue's.
            std::printf("%s / floor, processor time: %.2f (report included; held to no target)\n",
                        row.command.label.c_str(), ratio);
            continue;
        }
        std::printf("%s / floor, processor time: %.2f (target at most %.2f: %s; aim %.2f: %s)\n",
                    row.command.label.c_str(), ratio, floorRatioTarget, verdict(ratio <= floorRatioTarget),
                    floorRatioAim, ratio <= floorRatioAim ? "reached" : "not reached");
    }
    const double awkRatio = awk.cpuMs / renumber.cpuMs;
    std::printf("awk / renumber, processor time: %.2f (target at least %.0f: %s)\n", awkRatio, awkRatioTarget,
                verdict(awkRatio >= awkRatioTarget));
    std::printf("renumber / floor, wall time: %.2f\n", renumber.wallMs / floor.wallMs);
    std::printf("floor / dd bs=64K, processor time: %.2f\n", floor.cpuMs / copy.cpuMs);
    std::printf("renumber / dd bs=64K, processor time: %.2f\n", renumber.cpuMs / copy.cpuMs);
    const double peakMiB = static_cast<double>(renumber.peakKiB) / 1024;
    std::printf("renumber peak resident memory %.2f MiB (target under %.0f MiB: %s)\n", peakMiB, residentTargetMiB,
                verdict(peakMiB < residentTargetMiB));
}

void printPlacesRatio(const std::vector<Row>& rows) {
    const Figures& reminders = figuresOf(rows, "batch, reminders");
    const Figures& plain = figuresOf(rows, "batch, no words");
    const double ratio = reminders.cpuMs / plain.cpuMs;
    std::printf("batch with a reminder on every line / without reminder words, processor time: %.2f "
                "(target at most %.1f: %s)\n",
                ratio, placesRatioTarget, verdict(ratio <= placesRatioTarget));
    std::printf("batch with a reminder on every line, peak resident memory %.2f MiB\n",
                static_cast<double>(reminders.peakKiB) / 1024);
}

void printStartUpRatios(const std::vector<Row>& rows) {
    const Figures& renumber = figuresOf(rows, "renumber");
    const Figures& cat = figuresOf(rows, "cat");
    const double ratio = renumber.wallMs / cat.wallMs;
    std::printf("renumber / cat, whole-process time: %.2f (target at most %.1f: %s)\n", ratio, startUpRatioTarget,
                verdict(ratio <= startUpRatioTarget));
    std::printf("renumber / cat, processor time: %.2f\n", renumber.cpuMs / cat.cpuMs);
}

}  // namespace

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);
    options.renumber = absolute(options.renumber);
    if (!options.floor.empty()) options.floor = absolute(options.floor);
    if (!options.baseline.empty()) options.baseline = absolute(options.baseline);
    if (!options.plain.empty()) options.plain = absolute(options.plain);
    // The commands run in the model's directory and name the files as a user there would.
    if (chdir(directoryOf(absolute(options.model)).c_str()) != 0) fail("chdir");
    const std::string model = baseNameOf(options.model);

    std::size_t bytes = 0;
    const std::size_t lines = countLineEnds(model, bytes);
    std::printf("model %s: %.1f MB, %zu lines; %d runs of each command after %d warm-up, taking turns%s\n",
                model.c_str(), static_cast<double>(bytes) / 1e6, lines, options.runs, options.warmup,
                options.runs < fewestRuns ? " (too few runs for the targets)" : "");

    const std::vector<Command> commands = commandsFor(options, model);
    std::vector<std::vector<RunResult>> results(commands.size());
    for (int round = 0; round < options.warmup + options.runs; ++round) {
        // Taking turns, so a slow moment of the machine spreads over all commands.
        for (std::size_t c = 0; c < commands.size(); ++c) {
            RunResult run = runOnce(commands[c]);
            if (round >= options.warmup) results[c].push_back(std::move(run));
        }
    }

    std::printf("%-16s %9s %9s %9s %9s %9s %9s %12s\n", "command", "cpu ms", "user ms", "sys ms",
                "min cpu", "max cpu", "wall ms", "peak KiB");
    std::vector<Figures> figures;
    figures.reserve(commands.size());
    std::vector<Row> rows;
    for (std::size_t c = 0; c < commands.size(); ++c) {
        figures.push_back(summarise(results[c]));
        const Figures& f = figures.back();
        rows.push_back(Row{commands[c], f});
        std::printf("%-16s %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %12ld\n", commands[c].label.c_str(),
                    f.cpuMs, f.userMs, f.systemMs, f.minCpuMs, f.maxCpuMs, f.wallMs, f.peakKiB);
    }
    std::printf("(medians of the runs; cpu is user + sys of each run; peak is the largest of the runs)\n");
    if (!options.plain.empty()) {
        printPlacesRatio(rows);
    } else if (options.startUp) {
        printStartUpRatios(rows);
    } else {
        printRatios(rows);
        const Figures& renumber = figuresOf(rows, "renumber");
        std::printf("renumber: %.1f ns of processor time per line, %.0f MB/s of wall time\n",
                    renumber.cpuMs * 1e6 / static_cast<double>(lines),
                    static_cast<double>(bytes) / 1e6 / (renumber.wallMs / 1e3));
    }
    if (!options.baseline.empty()) compareWithBaseline(options, model);
    return 0;
}
