#pragma once
// Windows: the console of the process, its cells for the display and its keys for the editor.
// Opening it puts its input into the mode the editor needs; restoring the cells puts its modes,
// its cursor and its code pages back as they were found, and so does a crash.

#include <memory>

#include "services/terminal/console_cells.h"
#include "services/terminal/keyboard.h"

namespace renumber {

class ConsoleWindow : public Keyboard {
public:
    /// The cells of the console's screen; they live as long as the window.
    virtual ConsoleCells& cells() = 0;
};

/// The console of this process. `keysFromConsole`: standard input is the console, and keys are
/// read from it. `screenOnStandardOutput`: standard output is the console; when false, the
/// screen is the console's own (CONOUT$). nullptr when the console cannot be used.
std::unique_ptr<ConsoleWindow> openConsoleWindow(bool keysFromConsole, bool screenOnStandardOutput);

}  // namespace renumber
