// renumber: asks for an old and a new model file, a starting line number and an increment,
// and copies the model giving every statement line a fresh number.

#include <new>
#include <source_location>

#include "renumber/console_devices_writer.h"
#include "renumber/ending.h"
#include "renumber/pass_state.h"
#include "renumber/renumber_driver.h"
#include "renumber/startup.h"
#include "services/console/console.h"
#include "services/files/file_system.h"
#include "services/files/file_table.h"

int main() {
    using namespace renumber;
    prepareProcess();
    PlatformConsole platform = openPlatformConsole();
    Console& console = *platform.console;
    ConsoleDevicesWriter devices{console};
    FileTable files{platformFileSystem(), devices};
    PassState state;
    try {
        runRenumber(console, files, state);
        return endNormally(console, files);
    } catch (const RunError& error) {
        return endWithReport(console, files, error);
    } catch (const RunBreak&) {
        return endWithBreak(console, files);
    } catch (const RunSignal& signal) {
        return endWithSignal(console, files, signal.signalNumber);
    } catch (const std::bad_alloc&) {
        return endWithReport(console, files,
                             RunError{ErrorCode::OutOfStringSpace, std::source_location::current()});
    }
}
