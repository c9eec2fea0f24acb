#pragma once
// What the tests of the file service put where the console stands for SCRN: and CONS:, and
// how they read a file back line by line.

#include <string>
#include <string_view>
#include <vector>

#include "services/files/console_devices.h"
#include "services/files/file_table.h"
#include "services/files/line_reading.h"

namespace renumber::testing {

/// The console side of SCRN: and CONS:, recording what it was given.
class RecordingDevices final : public ConsoleDevices {
public:
    void writeToScreen(std::string_view bytes) override { screen.append(bytes); ++screenWrites; }
    void writeToStandardOutput(std::string_view bytes) override { standardOutput.append(bytes); }
    std::string screen;
    std::string standardOutput;
    int screenWrites = 0;
};

/// Every line of the file open for reading as `fileNumber`, read to its end.
inline std::vector<std::string> readAllLines(FileTable& files, int fileNumber) {
    std::vector<std::string> lines;
    while (!atEndOfFile(files, fileNumber)) {
        lines.emplace_back(readLine(files, fileNumber).view());
    }
    return lines;
}

}  // namespace renumber::testing
