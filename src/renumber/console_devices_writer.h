#pragma once
// The devices SCRN: and CONS: of the file service, written on the console. The program hands
// this to the file service, which knows nothing of the console.

#include <string_view>

#include "services/files/console_devices.h"

namespace renumber {

struct Console;

class ConsoleDevicesWriter final : public ConsoleDevices {
public:
    explicit ConsoleDevicesWriter(Console& console) : console_(console) {}
    void writeToScreen(std::string_view bytes) override;
    void writeToStandardOutput(std::string_view bytes) override;

private:
    Console& console_;
};

}  // namespace renumber
