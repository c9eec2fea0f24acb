#include "services/console/console_input.h"

#include <array>
#include <deque>
#include <thread>
#include <vector>

namespace renumber {

namespace {

class KeyboardInput final : public ConsoleInput {
public:
    KeyboardInput(Keyboard& keyboard, std::chrono::milliseconds pause, ConsoleScreen& screen)
        : keyboard_(keyboard), pause_(pause), screen_(screen) {}

    std::optional<EntryKey> readKey() override {
        if (!held_.empty()) {
            const Key key = held_.front();
            held_.pop_front();
            return entryKeyFor(key);
        }
        const std::optional<Key> key = keyboard_.readKey();
        return key ? std::optional(entryKeyFor(*key)) : std::nullopt;
    }
    bool keyWaiting() override { return !held_.empty() || keyboard_.keyWaiting(); }
    // The keys before the break need not be kept: a break discards what was typed ahead.
    bool breakTyped() override {
        while (keyboard_.keyWaiting()) {
            const std::optional<Key> key = keyboard_.readKey();
            if (!key) return false;
            if (entryKeyFor(*key).action == EntryAction::Break) return true;
            // A full keyboard buffer takes no more keys, but a break is still seen.
            if (held_.size() < mostKeysHeld) held_.push_back(*key);
        }
        return false;
    }
    void discardTypeAhead() override {
        held_.clear();
        keyboard_.discardTypeAhead();
    }
    void waitForAnyKey() override {
        std::this_thread::sleep_for(pause_);
        discardTypeAhead();
        // A change of the window's size is no key press.
        for (auto key = keyboard_.readKey(); key && key->name == KeyName::WindowResized; key = keyboard_.readKey()) {
            followWindowSize(screen_);
            flushScreen(screen_);
        }
    }

private:
    // As many as a terminal's input queue holds of the shortest keys.
    static constexpr std::size_t mostKeysHeld = 4096;

    Keyboard& keyboard_;
    std::chrono::milliseconds pause_;
    ConsoleScreen& screen_;
    std::deque<Key> held_;  // typed ahead, taken from the keyboard while a break was looked for
};

class StreamInput : public ConsoleInput {
public:
    StreamInput(StandardStreams& streams, bool script) : streams_(streams), script_(script) {}

    std::optional<EntryKey> readKey() override {
        const std::optional<std::uint8_t> byte = readAnswerByte();
        return byte ? std::optional(entryKeyForByte(*byte)) : std::nullopt;
    }
    bool keyWaiting() override { return heldFrom_ < held_.size() || streams_.byteWaiting(); }
    // The bytes of a redirected standard input belong to whoever reads next: none are dropped.
    void discardTypeAhead() override {}
    void waitForAnyKey() override {}
    bool fromScript() const override { return script_; }

protected:
    // 13, 10 and 13 10 each end an answer: the 10 of a 13 10 is taken with the 13 when it is
    // already there, or skipped as the first byte of the next answer when it comes later.
    // Nothing beyond the answer is taken or waited for.
    std::optional<std::uint8_t> readAnswerByte() {
        std::optional<std::uint8_t> byte = nextByte();
        if (lineFeedMayFollow_) {
            lineFeedMayFollow_ = false;
            if (byte == lineFeed) {
                byte = nextByte();
            }
        }
        if (byte == carriageReturn) {
            lineFeedMayFollow_ = !streams_.takeWaitingByte(lineFeed);
        }
        return byte;
    }

    static constexpr std::uint8_t carriageReturn = 13;
    static constexpr std::uint8_t lineFeed = 10;

    StandardStreams& streams_;

private:
    std::optional<std::uint8_t> nextByte() {
        if (!startLookedAt_) {
            startLookedAt_ = true;
            if (script_) {
                skipByteOrderMark();
            }
        }
        if (heldFrom_ < held_.size()) {
            return held_[heldFrom_++];
        }
        return streams_.readByte();
    }

    // Each byte is read only while those before it match the mark, so nothing after the mark,
    // or after the first byte that is not the mark's, is taken. Bytes of a partial mark are
    // the answer's own and are held for it. A 13 can only be the last one held, so its 10
    // is still looked for in the input itself.
    void skipByteOrderMark() {
        for (const std::uint8_t markByte : byteOrderMark) {
            const std::optional<std::uint8_t> byte = streams_.readByte();
            if (!byte) {
                return;
            }
            held_.push_back(*byte);
            if (*byte != markByte) {
                return;
            }
        }
        held_.clear();
    }

    static constexpr std::array<std::uint8_t, 3> byteOrderMark = {0xEF, 0xBB, 0xBF};

    bool script_;
    bool lineFeedMayFollow_ = false;  // the last answer ended in a 13 whose 10 was not there yet
    bool startLookedAt_ = false;
    std::vector<std::uint8_t> held_;  // read while looking for the mark, not yet handed on
    std::size_t heldFrom_ = 0;
};

// A terminal that edits its lines itself hands over whole lines; it is still a keyboard, so
// what was typed ahead is dropped, and the final key wait ends with the next line.
class LineInput final : public StreamInput {
public:
    LineInput(StandardStreams& streams, std::chrono::milliseconds pause)
        : StreamInput(streams, false), pause_(pause) {}

    void discardTypeAhead() override { streams_.discardTypedAhead(); }
    void waitForAnyKey() override {
        std::this_thread::sleep_for(pause_);
        streams_.discardTypedAhead();
        for (std::optional<std::uint8_t> byte = readAnswerByte(); byte && *byte != carriageReturn && *byte != lineFeed;
             byte = readAnswerByte()) {
        }
    }

private:
    std::chrono::milliseconds pause_;
};

}  // namespace

std::unique_ptr<ConsoleInput> makeKeyboardInput(Keyboard& keyboard, std::chrono::milliseconds pause,
                                                ConsoleScreen& screen) {
    return std::make_unique<KeyboardInput>(keyboard, pause, screen);
}

std::unique_ptr<ConsoleInput> makeStreamInput(StandardStreams& streams) {
    return std::make_unique<StreamInput>(streams, true);
}

std::unique_ptr<ConsoleInput> makeLineInput(StandardStreams& streams, std::chrono::milliseconds pause) {
    return std::make_unique<LineInput>(streams, pause);
}

}  // namespace renumber
