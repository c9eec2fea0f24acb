#pragma once
// The narrow seam between the model file service and the operating system. Every call
// reports its failure as a FileFault instead of raising, so the service above decides the
// message and tests can put any fault in any place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/errors/platform_output.h"

namespace renumber {

/// The operating system's reasons for refusing a call, as far as the service tells them apart.
enum class FileFault : std::uint8_t {
    None,
    Interrupted,            // a signal arrived during a blocking call; retry after checking it
    NotFound,               // no such file, or a directory of the path is missing
    NotDirectory,           // a part of the path is not a directory
    AccessDenied,           // the permission bits refuse it
    NotPermitted,           // the operation is not permitted on this file
    IsDirectory,
    ReadOnlyFileSystem,     // the medium is mounted or made read-only
    TooManyOpenInProcess,
    TooManyOpenInSystem,
    NoSpace,                // the medium is full
    QuotaExceeded,
    FileTooLarge,           // the file may not grow any further
    InputOutput,            // a read or write fault of the medium or device
    NoSuchDeviceOrAddress,  // the unit behind a device file is not there
    NoSuchDevice,
    NoMedium,               // the drive holds no medium
    WrongMediumType,
    TimedOut,
    WouldBlock,             // a lock or lease held by another program
    Busy,
    TextFileBusy,           // the file is a program being run
    BrokenPipe,
    NameTooLong,
    TooManySymbolicLinks,
    OutOfMemory,
    AlreadyExists,          // a file that must be new has a name already taken
    Other,
};

/// What the operating system says a name or an open file is.
enum class FileKind : std::uint8_t { Regular, Directory, CharacterDevice, Other };

/// Device and inode: two names with the same identity denote the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// Who owns a file and what its permission bits allow.
struct FileOwnership {
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t permissions = 0644;  // the bits of 07777
    std::uint32_t attributes = 0;      // Windows: the file's attributes (hidden, system, ...)
    friend bool operator==(const FileOwnership&, const FileOwnership&) = default;
};

struct FileStatus {
    FileFault fault = FileFault::None;
    FileKind kind = FileKind::Other;
    FileIdentity identity;
    std::uint64_t linkCount = 1;  // how many names the file has
    FileOwnership ownership;
};

/// The status of a name or file the system could not look at.
inline FileStatus statusOfFault(FileFault fault) {
    FileStatus status;
    status.fault = fault;
    return status;
}

/// An open file of the seam (a descriptor on POSIX, a HANDLE on Windows); only the FileSystem
/// that gave it knows what it means.
using FileHandle = PlatformHandle;
inline constexpr FileHandle noFileHandle = noPlatformHandle;

/// The two standard streams a process writes to.
enum class StandardStream : std::uint8_t { Output, Error };

struct OpenResult {
    FileFault fault = FileFault::None;
    FileHandle handle = noFileHandle;
};

/// Bytes moved by one transfer; `count` may be short of the request when `fault` is None.
struct TransferResult {
    FileFault fault = FileFault::None;
    std::size_t count = 0;
};

struct DirectoryResult {
    FileFault fault = FileFault::None;
    std::string name;  // absolute, "/" between its parts, no "/" at the end except for the root
};

struct NameResult {
    FileFault fault = FileFault::None;
    std::string name;
};

struct TemporaryResult {
    FileFault fault = FileFault::None;
    FileHandle handle = noFileHandle;
    std::string name;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    /// Opens an existing file for reading only; never creates anything.
    virtual OpenResult openExisting(const std::string& name) = 0;
    /// Opens a file for writing only, creating it as an ordinary file when it does not exist.
    /// Its content is left as it was: cutting is a separate step.
    virtual OpenResult openOrCreate(const std::string& name) = 0;
    /// Opens an existing device file (a printer or serial port) without creating anything,
    /// without waiting for a serial line to come up, and without changing its settings.
    virtual OpenResult openDevice(const std::string& name, bool forWriting) = 0;
    /// Sets the length of an open file to zero.
    virtual FileFault truncate(FileHandle handle) = 0;
    /// One transfer of at most `capacity` bytes; a count of 0 without a fault is the end.
    virtual TransferResult readBlock(FileHandle handle, char* into, std::size_t capacity) = 0;
    /// One transfer of at most `count` bytes.
    virtual TransferResult writeBlock(FileHandle handle, const char* bytes, std::size_t count) = 0;
    /// Releases the handle in every case; a fault reports output the medium did not take.
    virtual FileFault close(FileHandle handle) = 0;
    /// What an open file is.
    virtual FileStatus statusOf(FileHandle handle) = 0;
    /// What a name denotes, following links; the fault NotFound when nothing is there.
    virtual FileStatus statusOfName(const std::string& name) = 0;
    /// A handle of the process's own on its standard output or standard error, sharing the
    /// stream's place in its file; the fault NotFound when the stream is not open for writing.
    virtual OpenResult duplicateStandardStream(StandardStream stream) = 0;
    /// The current directory of the process.
    virtual DirectoryResult currentDirectory() = 0;
    /// The most bytes a name handed to the system may have.
    virtual std::size_t longestName() = 0;

    /// How absolute names are written: a drive letter before the root or none, and the
    /// separator put between the parts.
    virtual bool namesHaveDrives() const { return false; }
    virtual char nameSeparator() const { return '/'; }
    /// How many bytes of the absolute name `name` stand before its first part: its root ("" on
    /// POSIX, "C:" or "\\SERVER\SHARE" on Windows); npos when `name` is not absolute.
    virtual std::size_t rootLength(std::string_view name) const {
        return !name.empty() && name[0] == '/' ? 0 : std::string_view::npos;
    }
    /// The current directory of `drive` (an upper-case letter), absolute; the fault
    /// NoSuchDevice when there is no such drive.
    virtual DirectoryResult currentDirectoryOfDrive(char drive) {
        static_cast<void>(drive);
        return DirectoryResult{FileFault::NoSuchDevice, {}};
    }
    /// Whether two absolute names are the same name, as the file system compares them.
    virtual bool sameName(std::string_view first, std::string_view second) const { return first == second; }
    /// The device file of a printer or serial port ("LPT1", "COM2"); empty when the platform
    /// has none for it.
    virtual std::string portPath(std::string_view port) const;

    /// Creates a new, empty ordinary file open for writing beside the file `name`: in its
    /// directory, under its name and an ending that says it is unfinished, readable and writable
    /// by the owner alone. Until it is renamed or removed, a crash of the process removes it.
    virtual TemporaryResult createTemporaryBeside(const std::string& name) = 0;
    /// Gives an open file the owner, group and permission bits of `ownership`.
    virtual FileFault setOwnership(FileHandle handle, const FileOwnership& ownership) = 0;
    /// Gives the file named `from` the name `to` in one step, in place of what `to` named.
    virtual FileFault rename(const std::string& from, const std::string& to) = 0;
    /// Removes the name of a file.
    virtual FileFault remove(const std::string& name) = 0;
    /// `name` with every symbolic link in it followed: the file's own name from the root.
    virtual NameResult resolvedName(const std::string& name) = 0;
    /// The system's directory for temporary files, named as currentDirectory names its own.
    virtual DirectoryResult temporaryDirectory() = 0;
    /// A file of createTemporaryBeside that now holds what must not be lost: a crash of the
    /// process no longer removes it.
    virtual void keepTemporary(const std::string& name) = 0;
};

/// True when `name` denotes something the process can see.
inline bool nameExists(FileSystem& fileSystem, const std::string& name) {
    return fileSystem.statusOfName(name).fault == FileFault::None;
}

/// The operating system's own file system.
FileSystem& platformFileSystem();

}  // namespace renumber
