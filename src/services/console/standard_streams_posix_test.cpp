// The standard streams over real descriptors: pipes stand in for standard input and output.

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "services/console/standard_streams.h"

namespace renumber {
namespace {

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
    void put(std::string_view bytes) const {
        ASSERT_EQ(::write(writeEnd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What can be read now, without waiting.
    std::string drain() const {
        ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) | O_NONBLOCK);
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
    input.put(std::string("a\0\xff", 3));
    EXPECT_TRUE(streams->byteWaiting());
    EXPECT_EQ(streams->readByte(), std::uint8_t{'a'});
    EXPECT_TRUE(streams->byteWaiting());  // buffered now
    EXPECT_EQ(streams->readByte(), std::uint8_t{0});
    EXPECT_EQ(streams->readByte(), std::uint8_t{255});
    input.closeWrite();
    EXPECT_EQ(streams->readByte(), std::nullopt);
    EXPECT_EQ(streams->readByte(), std::nullopt);
}

TEST(DescriptorStreams, DiscardDropsWhatWasReadAhead) {
    Pipe input;
    Pipe output;
    auto streams = openDescriptorStreams(input.readEnd, output.writeEnd);
    input.put("abc");
    EXPECT_EQ(streams->readByte(), std::uint8_t{'a'});
    streams->discardBuffered();
    input.put("d");
    EXPECT_EQ(streams->readByte(), std::uint8_t{'d'});
}

TEST(DescriptorStreams, OutputIsCollectedUntilFlushOrAFullBlock) {
    Pipe input;
    Pipe output;
    auto streams = openDescriptorStreams(input.readEnd, output.writeEnd);
    streams->write("prompt: ");
    EXPECT_EQ(output.drain(), "");
    streams->flush();
    EXPECT_EQ(output.drain(), "prompt: ");
    const std::string big(5000, 'x');
    streams->write(big);
    EXPECT_EQ(output.drain(), big);
}

TEST(DescriptorStreams, FlushHappensWhenTheStreamsGo) {
    Pipe input;
    Pipe output;
    openDescriptorStreams(input.readEnd, output.writeEnd)->write("last words");
    EXPECT_EQ(output.drain(), "last words");
}

TEST(DescriptorStreams, AClosedOutputIsIgnored) {
    std::signal(SIGPIPE, SIG_IGN);  // as the program does at start
    Pipe input;
    Pipe output;
    auto streams = openDescriptorStreams(input.readEnd, output.writeEnd);
    output.closeRead();
    EXPECT_NO_THROW({
        streams->write("nobody reads this");
        streams->flush();
        streams->write(std::string(10000, 'y'));
        streams->flush();
    });
}

TEST(DescriptorStreams, AnUnreadableInputCountsAsEnded) {
    Pipe output;
    auto streams = openDescriptorStreams(-1, output.writeEnd);
    EXPECT_EQ(streams->readByte(), std::nullopt);
}

}  // namespace
}  // namespace renumber
