#pragma once
// The signals whose default action ends a process and that the run ends in its ordinary way,
// with the name each test instance carries.

#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>
#include <vector>

namespace renumber::testing {

struct EndingSignal {
    int number;
    std::string name;
};

inline void PrintTo(const EndingSignal& signal, std::ostream* out) {
    *out << "SIG" << signal.name;
}

/// SIGPIPE is not among them: the run ignores it. Nor are the crash signals.
inline std::vector<EndingSignal> endingSignals() {
    return {{SIGHUP, "HUP"},       {SIGINT, "INT"},       {SIGQUIT, "QUIT"},    {SIGTERM, "TERM"},
            {SIGUSR1, "USR1"},     {SIGUSR2, "USR2"},     {SIGALRM, "ALRM"},    {SIGVTALRM, "VTALRM"},
            {SIGPROF, "PROF"},     {SIGXCPU, "XCPU"},     {SIGXFSZ, "XFSZ"},    {SIGPOLL, "POLL"},
            {SIGSTKFLT, "STKFLT"}, {SIGPWR, "PWR"},       {SIGRTMIN, "RTMIN"},  {SIGRTMAX, "RTMAX"}};
}

/// The test instance's name: the signal's name.
inline std::string endingSignalName(const ::testing::TestParamInfo<EndingSignal>& info) {
    return info.param.name;
}

}  // namespace renumber::testing
