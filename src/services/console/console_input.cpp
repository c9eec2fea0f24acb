#include "services/console/console_input.h"

#include <thread>

namespace renumber {

namespace {

class KeyboardInput final : public ConsoleInput {
public:
    KeyboardInput(Keyboard& keyboard, std::chrono::milliseconds pause) : keyboard_(keyboard), pause_(pause) {}

    std::optional<EntryKey> readKey() override {
        const std::optional<Key> key = keyboard_.readKey();
        return key ? std::optional(entryKeyFor(*key)) : std::nullopt;
    }
    bool keyWaiting() override { return keyboard_.keyWaiting(); }
    void discardTypeAhead() override { keyboard_.discardTypeAhead(); }
    void waitForAnyKey() override {
        std::this_thread::sleep_for(pause_);
        keyboard_.discardTypeAhead();
        (void)keyboard_.readKey();
    }

private:
    Keyboard& keyboard_;
    std::chrono::milliseconds pause_;
};

class StreamInput final : public ConsoleInput {
public:
    explicit StreamInput(StandardStreams& streams) : streams_(streams) {}

    std::optional<EntryKey> readKey() override {
        const std::optional<std::uint8_t> byte = streams_.readByte();
        return byte ? std::optional(entryKeyForByte(*byte)) : std::nullopt;
    }
    bool keyWaiting() override { return streams_.byteWaiting(); }
    void discardTypeAhead() override { streams_.discardBuffered(); }
    void waitForAnyKey() override {}

private:
    StandardStreams& streams_;
};

}  // namespace

std::unique_ptr<ConsoleInput> makeKeyboardInput(Keyboard& keyboard, std::chrono::milliseconds pause) {
    return std::make_unique<KeyboardInput>(keyboard, pause);
}

std::unique_ptr<ConsoleInput> makeStreamInput(StandardStreams& streams) {
    return std::make_unique<StreamInput>(streams);
}

}  // namespace renumber
