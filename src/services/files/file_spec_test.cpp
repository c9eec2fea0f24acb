// File specs: which name each one opens, which device it names, and which are refused.

#include "services/files/file_spec.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_file_system.h"
#include "support/raised_code.h"
#include "support/recording_devices.h"

namespace renumber::testing {
namespace {

using namespace std::string_literals;

// Each row gives a spec as typed and the full name it must become. Both fields are strings
// compared byte for byte, so a change of case or a lost separator fails the row.
struct NameCase {
    std::string spec;
    std::string canonical;
};

class CanonicalName : public ::testing::TestWithParam<NameCase> {
protected:
    // The directory is two parts deep, so "../.." lands exactly on the root and a single ".."
    // leaves "/work".
    CanonicalName() { fs.currentDirectoryName = "/work/models"; }
    FakeFileSystem fs;
};

TEST_P(CanonicalName, IsTheAbsoluteNameWithDotsResolved) {
    const FileName name = canonicalFileName(fs, GetParam().spec);
    EXPECT_EQ(name.device, ReservedDevice::None);
    EXPECT_EQ(name.canonicalName, GetParam().canonical);
}

// The rows follow the parts as they are taken. "a/./b/../c" grows to "/work/models/a", skips ".",
// adds "/b", drops it again at ".." and ends with "/c". "sub/" keeps its final separator, while
// "/" leaves no parts and gets a single "/". "KYBD" has no colon in fifth place, so it is an
// ordinary file. Without a name generator the rows are known by their index, so a row put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Specs, CanonicalName,
    ::testing::Values(NameCase{"MODEL.GPS", "/work/models/MODEL.GPS"},
                      NameCase{"model.gps", "/work/models/model.gps"},          // the case is kept
                      NameCase{"ABCDEFGHIJ.GPS", "/work/models/ABCDEFGHIJ.GPS"},  // long names stay whole
                      NameCase{"ABCDEFGHIJ", "/work/models/ABCDEFGHIJ"},
                      NameCase{"model.v2.gps", "/work/models/model.v2.gps"},
                      NameCase{"my model.gps", "/work/models/my model.gps"},
                      NameCase{"sub\\deeper/M.GPS", "/work/models/sub/deeper/M.GPS"},
                      NameCase{"/abs/M.GPS", "/abs/M.GPS"},
                      NameCase{"\\abs\\M.GPS", "/abs/M.GPS"},
                      NameCase{"./M.GPS", "/work/models/M.GPS"},
                      NameCase{"../M.GPS", "/work/M.GPS"},
                      NameCase{"a/./b/../c", "/work/models/a/c"},
                      NameCase{"a//b", "/work/models/a/b"},
                      NameCase{".", "/work/models"},
                      NameCase{"..", "/work"},
                      NameCase{"../..", "/"},
                      NameCase{"/", "/"},
                      NameCase{"/abs/..", "/"},
                      NameCase{"sub/", "/work/models/sub/"},
                      NameCase{".hidden", "/work/models/.hidden"},
                      NameCase{"...", "/work/models/..."},
                      NameCase{"A*/M.GPS", "/work/models/A*/M.GPS"},  // wildcards only count in the last part
                      NameCase{"KYBD", "/work/models/KYBD"},
                      NameCase{"KYBD.GPS", "/work/models/KYBD.GPS"}));

struct RefusalCase {
    // Becomes the end of the test's name, so it must be unique within the suite and made of
    // letters and digits.
    const char* name;
    // A std::string rather than a C string, because the "ZeroByte" row holds a zero in its middle
    // and would otherwise stop there.
    std::string spec;
    ErrorCode code;
};

class RefusedSpec : public ::testing::TestWithParam<RefusalCase> {
protected:
    // With the root as current directory no parts are inherited, so a lone ".." already climbs too
    // far.
    RefusedSpec() { fs.currentDirectoryName = "/"; }
    FakeFileSystem fs;
};

TEST_P(RefusedSpec, RaisesItsError) {
    EXPECT_EQ(raisedCode([&] { canonicalFileName(fs, GetParam().spec); }), GetParam().code);
}

// "1:MODEL" is no drive because a digit precedes the colon, so the colon is refused as a mark;
// "COM3:" is not among the reserved devices and fails the same way. The literal in "ControlCode"
// is split because D and E are hex digits and would be read as part of the escape. The longest row
// is 4096 bytes, a "/" and 4095 letters, and relies on the limit the fake starts with.
INSTANTIATE_TEST_SUITE_P(
    Specs, RefusedSpec,
    ::testing::Values(RefusalCase{"Empty", "", ErrorCode::BadFileNameOrNumber},
                      RefusalCase{"Star", "A*.GPS", ErrorCode::BadFileName},
                      RefusalCase{"Question", "MODEL?.GPS", ErrorCode::BadFileName},
                      RefusalCase{"WildcardAfterDirectory", "sub/A*", ErrorCode::BadFileName},
                      RefusalCase{"Plus", "MO+DEL.GPS", ErrorCode::BadFileName},
                      RefusalCase{"Colon", "MO:DEL.GPS", ErrorCode::BadFileName},
                      RefusalCase{"DigitAndColon", "1:MODEL", ErrorCode::BadFileName},
                      RefusalCase{"Quote", "MO\"DEL", ErrorCode::BadFileName},
                      RefusalCase{"ControlCode", "MO\x01" "DEL", ErrorCode::BadFileName},
                      RefusalCase{"Tab", "MO\tDEL", ErrorCode::BadFileName},
                      RefusalCase{"ZeroByte", "MO\0DEL"s, ErrorCode::BadFileName},
                      RefusalCase{"Delete", "MO\x7f", ErrorCode::BadFileName},
                      RefusalCase{"HighByte", "MOD\xc3\xa9L", ErrorCode::BadFileName},
                      RefusalCase{"ByteFF", "\xff", ErrorCode::BadFileName},
                      RefusalCase{"DotDotAtRoot", "..", ErrorCode::BadFileName},
                      RefusalCase{"DotDotAboveRoot", "/a/../..", ErrorCode::BadFileName},
                      RefusalCase{"AbsoluteDotDot", "\\..", ErrorCode::BadFileName},
                      RefusalCase{"DriveLetter", "C:MODEL.GPS", ErrorCode::DeviceUnavailable},
                      RefusalCase{"LowerDriveAndRoot", "a:\\MODEL.GPS", ErrorCode::DeviceUnavailable},
                      RefusalCase{"DriveAlone", "Z:", ErrorCode::DeviceUnavailable},
                      RefusalCase{"UnknownDevice", "COM3:", ErrorCode::BadFileName},
                      RefusalCase{"LongerThanTheSystemTakes", "/" + std::string(4095, 'N'), ErrorCode::BadFileName}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanonicalNameMarks, EveryRefusedMarkIsRefusedAnywhereInTheName) {
    FakeFileSystem fs;
    for (char mark : std::string("\"+,:;<=>[]|")) {
        // The mark is tried first, last and at the end of a directory part, since takePart checks
        // directories as well as the last part.
        for (const std::string& spec : {std::string(1, mark) + "X", "X" + std::string(1, mark), "D" + std::string(1, mark) + "/X"}) {
            // This also skips "D:/X", so of the colon's three specs only ":X" is tested here.
            if (spec.size() >= 2 && spec[1] == ':') continue;  // "X:" would be a drive
            EXPECT_EQ(raisedCode([&] { canonicalFileName(fs, spec); }), ErrorCode::BadFileName) << spec;
        }
    }
}

// The limit is the file system's, for the whole name, the current directory included.
struct LengthCase {
    const char* name;
    std::size_t directoryLength;  // of the current directory, "/" and its parts
    std::string spec;
    // Zero is free to mean refusal because an accepted file name holds at least "/".
    std::size_t length;           // of the canonical name; 0 when it is refused
};

class CanonicalNameLength : public ::testing::TestWithParam<LengthCase> {};

// ".." `parts` times: the current directory's parts are 100 bytes each, its "/" included.
std::string climbed(int parts) {
    // Each "../" takes one part of 100 bytes away: 20 of them bring a directory of 5000 bytes down
    // to 3000, and "/M" makes it 3002.
    std::string spec;
    for (int i = 0; i < parts; ++i) spec += "../";
    return spec;
}

TEST_P(CanonicalNameLength, IsWhatTheFileSystemTakes) {
    const LengthCase& c = GetParam();
    FakeFileSystem fs;
    fs.longestNameLength = 4095;
    fs.currentDirectoryName.clear();
    while (fs.currentDirectoryName.size() < c.directoryLength) {
        // Each round adds a "/" and up to 99 letters, so 118 becomes a part of 100 bytes and one
        // of 18. A length one above a multiple of 100 would end in a bare "/", which is not the
        // form of a current directory, so rows should avoid it.
        fs.currentDirectoryName += "/" + std::string(std::min<std::size_t>(99, c.directoryLength - fs.currentDirectoryName.size() - 1), 'd');
    }
    ASSERT_EQ(fs.currentDirectoryName.size(), c.directoryLength);
    if (c.length == 0) {
        EXPECT_EQ(raisedCode([&] { canonicalFileName(fs, c.spec); }), ErrorCode::BadFileName);
    } else {
        EXPECT_EQ(canonicalFileName(fs, c.spec).canonicalName.size(), c.length);
    }
}

// A relative name costs its own bytes and one "/": 118 + 1 + 7 is 126, and 4000 + 1 + 94 is
// exactly the 4095 allowed. Only the finished name is measured: the row with "/../M" passes
// through 4151 bytes but ends at 4002. An absolute name does not count the directory at all, hence
// 12.
INSTANTIATE_TEST_SUITE_P(
    Lengths, CanonicalNameLength,
    ::testing::Values(LengthCase{"DirectoryOf118Bytes", 118, "NEW.GPS", 126},
                      LengthCase{"DirectoryOf300Bytes", 300, "NEW.GPS", 308},
                      LengthCase{"LongestTypedName", 300, std::string(255, 'N'), 556},
                      LengthCase{"UpToTheLastByte", 4000, std::string(94, 'N'), 4095},
                      LengthCase{"OneByteMore", 4000, std::string(95, 'N'), 0},
                      LengthCase{"DotDotShortensTheNameFirst", 4000, std::string(150, 'N') + "/../M", 4002},
                      LengthCase{"DirectoryOf5000BytesRelative", 5000, "NEW.GPS", 0},
                      LengthCase{"DirectoryOf5000BytesClimbedOutOf", 5000, climbed(20) + "M", 3002},
                      LengthCase{"DirectoryOf5000BytesAbsoluteName", 5000, "/tmp/NEW.GPS", 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanonicalNameDirectory, RelativeNameNeedsTheCurrentDirectory) {
    FakeFileSystem fs;
    fs.injectFault(FakeCall::CurrentDirectory, FileFault::NotFound, 0, 2);
    EXPECT_EQ(raisedCode([&] { canonicalFileName(fs, "MODEL.GPS"); }), ErrorCode::DeviceUnavailable);
    // An absolute name never asks for the current directory, so the injected fault cannot touch
    // it.
    EXPECT_EQ(canonicalFileName(fs, "/tmp/MODEL.GPS").canonicalName, "/tmp/MODEL.GPS");
    // Linux can report a directory outside the process's root in this form. It does not begin with
    // "/", so no absolute name can be built on it.
    fs.currentDirectoryName = "(unreachable)/work";
    EXPECT_EQ(raisedCode([&] { canonicalFileName(fs, "MODEL.GPS"); }), ErrorCode::DeviceUnavailable);
}

TEST(CanonicalNameDirectory, DotDotMayClimbIntoTheCurrentDirectory) {
    FakeFileSystem fs;
    fs.currentDirectoryName = "/a/b";
    EXPECT_EQ(canonicalFileName(fs, "../../c").canonicalName, "/c");
    // The first two ".." use up "/b" and "/a"; the third finds no part left to drop.
    EXPECT_EQ(raisedCode([&] { canonicalFileName(fs, "../../.."); }), ErrorCode::BadFileName);
    // A wildcard in the current directory's own name is not the typed name's.
    fs.currentDirectoryName = "/odd*dir";
    // "." adds no part, so the one part is still an inherited one and the wildcard test is passed
    // over.
    EXPECT_EQ(canonicalFileName(fs, ".").canonicalName, "/odd*dir");
}

struct DeviceCase {
    std::string spec;
    ReservedDevice device;
};

class ReservedName : public ::testing::TestWithParam<DeviceCase> {};

// The device is recognised before anything else is looked at, so neither the current directory nor
// the checks on bytes play a part.
TEST_P(ReservedName, NamesItsDeviceAndNoFile) {
    FakeFileSystem fs;
    fs.injectFault(FakeCall::CurrentDirectory, FileFault::NotFound);  // never needed for a device
    const FileName name = canonicalFileName(fs, GetParam().spec);
    EXPECT_EQ(name.device, GetParam().device);
    EXPECT_EQ(name.canonicalName, "");
}

// Every device appears at least once, some in lower or mixed case. What follows the colon is
// ignored here: the commas of "COM1:9600,N,8,1" and the wildcards and plus of "pipe:*?+" would be
// refused in a file name.
INSTANTIATE_TEST_SUITE_P(
    Devices, ReservedName,
    ::testing::Values(DeviceCase{"KYBD:", ReservedDevice::Keyboard}, DeviceCase{"kybd:xyz", ReservedDevice::Keyboard},
                      DeviceCase{"SCRN:", ReservedDevice::Screen}, DeviceCase{"Cons:", ReservedDevice::StandardOutput},
                      DeviceCase{"LPT1:", ReservedDevice::Printer1}, DeviceCase{"lpt2:", ReservedDevice::Printer2},
                      DeviceCase{"LPT3:opts", ReservedDevice::Printer3},
                      DeviceCase{"COM1:9600,N,8,1", ReservedDevice::Serial1},
                      DeviceCase{"com2:", ReservedDevice::Serial2}, DeviceCase{"PIPE:", ReservedDevice::Pipe},
                      DeviceCase{"pipe:*?+", ReservedDevice::Pipe}));

}  // namespace
}  // namespace renumber::testing
