#include "renumber/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include "services/errors/signals.h"

namespace renumber {

void prepareProcess() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            // open gives the lowest free descriptor, which is this one.
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        }
    }
    installSignalHandlers();
}

}  // namespace renumber
