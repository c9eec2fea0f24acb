#pragma once
// The console dialogue: lines printed on an 80 x 25 PC text screen (or the redirected
// standard output), and answers asked for after a prompt and checked by the answer rules.

#include <memory>
#include <source_location>
#include <string_view>

#include "services/files/console_devices.h"
#include "services/text/number.h"
#include "services/text/text_value.h"

namespace renumber {

struct Console;  // screen state, terminal and streams; defined in console_state.h

enum class CursorShape { Hidden, Underline, HalfBlock };

/// The console of this process: the terminal, standard input and standard output.
/// Puts the terminal into the state the run needs; restoreConsole undoes it.
std::unique_ptr<Console, void (*)(Console*)> openPlatformConsole();

void printLine(Console& console, const TextValue& text);
void clearScreen(Console& console);
void placeCursor(Console& console, Whole row, Whole column,
                 std::source_location where = std::source_location::current());
TextValue enterText(Console& console, const TextValue& prompt,
                    std::source_location where = std::source_location::current());
Number enterNumber(Console& console, const TextValue& prompt,
                   std::source_location where = std::source_location::current());

void writeText(Console& console, std::string_view text);
void endLine(Console& console);
void soundBell(Console& console);
void stepBack(Console& console);
void showCursor(Console& console, CursorShape shape);

// What the ending of a run needs.

/// Bytes to the standard output as they are; on the terminal 13 returns to column 1 and
/// 10 moves a row down (scrolling the text area).
void writeStandardOutput(Console& console, std::string_view bytes);
/// Both standard input and standard output are the console (the final key wait applies).
bool inputAndOutputAreConsole(const Console& console);
/// Discards keys typed ahead at the keyboard; a redirected standard input is left as it is.
void discardTypeAhead(Console& console);
/// The short pause, typed-ahead keys discarded, then one key awaited (not echoed).
void waitForAnyKey(Console& console);
/// Puts the terminal back as it was found at start. Safe to call more than once.
void restoreConsole(Console& console);
/// SCRN: and CONS: of the file service write through this.
ConsoleDevices& consoleDevices(Console& console);

}  // namespace renumber
