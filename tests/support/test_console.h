#pragma once
// A console over an in-memory terminal and in-memory streams, for every test that needs one.

#include <string>
#include <string_view>
#include <vector>

#include "services/console/console.h"
#include "services/console/dialogue.h"
#include "support/memory_streams.h"
#include "support/memory_terminal.h"

namespace renumber {

struct ConsoleSetup {
    bool inputFromConsole = true;
    bool outputToConsole = true;
    int width = 80;
    int height = 25;
    CellPosition start{1, 1};
    std::string input;  // standard input, when it is not the console (or in line mode)
    bool lineMode = false;
    /// A terminal that cannot place its cursor: both sides are the console, and the typed
    /// lines `bytes` come through the streams.
    ConsoleSetup& inLineMode(std::string_view bytes) {
        lineMode = true;
        input = bytes;
        return *this;
    }

    ConsoleSetup& inputFromStreams(std::string_view bytes = {}) {
        inputFromConsole = false;
        input = bytes;
        return *this;
    }
    ConsoleSetup& outputToStreams() {
        outputToConsole = false;
        return *this;
    }
    ConsoleSetup& size(int columns, int rows) {
        width = columns;
        height = rows;
        return *this;
    }
    ConsoleSetup& startAt(int row, int column) {
        start = {row, column};
        return *this;
    }
};

struct TestConsole {
    explicit TestConsole(const ConsoleSetup& setup = {})
        : terminal(setup.width, setup.height, setup.start),
          streams(setup.input),
          handle(makeConsole(ConsoleParts{terminal, &terminal, streams, std::chrono::milliseconds(0), setup.lineMode},
                             setup.inputFromConsole, setup.outputToConsole)),
          console(*handle) {}

    CellPosition cursor() const { return {console.screen.row, console.screen.column}; }

    MemoryTerminal terminal;
    MemoryStreams streams;
    std::unique_ptr<Console> handle;
    Console& console;
};

inline Key key(KeyName name) {
    return Key{name, 0};
}

inline Key ctrl(char letter) {
    return Key{KeyName::Character, static_cast<std::uint8_t>(letter - 'A' + 1)};
}

inline Key character(unsigned code) {
    return Key{KeyName::Character, static_cast<std::uint8_t>(code)};
}

inline const Key enterKey{KeyName::Character, 13};

inline std::vector<Key> typed(std::string_view text) {
    std::vector<Key> keys;
    for (const char c : text) {
        keys.push_back(character(static_cast<unsigned char>(c)));
    }
    return keys;
}

inline void press(MemoryTerminal& terminal, const std::vector<Key>& keys) {
    for (const Key& k : keys) {
        terminal.pressKey(k);
    }
}

}  // namespace renumber
