// The standard streams over real descriptors: pipes stand in for standard input and output.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "services/console/standard_streams.h"

namespace renumber {
namespace {

// Owns both ends of a pipe. A closed end is set to -1, so a test can close one early and the
// destructor then passes over it.
struct Pipe {
    Pipe() {
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << "pipe";
        }
        readEnd = fds[0];
        writeEnd = fds[1];
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (readEnd >= 0) ::close(readEnd);
        readEnd = -1;
    }
    void closeWrite() {
        if (writeEnd >= 0) ::close(writeEnd);
        writeEnd = -1;
    }
    // A fatal assertion returns from the function it stands in, so this has to return void.
    void put(std::string_view bytes) const {
        ASSERT_EQ(::write(writeEnd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What can be read now, without waiting.
    std::string drain() const {
        ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) | O_NONBLOCK);
        // The non-blocking flag belongs to the open pipe and stays set after this call. The loop
        // below then stops at an error when the pipe is empty, or at 0 when no writer is left.
        std::string bytes;
        char block[8192];
        for (ssize_t n; (n = ::read(readEnd, block, sizeof block)) > 0;) {
            bytes.append(block, static_cast<std::size_t>(n));
        }
        return bytes;
    }
    int readEnd = -1;
    int writeEnd = -1;
};

TEST(DescriptorStreams, ReadsBytesUntilTheInputEnds) {
    Pipe input;
    Pipe output;
    auto streams = openDescriptorStreams(input.readEnd, output.writeEnd);
    EXPECT_FALSE(streams->byteWaiting());
    // The explicit length keeps the zero byte and the one after it; without it the string would
    // end after the a.
    input.put(std::string("a\0\xff", 3));
    EXPECT_TRUE(streams->byteWaiting());
    EXPECT_EQ(streams->readByte(), std::uint8_t{'a'});
    EXPECT_TRUE(streams->byteWaiting());
    EXPECT_EQ(streams->readByte(), std::uint8_t{0});
    // The highest byte value must come back as data and not be mistaken for the end.
    EXPECT_EQ(streams->readByte(), std::uint8_t{255});
    // An empty pipe with an open writer makes a read wait; the end shows only once the writer is
    // closed. It is then read twice, because the end has to repeat.
    input.closeWrite();
    EXPECT_EQ(streams->readByte(), std::nullopt);
    EXPECT_EQ(streams->readByte(), std::nullopt);
}

// The kinds of standard input a script gives: a file, a pipe (also a here-document), a socket.
// `put` adds bytes at the end while the input is open; nothing is taken from it but by the
// streams, so `rest` tells exactly what they left for the next reader.
class Input {
public:
    virtual ~Input() = default;
    virtual int descriptor() const = 0;
    virtual void put(std::string_view bytes) = 0;
    virtual std::string rest() = 0;
};

// An input read through one descriptor and written through another, both its own.
class TwoEndedInput : public Input {
public:
    ~TwoEndedInput() override {
        ::close(writer_);
        ::close(reader_);
    }
    int descriptor() const override { return reader_; }
    void put(std::string_view bytes) override {
        ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::string rest() override {
        std::string bytes;
        char block[256];
        for (ssize_t n; (n = readWaiting(block, sizeof block)) > 0;) bytes.append(block, static_cast<std::size_t>(n));
        return bytes;
    }

protected:
    TwoEndedInput(int reader, int writer) : reader_(reader), writer_(writer) {}
    // Must return 0 or less when nothing is left, without waiting, or rest() would never finish.
    virtual ssize_t readWaiting(char* block, std::size_t size) = 0;

    int reader_ = -1;
    int writer_ = -1;
};

// An unlinked temporary file, open once for writing and once for reading.
class FileInput final : public TwoEndedInput {
public:
    FileInput() : TwoEndedInput(-1, -1) {
        std::string name = (std::filesystem::temp_directory_path() / "renumber-input-XXXXXX").string();
        // mkstemp writes the final name over the X characters, so it needs the string's own
        // buffer.
        writer_ = ::mkstemp(name.data());
        // A second open gives the reader its own offset. With a duplicate of writer_ the two would
        // share one, and each put would move the read position past the new bytes.
        reader_ = ::open(name.c_str(), O_RDONLY);
        ::unlink(name.c_str());
    }

private:
    // At the end of a regular file read gives 0 at once, so nothing is needed here to avoid a
    // wait.
    ssize_t readWaiting(char* block, std::size_t size) override { return ::read(reader_, block, size); }
};

class PipeInput final : public Input {
public:
    int descriptor() const override { return pipe_.readEnd; }
    void put(std::string_view bytes) override { pipe_.put(bytes); }
    std::string rest() override { return pipe_.drain(); }

private:
    Pipe pipe_;
};

class SocketInput final : public TwoEndedInput {
public:
    SocketInput() : TwoEndedInput(-1, -1) {
        int ends[2] = {-1, -1};
        // Not a fatal assertion, because a constructor cannot hold the return that one makes.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        reader_ = ends[0];
        writer_ = ends[1];
    }

private:
    ssize_t readWaiting(char* block, std::size_t size) override {
        // The flag covers this one call. Setting O_NONBLOCK on the socket would change the reads
        // of the streams under test as well.
        return ::recv(reader_, block, size, MSG_DONTWAIT);
    }
};

using MakeInput = std::unique_ptr<Input> (*)();

// The members depend on their order: streams is built last, from the descriptors of the other two,
// and destroyed first, so its final flush still finds the output open.
class EveryInput : public ::testing::TestWithParam<MakeInput> {
protected:
    std::unique_ptr<Input> input = GetParam()();
    Pipe output;
    std::unique_ptr<StandardStreams> streams = openDescriptorStreams(input->descriptor(), output.writeEnd);
};

TEST_P(EveryInput, TakesOnlyTheBytesItReads) {
    input->put("OLD.GPS\rNEW.GPS\r");
    for (char expected : std::string_view("OLD.GPS\r")) {
        EXPECT_EQ(streams->readByte(), static_cast<std::uint8_t>(expected));
    }
    // Both names were put in together, so one read of 16 bytes would have left nothing here.
    EXPECT_EQ(input->rest(), "NEW.GPS\r");
}

TEST_P(EveryInput, TakesAWaitingByteOnlyWhenItIsTheOneAskedFor) {
    input->put("\nX");
    EXPECT_TRUE(streams->takeWaitingByte(10));
    EXPECT_FALSE(streams->takeWaitingByte(10));  // an X is next: it stays
    EXPECT_EQ(streams->readByte(), std::uint8_t{'X'});
    input->put("\nY");
    // In the pipe case the refused X was copied into the private pipe and read out again. Had it
    // stayed there, it would be compared here in place of the new line feed.
    EXPECT_TRUE(streams->takeWaitingByte(10));
    EXPECT_EQ(input->rest(), "Y");
}

TEST_P(EveryInput, NeverWaitsForAByteThatIsNotThere) {
    // The writer stays: a wait here would never end.
    EXPECT_FALSE(streams->takeWaitingByte(10));
    input->put("\n");
    EXPECT_TRUE(streams->takeWaitingByte(10));
    // The line feed was really taken by the call before, not just looked at: a second try finds
    // nothing.
    EXPECT_FALSE(streams->takeWaitingByte(10));
    EXPECT_EQ(input->rest(), "");
}

// Runs each EveryInput test once per kind. The template argument turns the three lambdas, each of
// its own type, into one pointer type. The names at the end go by index, so they must follow the
// order of the values.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryInput,
    ::testing::Values<MakeInput>([]() -> std::unique_ptr<Input> { return std::make_unique<FileInput>(); },
                                 []() -> std::unique_ptr<Input> { return std::make_unique<PipeInput>(); },
                                 []() -> std::unique_ptr<Input> { return std::make_unique<SocketInput>(); }),
    [](const auto& info) { return std::string(info.index == 0 ? "File" : info.index == 1 ? "Pipe" : "Socket"); });

TEST(DescriptorStreams, OutputIsCollectedUntilFlushOrAFullBlock) {
    Pipe input;
    Pipe output;
    auto streams = openDescriptorStreams(input.readEnd, output.writeEnd);
    streams->write("prompt: ");
    // Eight bytes are far below the block of 4096, so they stay collected.
    EXPECT_EQ(output.drain(), "");
    streams->flush();
    EXPECT_EQ(output.drain(), "prompt: ");
    const std::string big(5000, 'x');
    // 5000 bytes pass the block size, so write flushes by itself, and sends everything pending
    // rather than the first 4096 bytes.
    streams->write(big);
    EXPECT_EQ(output.drain(), big);
}

TEST(DescriptorStreams, FlushHappensWhenTheStreamsGo) {
    Pipe input;
    Pipe output;
    // The temporary pointer is destroyed at the end of this statement, so the destructor's flush
    // has run before the drain.
    openDescriptorStreams(input.readEnd, output.writeEnd)->write("last words");
    EXPECT_EQ(output.drain(), "last words");
}

// Output that cannot be written is dropped, the run goes on, and closing the output tells the
// first error: a reader that has gone, a full device, a descriptor not open for writing.
TEST(DescriptorStreams, AFailedOutputTakesNothingMoreAndTellsItsFirstErrorAtTheClose) {
    // With the default action the first write to a pipe without a reader would end the test
    // process; ignored, it fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);  // as the program does at start
    struct Case {
        const char* name;
        // Gives a descriptor that closeOutput will close, which is why ReaderGone hands over a
        // duplicate: spare still closes its own write end.
        int (*open)(Pipe& pipe);
        int error;
    };
    const Case cases[] = {
        {"ReaderGone", [](Pipe& pipe) { pipe.closeRead(); return ::dup(pipe.writeEnd); }, EPIPE},
        {"FullDevice", [](Pipe&) { return ::open("/dev/full", O_WRONLY); }, ENOSPC},
        {"NotForWriting", [](Pipe&) { return ::open("/dev/null", O_RDONLY); }, EBADF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe input;
        Pipe spare;
        const int output = c.open(spare);
        ASSERT_GE(output, 0);
        auto streams = openDescriptorStreams(input.readEnd, output);
        // The first 17 bytes are only collected, so the failure comes at the flush. The 10000
        // after it exceed a block and would try the descriptor again if the output were not marked
        // broken.
        EXPECT_NO_THROW({
            streams->write("nobody reads this");
            streams->flush();
            streams->write(std::string(10000, 'y'));
            streams->flush();
        });
        EXPECT_EQ(streams->closeOutput(), c.error);
        EXPECT_EQ(::fcntl(output, F_GETFD), -1) << "closed";
    }
}

TEST(DescriptorStreams, ClosingAGoodOutputSendsTheRestAndEndsIt) {
    Pipe input;
    Pipe output;
    auto streams = openDescriptorStreams(input.readEnd, output.writeEnd);
    streams->write("last words");
    EXPECT_EQ(streams->closeOutput(), 0);
    EXPECT_EQ(output.drain(), "last words");
    char byte = 0;
    // The drain left this end non-blocking, so an open writer would give -1 here; 0 means the last
    // write end is closed.
    EXPECT_EQ(::read(output.readEnd, &byte, 1), 0) << "the reader sees the end";
    // Otherwise the Pipe destructor would close the same number again, which could by then belong
    // to another descriptor.
    output.writeEnd = -1;  // closed by the streams
    streams->write("after the end");
    // The destructor flushes too, so this checks that neither the late write nor the destruction
    // sends anything.
    streams.reset();
    EXPECT_EQ(output.drain(), "");
}

TEST(DescriptorStreams, ATerminalOutputStaysOpenForTheConsole) {
    // A pseudo-terminal gives an output that isatty accepts, and that makes closeOutput skip the
    // close. Its other side has to be granted and unlocked before it can be opened.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    Pipe input;
    auto streams = openDescriptorStreams(input.readEnd, terminal);
    streams->write("x");
    EXPECT_EQ(streams->closeOutput(), 0);
    EXPECT_NE(::fcntl(terminal, F_GETFD), -1);
    ::close(terminal);
    ::close(master);
}

TEST(DescriptorStreams, AnUnreadableInputCountsAsEnded) {
    Pipe output;
    // With descriptor -1 the read fails instead of giving 0, so this takes the error path of
    // readByte, which ends in the same nullopt.
    auto streams = openDescriptorStreams(-1, output.writeEnd);
    EXPECT_EQ(streams->readByte(), std::nullopt);
}

}  // namespace
}  // namespace renumber
