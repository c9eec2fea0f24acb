// console_probe LOG PROGRAM [ARGUMENTS...]: runs PROGRAM on this console and writes to LOG what
// it did to the console: each change of the cursor's visibility and size while it runs, then
// whether the input and output modes, the cursor and the code pages are as they were found,
// and its exit status. Before the start it puts the console into a state of its own, so that a
// program that set the usual state instead of the one it found would be seen.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct ConsoleState {
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    CONSOLE_CURSOR_INFO cursor{};
    UINT inputCodePage = 0;
    UINT outputCodePage = 0;
};

ConsoleState stateNow(HANDLE input, HANDLE output) {
    ConsoleState state;
    ::GetConsoleMode(input, &state.inputMode);
    ::GetConsoleMode(output, &state.outputMode);
    ::GetConsoleCursorInfo(output, &state.cursor);
    state.inputCodePage = ::GetConsoleCP();
    state.outputCodePage = ::GetConsoleOutputCP();
    return state;
}

void compare(std::FILE* log, const char* what, unsigned long before, unsigned long after) {
    std::fprintf(log, "%s %s (%lu, %lu)\n", what, before == after ? "restored" : "CHANGED", before, after);
}

// The command line of the child: the arguments after PROGRAM's, as they came.
std::wstring childCommandLine() {
    std::wstring line = ::GetCommandLineW();
    // Skip the probe's own name and the log's.
    for (int skip = 0; skip < 2; ++skip) {
        std::size_t at = 0;
        while (at < line.size() && line[at] == L' ') ++at;
        bool quoted = false;
        while (at < line.size() && (quoted || line[at] != L' ')) {
            if (line[at] == L'"') quoted = !quoted;
            ++at;
        }
        line.erase(0, at);
    }
    while (!line.empty() && line[0] == L' ') line.erase(0, 1);
    return line;
}

// Ctrl+C and Ctrl+Break are the program's: the probe waits for its end. (A handler, not the
// ignoring of Ctrl+C, which the program would inherit.)
BOOL WINAPI keepRunning(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: console_probe LOG PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    ::SetConsoleCtrlHandler(keepRunning, TRUE);
    std::FILE* log = ::_wfopen(argv[1], L"wb");  // lines end in LF alone, as the test reads them
    if (log == nullptr) return 2;
    const HANDLE input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE output = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    // A state the program would not make of itself: echo off, a tall cursor, code page 850.
    ::SetConsoleMode(input, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_EXTENDED_FLAGS);
    CONSOLE_CURSOR_INFO tall{77, TRUE};
    ::SetConsoleCursorInfo(output, &tall);
    ::SetConsoleCP(850);
    ::SetConsoleOutputCP(850);
    const ConsoleState before = stateNow(input, output);

    std::wstring command = childCommandLine();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(log, "cannot start: error %lu\n", ::GetLastError());
        std::fclose(log);
        return 2;
    }
    // The cursor as the program shows it, each change once.
    CONSOLE_CURSOR_INFO shown = before.cursor;
    while (::WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
        CONSOLE_CURSOR_INFO now{};
        if (::GetConsoleCursorInfo(output, &now) && (now.bVisible != shown.bVisible || now.dwSize != shown.dwSize)) {
            std::fprintf(log, "cursor %s %lu\n", now.bVisible ? "shown" : "hidden", now.dwSize);
            std::fflush(log);
            shown = now;
        }
    }
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    const ConsoleState after = stateNow(input, output);
    compare(log, "input mode", before.inputMode, after.inputMode);
    compare(log, "output mode", before.outputMode, after.outputMode);
    compare(log, "cursor size", before.cursor.dwSize, after.cursor.dwSize);
    compare(log, "cursor visibility", before.cursor.bVisible, after.cursor.bVisible);
    compare(log, "input code page", before.inputCodePage, after.inputCodePage);
    compare(log, "output code page", before.outputCodePage, after.outputCodePage);
    std::fprintf(log, "exit %lu\n", status);
    std::fclose(log);
    return static_cast<int>(status);
}
