// canonicalFileName over arbitrary file specs and a few current directories. A spec is either
// a reserved device, or refused with one of the three naming errors, or made into a canonical
// full name: absolute, no longer than the file system takes, without empty, "." or ".." parts. That name is its
// own canonical name, a relative spec names what the current directory and the file spec name
// together, and the refusals depend on the rules alone, not on the current directory.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "services/errors/run_error.h"
#include "services/files/file_spec.h"
#include "support/fake_file_system.h"

using namespace renumber;
using namespace renumber::fuzz;

namespace {

constexpr const char* currentDirectories[] = {
    "/",
    "/work",
    "/home/user/models",
    "/a/b/c/d/e/f/g/h",
    "/MODELS.OLD/Shop 2",
    "/d123456789/d123456789/d123456789/d123456789/d123456789/d123456789/d123456789/d12345678",
};

// A limit on the whole name short enough for the fuzzer to reach it often.
constexpr std::size_t shortLimit = 129;

struct Outcome {
    bool refused = false;
    ErrorCode code{};
    FileName name;
};

Outcome canonicalOf(FileSystem& fileSystem, std::string_view spec) {
    Outcome outcome;
    try {
        outcome.name = canonicalFileName(fileSystem, spec);
    } catch (const RunError& error) {
        outcome.refused = true;
        outcome.code = error.code;
    }
    return outcome;
}

bool sameOutcome(const Outcome& a, const Outcome& b) {
    if (a.refused || b.refused) return a.refused == b.refused && a.code == b.code;
    return a.name.device == b.name.device && a.name.canonicalName == b.name.canonicalName;
}

std::string describe(const Outcome& outcome) {
    if (outcome.refused) return "error " + std::to_string(static_cast<int>(outcome.code));
    if (outcome.name.device != ReservedDevice::None) return "a device";
    return "'" + showEscapes(outcome.name.canonicalName) + "'";
}

void checkCanonicalName(FileSystem& fileSystem, const std::string& name, std::string_view spec) {
    const auto what = [&] { return "the name '" + showEscapes(name) + "' of '" + showEscapes(spec) + "'"; };
    check(!name.empty() && name.front() == '/', [&] { return what() + " is not absolute"; });
    check(name.size() <= fileSystem.longestName(),
          [&] { return what() + " is longer than the file system takes"; });
    check(name.find("//") == std::string::npos, [&] { return what() + " holds an empty part"; });
    // A spec that ends in a separator names a directory and keeps one "/" at the end.
    std::string_view parts = name;
    if (parts.size() > 1 && parts.back() == '/') parts.remove_suffix(1);
    for (std::size_t begin = 1; begin < parts.size();) {
        const std::size_t end = std::min(parts.find('/', begin), parts.size());
        const std::string_view part = parts.substr(begin, end - begin);
        check(part != "." && part != "..",
              [&] { return what() + " holds a \".\" or \"..\" part"; });
        begin = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input{data, size};
    const std::string directory = currentDirectories[input.byte() % std::size(currentDirectories)];
    const std::string_view spec = input.rest();
    testing::FakeFileSystem fileSystem;
    fileSystem.currentDirectoryName = directory;
    fileSystem.longestNameLength = shortLimit;

    const Outcome outcome = canonicalOf(fileSystem, spec);
    if (outcome.refused) {
        const ErrorCode code = outcome.code;
        check(
            code == ErrorCode::BadFileName || code == ErrorCode::BadFileNameOrNumber ||
                code == ErrorCode::DeviceUnavailable,
            [&] { return "'" + showEscapes(spec) + "' refused with another error than a naming one"; });
        check((code == ErrorCode::BadFileNameOrNumber) == spec.empty(),
              "\"Bad file name or number\" is for the empty spec alone");
    } else if (outcome.name.device != ReservedDevice::None) {
        check(reservedDeviceOf(spec) == outcome.name.device, "a device other than the file spec names");
        check(outcome.name.canonicalName.empty(), "a reserved device with a file name");
    } else {
        check(reservedDeviceOf(spec) == ReservedDevice::None,
              "a device name made into a file name");
        const std::string& name = outcome.name.canonicalName;
        checkCanonicalName(fileSystem, name, spec);
        const Outcome again = canonicalOf(fileSystem, name);
        check(sameOutcome(again, outcome), [&] {
            return "the canonical name '" + showEscapes(name) +
                   "' is not its own canonical name: " + describe(again);
        });
    }

    // A relative spec names the same as the current directory and the file spec put together.
    const bool drive = spec.size() >= 2 && spec[1] == ':' &&
                       ((spec[0] >= 'a' && spec[0] <= 'z') || (spec[0] >= 'A' && spec[0] <= 'Z'));
    const bool relative = !spec.empty() && spec.front() != '/' && spec.front() != '\\' &&
                          reservedDeviceOf(spec) == ReservedDevice::None && !drive;
    if (relative) {
        const std::string absolute = (directory == "/" ? "" : directory) + "/" + std::string(spec);
        const Outcome viaRoot = canonicalOf(fileSystem, absolute);
        check(sameOutcome(outcome, viaRoot), [&] {
            return "'" + showEscapes(spec) + "' gives " + describe(outcome) + " but '" +
                   showEscapes(absolute) + "' gives " + describe(viaRoot);
        });
    }

    // Without a current directory only relative specs fail, and only for want of it.
    testing::FakeFileSystem lost;
    lost.longestNameLength = shortLimit;
    lost.injectFault(testing::FakeCall::CurrentDirectory, FileFault::NotFound, 0, 1000000);
    const Outcome withoutDirectory = canonicalOf(lost, spec);
    if (!relative) {
        check(sameOutcome(withoutDirectory, outcome),
              "an absolute spec depends on the current directory");
    } else {
        check(withoutDirectory.refused, "a relative spec was named without a current directory");
    }
    return 0;
}
