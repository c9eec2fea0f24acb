#pragma once
// For the platform code that waits: the signals that end the run, as a set, so they can be
// blocked around a wait and let through atomically inside it (ppoll).

#include <pthread.h>
#include <signal.h>

namespace renumber {

/// Every signal that installSignalHandlers makes end the run in the ordinary way.
sigset_t orderlyEndSignalSet() noexcept;

/// The stop signals and SIGCONT, whose handlers give the terminal back and take it again.
sigset_t jobControlSignalSet() noexcept;

/// Every signal a key wait wakes for: those that end the run, the job-control signals and
/// SIGWINCH.
sigset_t keyWaitSignalSet() noexcept;

/// True once after a handler has set `flag`, which is cleared as it is taken; what the taker
/// then does covers a signal that sets it again meanwhile.
inline bool takeSignalFlag(volatile sig_atomic_t& flag) noexcept {
    if (flag == 0) {
        return false;
    }
    flag = 0;
    return true;
}

/// While one exists, a stop or continue waits: the terminal is never given back in the middle
/// of a sequence being written or of a change of its settings.
class JobControlHold {
public:
    JobControlHold() noexcept {
        const sigset_t set = jobControlSignalSet();
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~JobControlHold() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    JobControlHold(const JobControlHold&) = delete;
    JobControlHold& operator=(const JobControlHold&) = delete;

private:
    sigset_t previous_;
};

}  // namespace renumber
