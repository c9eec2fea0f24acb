#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "services/errors/platform_output.h"
#include "services/errors/signals.h"
#include "services/files/file_system.h"

namespace renumber {

namespace {

// Takes the error as a value, so callers must read errno before any clean-up call. Codes without a
// case of their own, such as EINVAL, become Other.
FileFault faultOf(int error) {
    switch (error) {
    case 0: return FileFault::None;
    case EINTR: return FileFault::Interrupted;
    case ENOENT: return FileFault::NotFound;
    case ENOTDIR: return FileFault::NotDirectory;
    case EACCES: return FileFault::AccessDenied;
    case EPERM: return FileFault::NotPermitted;
    case EISDIR: return FileFault::IsDirectory;
    case EROFS: return FileFault::ReadOnlyFileSystem;
    case EMFILE: return FileFault::TooManyOpenInProcess;
    case ENFILE: return FileFault::TooManyOpenInSystem;
    case ENOSPC: return FileFault::NoSpace;
    case EDQUOT: return FileFault::QuotaExceeded;
    case EFBIG: return FileFault::FileTooLarge;
    case EIO: return FileFault::InputOutput;
    case ENXIO: return FileFault::NoSuchDeviceOrAddress;
    case ENODEV: return FileFault::NoSuchDevice;
#ifdef ENOMEDIUM
    // Not every system defines this code or the next one, so each case is compiled only where it
    // exists.
    case ENOMEDIUM: return FileFault::NoMedium;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE: return FileFault::WrongMediumType;
#endif
    case ETIMEDOUT: return FileFault::TimedOut;
#if EWOULDBLOCK != EAGAIN
    // Where both names have the same value, as on Linux, two cases would be a duplicate label and
    // would not compile.
    case EWOULDBLOCK: return FileFault::WouldBlock;
#endif
    case EAGAIN: return FileFault::WouldBlock;
    case EBUSY: return FileFault::Busy;
    case ETXTBSY: return FileFault::TextFileBusy;
    case EPIPE: return FileFault::BrokenPipe;
    case ENAMETOOLONG: return FileFault::NameTooLong;
    case ELOOP: return FileFault::TooManySymbolicLinks;
    case ENOMEM: return FileFault::OutOfMemory;
    case EEXIST: return FileFault::AlreadyExists;
    default: return FileFault::Other;
    }
}

// Block devices, pipes and sockets all come out as Other.
FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    if (S_ISCHR(mode)) return FileKind::CharacterDevice;
    return FileKind::Other;
}

// Must directly follow the stat call, since it reads errno itself; `info` counts only when
// `result` is 0.
FileStatus statusFrom(int result, const struct stat& info) {
    if (result != 0) return statusOfFault(faultOf(errno));
    // The mask drops the file type from the mode: 0100644 becomes 0644.
    return FileStatus{FileFault::None, kindOf(info.st_mode),
                      FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                                   static_cast<std::uint64_t>(info.st_ino)},
                      static_cast<std::uint64_t>(info.st_nlink),
                      FileOwnership{static_cast<std::uint32_t>(info.st_uid), static_cast<std::uint32_t>(info.st_gid),
                                    static_cast<std::uint32_t>(info.st_mode & 07777)}};
}

// The temporary files held now, for the crash handlers, which may only read them: a slot is
// filled with a whole name and emptied before the name is freed. One per file number will do.
constexpr std::size_t temporarySlots = 256;
// Empty slots are null, which is how static storage starts. A filled slot owns its array until
// releaseTemporary takes it back.
std::atomic<char*> temporaryNames[temporarySlots];
// A handler may interrupt the very thread that is changing a slot, so an atomic built on a lock
// could hang there.
static_assert(std::atomic<char*>::is_always_lock_free);

// Runs in a crash handler, so it keeps to atomic loads and unlink and frees nothing.
void removeTemporariesInEmergency() noexcept {
    for (auto& slot : temporaryNames) {
        if (const char* name = slot.load()) ::unlink(name);
    }
}

// False means that there was no memory for the copy or that all 256 slots are taken; the name is
// then not held.
bool holdTemporary(const std::string& name) noexcept {
    setEmergencyCleanup(removeTemporariesInEmergency);
    // The non-throwing form is needed because an exception leaving this noexcept function would
    // end the program.
    std::unique_ptr<char[]> copy{new (std::nothrow) char[name.size() + 1]};
    if (!copy) return false;
    std::memcpy(copy.get(), name.c_str(), name.size() + 1);
    for (auto& slot : temporaryNames) {
        // Set anew for each slot, because a failed exchange overwrites it with the name found
        // there.
        char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, copy.get())) {
            // The slot owns the copy from here on; without the release the array would be freed
            // while still listed.
            copy.release();
            return true;
        }
    }
    return false;
}

// Names that are not in the table are ignored, so rename and remove can call this for any file.
void releaseTemporary(const std::string& name) {
    for (auto& slot : temporaryNames) {
        char* held = slot.load();
        // The slot is emptied before the array is freed, and the exchange lets just one caller win
        // the right to free it.
        if (held != nullptr && name == held && slot.compare_exchange_strong(held, nullptr)) {
            delete[] held;
            return;
        }
    }
}

OpenResult openWith(const std::string& name, int flags) {
    // A model file never becomes the controlling terminal; 0666 lets the umask decide,
    // so a created file is an ordinary, writable one.
    const int handle = ::open(name.c_str(), flags | O_NOCTTY | O_CLOEXEC, 0666);
    if (handle < 0) return OpenResult{faultOf(errno), -1};
    return OpenResult{FileFault::None, handle};
}

class PosixFileSystem final : public FileSystem {
public:
    OpenResult openExisting(const std::string& name) override {
        return openWith(name, O_RDONLY);
    }

    OpenResult openOrCreate(const std::string& name) override {
        return openWith(name, O_WRONLY | O_CREAT);
    }

    OpenResult openDevice(const std::string& name, bool forWriting) override {
        // Without O_NONBLOCK the open would wait for the carrier; blocking is put back
        // at once so transfers wait as for any other device.
        OpenResult opened = openWith(name, (forWriting ? O_WRONLY : O_RDONLY) | O_NONBLOCK);
        if (opened.fault != FileFault::None) return opened;
        // The present flags are read first so that only O_NONBLOCK is cleared and the others stay
        // as they are.
        const int flags = ::fcntl(opened.handle, F_GETFL);
        if (flags < 0 || ::fcntl(opened.handle, F_SETFL, flags & ~O_NONBLOCK) < 0) {
            // Saved before the close below, which may change errno.
            const FileFault fault = faultOf(errno);
            ::close(opened.handle);
            return OpenResult{fault, -1};
        }
        return opened;
    }

    FileFault truncate(FileHandle handle) override {
        // A file that is empty already is left as it is: ext4 takes a cut to length 0 as the
        // sign of a file being replaced, and writes the whole new content out when it is closed.
        struct stat status {};
        // If fstat fails or the file is not a regular one, ftruncate is still tried and its result
        // is what gets reported.
        if (::fstat(handle, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) {
            return FileFault::None;
        }
        return ::ftruncate(handle, 0) == 0 ? FileFault::None : faultOf(errno);
    }

    TransferResult readBlock(FileHandle handle, char* into, std::size_t capacity) override {
        // The result is signed, so a request above SSIZE_MAX could not be reported; it is cut down
        // and the caller asks again for the rest. An interrupted read is not repeated here but
        // returned as Interrupted.
        const ssize_t count = ::read(handle, into, capacity > SSIZE_MAX ? SSIZE_MAX : capacity);
        if (count < 0) return TransferResult{faultOf(errno), 0};
        return TransferResult{FileFault::None, static_cast<std::size_t>(count)};
    }

    TransferResult writeBlock(FileHandle handle, const char* bytes, std::size_t count) override {
        const WriteOutcome outcome = writeAll(handle, std::string_view(bytes, count), OnInterrupt::StopForSignal);
        if (outcome.interrupted) return TransferResult{FileFault::Interrupted, outcome.written};
        return TransferResult{faultOf(outcome.error), outcome.written};
    }

    FileFault close(FileHandle handle) override {
        // The handle is gone even when close fails (EINTR included), so it is never retried.
        if (::close(handle) == 0) return FileFault::None;
        const FileFault fault = faultOf(errno);
        // An interruption is reported as success, since the caller has nothing left to retry.
        return fault == FileFault::Interrupted ? FileFault::None : fault;
    }

    FileStatus statusOf(FileHandle handle) override {
        struct stat info {};
        const int result = ::fstat(handle, &info);
        return statusFrom(result, info);
    }

    FileStatus statusOfName(const std::string& name) override {
        struct stat info {};
        // Follows links, so a link whose target is gone gives NotFound although the link itself
        // exists.
        const int result = ::stat(name.c_str(), &info);
        return statusFrom(result, info);
    }

    OpenResult duplicateStandardStream(StandardStream stream) override {
        const int descriptor = stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
        const int flags = ::fcntl(descriptor, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return OpenResult{FileFault::NotFound, -1};
        const int handle = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (handle < 0) return OpenResult{faultOf(errno), -1};
        return OpenResult{FileFault::None, handle};
    }

    DirectoryResult currentDirectory() override {
        std::string name(PATH_MAX, '\0');
        // ERANGE means the buffer is too small, so it doubles: with a PATH_MAX of 4096, a
        // directory of 5000 bytes fits at 8192. Other errors end the search, such as ENOENT for a
        // directory that has been removed.
        while (::getcwd(name.data(), name.size()) == nullptr) {
            if (errno != ERANGE) return DirectoryResult{faultOf(errno), {}};
            name.resize(name.size() * 2);
        }
        // Cuts off the unused zeros, which would otherwise count in the name's length.
        name.resize(name.find('\0'));
        return DirectoryResult{FileFault::None, name};
    }

    std::size_t longestName() override {
        return PATH_MAX - 1;  // PATH_MAX counts the terminating zero
    }

    TemporaryResult createTemporaryBeside(const std::string& name) override {
        // The name says what the file is should a SIGKILL leave it behind; the process id and
        // a count keep two runs beside the same file apart.
        const std::string stem = name + ".renumber-unfinished-" + std::to_string(::getpid());
        // The first try uses the bare stem, later ones add "-1", "-2" and so on up to "-100";
        // after that AlreadyExists is returned. O_EXCL makes each try fail on a taken name, so an
        // existing file is never opened.
        for (int attempt = 0;; ++attempt) {
            std::string temporary = attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
            const int handle =
                ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
            if (handle < 0 && errno == EEXIST && attempt < 100) continue;
            if (handle < 0) return TemporaryResult{faultOf(errno), -1, {}};
            // A file that cannot be listed would outlive a crash, so it is closed and removed at
            // once. A full table is reported as OutOfMemory too.
            if (!holdTemporary(temporary)) {
                ::close(handle);
                ::unlink(temporary.c_str());
                return TemporaryResult{FileFault::OutOfMemory, -1, {}};
            }
            return TemporaryResult{FileFault::None, handle, std::move(temporary)};
        }
    }

    FileFault setOwnership(FileHandle handle, const FileOwnership& ownership) override {
        // The owner first: a change of owner clears the set-user-ID and set-group-ID bits.
        struct stat info {};
        if (::fstat(handle, &info) != 0) return faultOf(errno);
        // The change is skipped when owner and group already match, so a process without the right
        // to change them can still set the permissions.
        if ((info.st_uid != ownership.owner || info.st_gid != ownership.group) &&
            ::fchown(handle, ownership.owner, ownership.group) != 0) {
            return faultOf(errno);
        }
        return ::fchmod(handle, ownership.permissions) == 0 ? FileFault::None : faultOf(errno);
    }

    FileFault rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) return faultOf(errno);
        // Done only after success: a failed rename leaves the name listed, and the caller still
        // has to remove the file.
        releaseTemporary(from);
        return FileFault::None;
    }

    FileFault remove(const std::string& name) override {
        const FileFault fault = ::unlink(name.c_str()) == 0 ? FileFault::None : faultOf(errno);
        // NotFound also frees the slot, as nothing is left to clean up, but it is still returned.
        // After other faults the name stays listed for the emergency cleanup.
        if (fault == FileFault::None || fault == FileFault::NotFound) releaseTemporary(name);
        return fault;
    }

    DirectoryResult temporaryDirectory() override {
        // TMPDIR as the shell and the C library take it: only an absolute name counts.
        std::string name = "/tmp";
        if (const char* chosen = std::getenv("TMPDIR"); chosen != nullptr && chosen[0] == '/') name = chosen;
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        return DirectoryResult{FileFault::None, name};
    }

    void keepTemporary(const std::string& name) override {
        releaseTemporary(name);
    }

    NameResult resolvedName(const std::string& name) override {
        // Given a null buffer, realpath allocates the result with malloc, so it must go back
        // through free. The name has to exist, or the call fails.
        const std::unique_ptr<char, decltype(&std::free)> resolved{::realpath(name.c_str(), nullptr), &std::free};
        if (!resolved) return NameResult{faultOf(errno), {}};
        return NameResult{FileFault::None, resolved.get()};
    }
};

}  // namespace

FileSystem& platformFileSystem() {
    // Built on the first call and shared by all callers, who must not delete it.
    static PosixFileSystem fileSystem;
    return fileSystem;
}

}  // namespace renumber
