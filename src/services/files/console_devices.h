#pragma once
// What the reserved devices SCRN: and CONS: need of the console. The console implements it,
// so the file service does not depend on the console.

#include <string_view>

namespace renumber {

class ConsoleDevices {
public:
    virtual ~ConsoleDevices() = default;
    /// SCRN:: bytes shown as console output (writeText glyphs; 13 and 10 end the line).
    virtual void writeToScreen(std::string_view bytes) = 0;
    /// CONS:: bytes to the standard output as they are (on the terminal: 13 to column 1, 10 a row down).
    virtual void writeToStandardOutput(std::string_view bytes) = 0;
};

}  // namespace renumber
