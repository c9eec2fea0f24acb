// Standard input and output as Windows handles: byte for byte, no text mode, and the input
// never read past what was taken.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/console/standard_streams.h"
#include "support/real_directory.h"

namespace renumber::testing {
namespace {

struct Pipe {
    Pipe() { EXPECT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16)); }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (readEnd != nullptr) ::CloseHandle(readEnd);
        readEnd = nullptr;
    }
    void closeWrite() {
        if (writeEnd != nullptr) ::CloseHandle(writeEnd);
        writeEnd = nullptr;
    }
    void put(std::string_view bytes) const {
        DWORD written = 0;
        ::WriteFile(writeEnd, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    std::string take() const {
        std::string bytes(4096, '\0');
        DWORD count = 0;
        ::ReadFile(readEnd, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr);
        bytes.resize(count);
        return bytes;
    }
    PlatformHandle reading() const { return reinterpret_cast<PlatformHandle>(readEnd); }
    PlatformHandle writing() const { return reinterpret_cast<PlatformHandle>(writeEnd); }
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
};

TEST(WindowsStandardStreams, BytesGoThroughUnchangedBothWays) {
    Pipe input, output;
    const std::string every = std::string("\x1a\r\n\n\0\xff", 6) + "end";
    input.put(every);
    input.closeWrite();
    auto streams = openDescriptorStreams(input.reading(), output.writing());
    std::string read;
    while (const auto byte = streams->readByte()) read += static_cast<char>(*byte);
    EXPECT_EQ(read, every);  // byte 26 ends nothing, LF stays LF
    streams->write(every);
    streams->flush();
    EXPECT_EQ(output.take(), every);
}

TEST(WindowsStandardStreams, AFileIsNeverReadPastTheByteTaken) {
    const auto file = std::filesystem::temp_directory_path() / "renumber-streams-input";
    putFileBytes(file, "A\r\nB\rC");
    const HANDLE handle = ::CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    Pipe output;
    {
        auto streams = openDescriptorStreams(reinterpret_cast<PlatformHandle>(handle), output.writing());
        EXPECT_TRUE(streams->byteWaiting());
        EXPECT_EQ(streams->readByte(), 'A');
        EXPECT_FALSE(streams->takeWaitingByte('\n'));  // the CR is next, and stays
        EXPECT_EQ(streams->readByte(), '\r');
        EXPECT_TRUE(streams->takeWaitingByte('\n'));
        EXPECT_EQ(streams->readByte(), 'B');
        EXPECT_EQ(streams->readByte(), '\r');
        EXPECT_FALSE(streams->takeWaitingByte('\n'));
    }
    // The next reader of the same handle goes on right after the bytes taken.
    char next = 0;
    DWORD count = 0;
    ASSERT_TRUE(::ReadFile(handle, &next, 1, &count, nullptr));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(next, 'C');
    ::CloseHandle(handle);
    std::filesystem::remove(file);
}

TEST(WindowsStandardStreams, AnOutputWhoseReaderHasGoneFailsOnceAndTakesNothingMore) {
    Pipe input, output;
    output.closeRead();
    auto streams = openDescriptorStreams(input.reading(), output.writing());
    streams->write("lost");
    streams->flush();
    streams->write("also lost");
    const int error = streams->closeOutput();
    EXPECT_TRUE(error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) << error;
    output.writeEnd = nullptr;  // closed by closeOutput
}

TEST(WindowsStandardStreams, TheEndOfAPipeEndsTheInput) {
    Pipe input, output;
    input.put("x");
    input.closeWrite();
    auto streams = openDescriptorStreams(input.reading(), output.writing());
    EXPECT_EQ(streams->readByte(), 'x');
    EXPECT_EQ(streams->readByte(), std::nullopt);
    EXPECT_EQ(streams->readByte(), std::nullopt);
}

}  // namespace
}  // namespace renumber::testing
