// renumber: asks for an old and a new model file, a starting line number and an increment,
// and copies the model giving every statement line a fresh number.

#include <memory>
#include <new>
#include <source_location>

#include "renumber/pass_state.h"
#include "renumber/renumber_driver.h"
#include "services/console/console.h"
#include "services/errors/ending.h"
#include "services/errors/startup.h"
#include "services/files/file_system.h"
#include "services/files/file_table.h"

int main() {
    using namespace renumber;
    prepareProcess();
    std::unique_ptr<Console, void (*)(Console*)> console{nullptr, nullptr};
    try {
        console = openPlatformConsole();
    } catch (const RunSignal& signal) {
        // Ended while the terminal was being set up; it has been put back on the way out.
        return 128 + signal.signalNumber;
    }
    FileTable files{platformFileSystem(), consoleDevices(*console)};
    PassState state;
    try {
        runRenumber(*console, files, state);
        return endNormally(*console, files);
    } catch (const RunError& error) {
        return endWithReport(*console, files, error);
    } catch (const RunBreak&) {
        return endWithBreak(*console, files);
    } catch (const RunSignal& signal) {
        return endWithSignal(*console, files, signal.signalNumber);
    } catch (const std::bad_alloc&) {
        return endWithReport(*console, files,
                             RunError{ErrorCode::OutOfStringSpace, std::source_location::current()});
    }
}
