#include "renumber/startup.h"

#include "services/console/console.h"
#include "services/console/standard_streams.h"
#include "services/terminal/display.h"
#include "services/terminal/keyboard.h"

namespace renumber {

PlatformConsole::PlatformConsole() = default;
PlatformConsole::PlatformConsole(PlatformConsole&&) noexcept = default;
PlatformConsole& PlatformConsole::operator=(PlatformConsole&&) noexcept = default;
PlatformConsole::~PlatformConsole() = default;

}  // namespace renumber
