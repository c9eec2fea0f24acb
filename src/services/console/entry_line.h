#pragma once
// The entry line editor: one answer typed after a prompt, edited with the keys of the key
// table and given back when Enter is pressed.

#include "services/console/console.h"
#include "services/text/text_value.h"

namespace renumber {

/// What the end of a script's input means at an answer it finds empty.
enum class InputEnd {
    Raises,      // "Input past end of file": the script gave too few answers
    IsEnter,     // the last answer of the run: nothing more was needed
};

/// Reads one answer of 0 to 255 bytes from the cursor on. On return the screen cursor stands
/// where it was when Enter was pressed, and a redirected standard output has received the
/// answer (without a line end). From a redirected standard input a 13, a 10 or a 13 10 ends
/// the answer, and no byte after it is taken; its end ends an answer it cuts off, and
/// `atEnd` says what it does at an answer not yet begun. Ctrl+C writes "*Break*" after the
/// answer and calls breakRun; a terminal's input that ends raises "Input past end of file".
TextValue readEntry(Console& console, InputEnd atEnd = InputEnd::Raises);

}  // namespace renumber
