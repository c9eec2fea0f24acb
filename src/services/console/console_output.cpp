#include "services/console/console_output.h"

namespace renumber {

namespace {

constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;
constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view bellSequence = "\a";  // what sounds the bell of a stream
constexpr int maxStreamColumn = 255;  // never below W + 1, so the fit rule is unaffected

class ScreenOutput final : public ConsoleOutput {
public:
    explicit ScreenOutput(ConsoleScreen& screen) : screen_(screen) {}

    // Output goes where the window's size allows; an answer being typed follows the window
    // on its own.
    void write(std::string_view text) override {
        followWindowSize(screen_);
        screenWrite(screen_, text);
        flushScreen(screen_);
    }
    void endLine() override {
        followWindowSize(screen_);
        screenEndLine(screen_);
        flushScreen(screen_);
    }
    int column() const override { return screen_.column; }
    void bell() override {
        screen_.display.bell();
        flushScreen(screen_);
    }
    void writeStandardOutput(std::string_view bytes) override {
        followWindowSize(screen_);
        showDeviceBytes(screen_, bytes, true);
        flushScreen(screen_);
    }
    void writeScreenDevice(std::string_view bytes) override {
        followWindowSize(screen_);
        showDeviceBytes(screen_, bytes, false);
        flushScreen(screen_);
    }
    void transcribe(std::string_view) override {}
    void transcribeLineEnd() override {}
    void flush() override {}  // each write above is sent as it is made

private:
    ConsoleScreen& screen_;
};

// Counts the columns of what it writes, for the fit rule; a failed write is dropped by the
// streams without a word.
class StreamOutput final : public ConsoleOutput {
public:
    StreamOutput(StandardStreams& streams, bool answersEchoed) : streams_(streams), answersEchoed_(answersEchoed) {}

    void write(std::string_view text) override { writeCounted(text); }
    void endLine() override { writeCounted(lineEnd); }
    int column() const override { return column_; }
    void bell() override { streams_.write(bellSequence); }  // takes no column
    void writeStandardOutput(std::string_view bytes) override { writeCounted(bytes); }
    void writeScreenDevice(std::string_view bytes) override { writeCounted(bytes); }
    void transcribe(std::string_view answer) override {
        if (!answersEchoed_) {
            writeCounted(answer);
        }
    }
    void transcribeLineEnd() override {
        if (answersEchoed_) {
            column_ = 1;  // the terminal's echo of Enter
        } else {
            writeCounted(lineEnd);
        }
    }
    void flush() override { streams_.flush(); }

private:
    void writeCounted(std::string_view bytes) {
        streams_.write(bytes);
        for (const char c : bytes) {
            if (c == carriageReturn || c == lineFeed) {
                column_ = 1;
            } else if (column_ < maxStreamColumn) {
                ++column_;
            }
        }
    }

    StandardStreams& streams_;
    bool answersEchoed_;
    int column_ = 1;
};

}  // namespace

std::unique_ptr<ConsoleOutput> makeScreenOutput(ConsoleScreen& screen) {
    return std::make_unique<ScreenOutput>(screen);
}

std::unique_ptr<ConsoleOutput> makeStreamOutput(StandardStreams& streams) {
    return std::make_unique<StreamOutput>(streams, false);
}

std::unique_ptr<ConsoleOutput> makeLineOutput(StandardStreams& streams) {
    return std::make_unique<StreamOutput>(streams, true);
}

}  // namespace renumber
