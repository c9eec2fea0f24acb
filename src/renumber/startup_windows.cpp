#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "renumber/startup.h"
#include "services/console/console.h"
#include "services/console/standard_streams.h"
#include "services/errors/signals.h"
#include "services/terminal/console_window.h"
#include "services/terminal/console_window_display.h"
#include "services/terminal/unseen_display.h"
#include "services/text/wide_text.h"

namespace renumber {

namespace {

// A handle of the console itself, not a file or a pipe that stands for one.
bool isConsole(DWORD stream) {
    const HANDLE handle = ::GetStdHandle(stream);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_CHAR &&
           ::GetConsoleMode(handle, &mode);
}

}  // namespace

std::span<const char* const> programArguments(int, char**) {
    // The first thing the program does: from here on the C streams, which --help and the
    // refusals of arguments use, write their bytes as they are, with no CR put before an LF.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    static std::vector<std::string> arguments;
    static std::vector<const char*> pointers;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 1; wide != nullptr && i < count; ++i) {
        const std::wstring_view argument(wide[i]);
        arguments.push_back(narrowText(std::u16string_view(reinterpret_cast<const char16_t*>(argument.data()),
                                                           argument.size())));
    }
    if (wide != nullptr) ::LocalFree(wide);
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    return pointers;
}

void prepareProcess() {
    // A standard handle that was never given is no number another file could take: its reads
    // and writes fail as those of a closed descriptor do.
    installSignalHandlers();
}

bool standardInputWasClosed() {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    return input == nullptr || input == INVALID_HANDLE_VALUE;
}

PlatformConsole openPlatformConsole() {
    const bool inputIsConsole = isConsole(STD_INPUT_HANDLE);
    const bool outputIsConsole = isConsole(STD_OUTPUT_HANDLE);
    PlatformConsole platform;
    std::unique_ptr<ConsoleWindow> window;
    if (inputIsConsole || outputIsConsole) window = openConsoleWindow(inputIsConsole, outputIsConsole);
    // A console that cannot be used counts as none: both sides then go through the streams.
    const bool real = window != nullptr;
    if (window) {
        platform.display = std::make_unique<ConsoleWindowDisplay>(window->cells());
    } else {
        platform.display = std::make_unique<UnseenDisplay>();
    }
    platform.keyboard = std::move(window);
    platform.streams = openStandardStreams();
    ConsoleParts parts{*platform.display, platform.keyboard.get(), *platform.streams};
    platform.console = makeConsole(parts, real && inputIsConsole, real && outputIsConsole);
    return platform;
}

}  // namespace renumber
