/*
 * Forwards bytes unchanged to the console: screen output through writeScreenDevice, standard
 * output through writeStandardOutput.
 */
#include "renumber/console_devices_writer.h"

#include "services/console/console.h"

namespace renumber {

void ConsoleDevicesWriter::writeToScreen(std::string_view bytes) {
    writeScreenDevice(console_, bytes);
}

void ConsoleDevicesWriter::writeToStandardOutput(std::string_view bytes) {
    writeStandardOutput(console_, bytes);
}

}  // namespace renumber
