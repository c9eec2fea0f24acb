// Prints the processor time of the pass alone over a model held in memory: the old model file
// is read from memory and the new one is counted and dropped, so no time goes to the kernel
// and two builds of the pass compare closely on a busy machine.
//   pass_bench MODEL [RUNS]

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "renumber/pass/model_pass.h"
#include "renumber/pass/pass_state.h"
#include "services/files/console_devices.h"
#include "services/files/file_system.h"
#include "services/files/file_table.h"
#include "services/files/model_files.h"

namespace {

using namespace renumber;

class NoDevices final : public ConsoleDevices {
public:
    void writeToScreen(std::string_view) override {}
    void writeToStandardOutput(std::string_view) override {}
};

// The old model file, held in memory, and a new model file that only counts its bytes.
class MemoryFileSystem final : public FileSystem {
public:
    static constexpr FileHandle oldHandle = 3;
    static constexpr FileHandle newHandle = 4;

    explicit MemoryFileSystem(std::string model) : model_(std::move(model)) {}
    std::size_t written() const { return written_; }

    OpenResult openExisting(const std::string& name) override {
        if (name != "/work/OLD.GPS") return {FileFault::NotFound, -1};
        read_ = 0;
        return {FileFault::None, oldHandle};
    }
    OpenResult openOrCreate(const std::string&) override {
        written_ = 0;
        return {FileFault::None, newHandle};
    }
    OpenResult openDevice(const std::string&, bool) override { return {FileFault::NotFound, -1}; }
    FileFault truncate(FileHandle) override { return FileFault::None; }
    TransferResult readBlock(FileHandle, char* into, std::size_t capacity) override {
        const std::size_t count = std::min(capacity, model_.size() - read_);
        std::memcpy(into, model_.data() + read_, count);
        read_ += count;
        return {FileFault::None, count};
    }
    TransferResult writeBlock(FileHandle, const char*, std::size_t count) override {
        written_ += count;
        return {FileFault::None, count};
    }
    FileFault close(FileHandle) override { return FileFault::None; }
    FileStatus statusOf(FileHandle handle) override {
        FileStatus status;
        status.kind = FileKind::Regular;
        status.identity = {1, static_cast<std::uint64_t>(handle)};
        return status;
    }
    FileStatus statusOfName(const std::string& name) override {
        return name == "/work/OLD.GPS" ? statusOf(oldHandle) : statusOfFault(FileFault::NotFound);
    }
    OpenResult duplicateStandardStream(StandardStream) override { return {FileFault::NotFound, -1}; }
    DirectoryResult currentDirectory() override { return {FileFault::None, "/work"}; }
    std::size_t longestName() override { return 4095; }
    TemporaryResult createTemporaryBeside(const std::string& name) override {
        written_ = 0;
        return {FileFault::None, newHandle, name + ".unfinished"};
    }
    FileFault setOwnership(FileHandle, const FileOwnership&) override { return FileFault::None; }
    FileFault rename(const std::string&, const std::string&) override { return FileFault::None; }
    FileFault remove(const std::string&) override { return FileFault::None; }
    NameResult resolvedName(const std::string& name) override { return {FileFault::None, name}; }
    DirectoryResult temporaryDirectory() override { return {FileFault::None, "/tmp"}; }
    void keepTemporary(const std::string&) override {}

private:
    std::string model_;
    std::size_t read_ = 0;
    std::size_t written_ = 0;
};

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pass_bench MODEL [RUNS]\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "pass_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string model((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const auto lines = static_cast<double>(std::count(model.begin(), model.end(), '\n'));

    MemoryFileSystem fileSystem(std::move(model));
    NoDevices devices;
    std::vector<double> times;
    std::size_t written = 0;
    // One run more than counted: the first warms the caches and the file system's storage.
    for (int run = 0; run <= runs; ++run) {
        FileTable files(fileSystem, devices);
        PassState state;
        state.lineCounter = 10;
        state.increment = 10;
        openForReading(files, oldModelFile, TextValue("OLD.GPS"));
        openForWriting(files, newModelFile, TextValue("NEW.GPS"));
        const double start = threadSeconds();
        renumberModel(state, files);
        const double seconds = threadSeconds() - start;
        closeAllFiles(files);
        written = fileSystem.written();
        if (run > 0) times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("pass over %s: %d runs, min %.2f ms, median %.2f ms, max %.2f ms; %.2f ns a line; %zu bytes written\n",
                argv[1], runs, times.front() * 1e3, median * 1e3, times.back() * 1e3, median * 1e9 / lines, written);
    return 0;
}
