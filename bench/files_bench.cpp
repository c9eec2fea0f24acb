// Prints how fast a large model goes through the file service on the real file system,
// beside a plain block copy of the same bytes for comparison.
//   files_bench [megabytes] [directory]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/files/console_devices.h"
#include "services/files/file_system.h"
#include "services/files/file_table.h"
#include "services/files/line_reading.h"
#include "services/files/line_writing.h"
#include "services/files/model_files.h"

namespace {

using namespace renumber;
using Clock = std::chrono::steady_clock;

// Builds a synthetic model in memory, writes it to disk and times three passes over it: a raw
// block copy, a read line by line, and a copy line by line. Each timed function opens and closes
// its own files inside the timed span, so no handle or read position carries over between runs.
// Both copies write to the same target name, and the line copy runs last in each round, so the
// closing size check judges its output. NoDevices discards console output so a FileTable can be
// built without a screen.
class NoDevices final : public ConsoleDevices {
public:
    void writeToScreen(std::string_view) override {}
    void writeToStandardOutput(std::string_view) override {}
};

std::string makeModel(std::size_t megabytes) {
    static const char* const statements[] = {
        "10 GENERATE 5,2", "20  QUEUE LINE", "30   SEIZE CLERK", "* a comment line with some words in it",
        "40 TIM FUNCTION RN1,C5", " 0,0/.5,1.2/.75,2.2/.9,3.4/1,5", "50 ADVANCE FN$TIM", "60 TERMINATE 1"};
    std::string model;
    model.reserve(megabytes << 20);
    // Stops at the first whole line that reaches the size, so the model may run slightly over. The
    // eight statements with their line ends take 182 bytes: for 1 MiB, 5761 rounds give 1,048,502
    // bytes, and four more lines end at 1,048,593, 17 over.
    for (std::size_t i = 0; model.size() < (megabytes << 20); ++i) {
        model += statements[i % 8];
        model += "\r\n";
    }
    return model;
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double copyByBlocks(FileSystem& fileSystem, const std::string& from, const std::string& to) {
    const auto start = Clock::now();
    const OpenResult in = fileSystem.openExisting(from);
    const OpenResult out = fileSystem.openOrCreate(to);
    // The target may still hold the output of an earlier run, so it is emptied before the first
    // block is written.
    fileSystem.truncate(out.handle);
    std::vector<char> block(diskBlockSize);
    for (;;) {
        const TransferResult got = fileSystem.readBlock(in.handle, block.data(), block.size());
        if (got.count == 0) break;
        // Writes the count actually read, not the block size, so a short last block adds no stale
        // bytes from the buffer.
        fileSystem.writeBlock(out.handle, block.data(), got.count);
    }
    fileSystem.close(in.handle);
    fileSystem.close(out.handle);
    return seconds(start);
}

// Same reading loop as copyByLines without the writes, so the difference between the two times
// approximates the cost of writing lines.
double readLines(FileSystem& fileSystem, const std::string& from) {
    NoDevices devices;
    FileTable files{fileSystem, devices};
    const auto start = Clock::now();
    openForReading(files, 1, TextValue{from});
    TextValue line;
    while (!atEndOfFile(files, 1)) readLineInto(files, 1, line);
    closeAllFiles(files);
    return seconds(start);
}

double copyByLines(FileSystem& fileSystem, const std::string& from, const std::string& to, std::size_t& lines) {
    NoDevices devices;
    FileTable files{fileSystem, devices};
    const auto start = Clock::now();
    openForReading(files, 1, TextValue{from});
    openForWriting(files, 2, TextValue{to});
    TextValue line;
    // Reset on each call, so the caller's count is that of one run, not the sum of three.
    lines = 0;
    while (!atEndOfFile(files, 1)) {
        readLineInto(files, 1, line);
        writeLine(files, 2, line);
        ++lines;
    }
    // Closed before the clock is read, so any work left to closing counts in the time.
    closeAllFiles(files);
    return seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    const std::filesystem::path directory = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    const std::string from = (directory / "files_benchmark_old.gps").string();
    const std::string to = (directory / "files_benchmark_new.gps").string();
    const std::string model = makeModel(megabytes);
    // The temporary stream closes at the end of this statement, so the whole model is written out
    // before the first copy opens it. Binary mode keeps each CR LF as it stands, which the size
    // check relies on.
    std::ofstream(from, std::ios::binary) << model;

    FileSystem& fileSystem = platformFileSystem();
    std::size_t lines = 0;
    copyByBlocks(fileSystem, from, to);  // warms the page cache
    // The best of three runs of each, so a busy moment of the machine does not count.
    double blockTime = 1e9, readTime = 1e9, lineTime = 1e9;
    for (int run = 0; run < 3; ++run) {
        blockTime = std::min(blockTime, copyByBlocks(fileSystem, from, to));
        readTime = std::min(readTime, readLines(fileSystem, from));
        lineTime = std::min(lineTime, copyByLines(fileSystem, from, to, lines));
    }
    const double size = static_cast<double>(model.size()) / (1 << 20);
    std::printf("model: %.0f MiB, %zu lines\n", size, lines);
    std::printf("block copy:         %7.3f s  %8.1f MiB/s\n", blockTime, size / blockTime);
    // Seconds times 1e9 over lines: 0.5 s for 5,000,000 lines prints as 100 ns a line.
    std::printf("lines read only:    %7.3f s  %8.1f MiB/s  (%.0f ns a line)\n", readTime, size / readTime,
                readTime * 1e9 / static_cast<double>(lines));
    std::printf("line by line copy:  %7.3f s  %8.1f MiB/s  (%.2f x the block copy, %.0f ns a line)\n", lineTime,
                size / lineTime, lineTime / blockTime, lineTime * 1e9 / static_cast<double>(lines));
    // Compares lengths only, not contents; the result also becomes the exit status.
    const bool same = std::filesystem::file_size(to) == model.size();
    std::printf("output size %s\n", same ? "matches" : "DIFFERS");
    std::filesystem::remove(from);
    std::filesystem::remove(to);
    return same ? 0 : 1;
}
