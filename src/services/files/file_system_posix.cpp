#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "services/files/file_system.h"

namespace renumber {

namespace {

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
    case ENOMEDIUM: return FileFault::NoMedium;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE: return FileFault::WrongMediumType;
#endif
    case ETIMEDOUT: return FileFault::TimedOut;
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK: return FileFault::WouldBlock;
#endif
    case EAGAIN: return FileFault::WouldBlock;
    case EBUSY: return FileFault::Busy;
    case ETXTBSY: return FileFault::TextFileBusy;
    case EPIPE: return FileFault::BrokenPipe;
    case ENAMETOOLONG: return FileFault::NameTooLong;
    case ELOOP: return FileFault::TooManySymbolicLinks;
    case ENOMEM: return FileFault::OutOfMemory;
    default: return FileFault::Other;
    }
}

FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    if (S_ISCHR(mode)) return FileKind::CharacterDevice;
    return FileKind::Other;
}

FileStatus statusFrom(int result, const struct stat& info) {
    if (result != 0) return FileStatus{faultOf(errno), FileKind::Other, {}};
    return FileStatus{FileFault::None, kindOf(info.st_mode),
                      FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                                   static_cast<std::uint64_t>(info.st_ino)}};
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
        const int flags = ::fcntl(opened.handle, F_GETFL);
        if (flags < 0 || ::fcntl(opened.handle, F_SETFL, flags & ~O_NONBLOCK) < 0) {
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
        if (::fstat(handle, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) {
            return FileFault::None;
        }
        return ::ftruncate(handle, 0) == 0 ? FileFault::None : faultOf(errno);
    }

    TransferResult readBlock(FileHandle handle, char* into, std::size_t capacity) override {
        const ssize_t count = ::read(handle, into, capacity > SSIZE_MAX ? SSIZE_MAX : capacity);
        if (count < 0) return TransferResult{faultOf(errno), 0};
        return TransferResult{FileFault::None, static_cast<std::size_t>(count)};
    }

    TransferResult writeBlock(FileHandle handle, const char* bytes, std::size_t count) override {
        const ssize_t written = ::write(handle, bytes, count > SSIZE_MAX ? SSIZE_MAX : count);
        if (written < 0) return TransferResult{faultOf(errno), 0};
        return TransferResult{FileFault::None, static_cast<std::size_t>(written)};
    }

    FileFault close(FileHandle handle) override {
        // The handle is gone even when close fails (EINTR included), so it is never retried.
        if (::close(handle) == 0) return FileFault::None;
        const FileFault fault = faultOf(errno);
        return fault == FileFault::Interrupted ? FileFault::None : fault;
    }

    FileStatus statusOf(FileHandle handle) override {
        struct stat info {};
        const int result = ::fstat(handle, &info);
        return statusFrom(result, info);
    }

    FileStatus statusOfName(const std::string& name) override {
        struct stat info {};
        const int result = ::stat(name.c_str(), &info);
        return statusFrom(result, info);
    }

    DirectoryResult currentDirectory() override {
        std::string name(PATH_MAX, '\0');
        while (::getcwd(name.data(), name.size()) == nullptr) {
            if (errno != ERANGE) return DirectoryResult{faultOf(errno), {}};
            name.resize(name.size() * 2);
        }
        name.resize(name.find('\0'));
        return DirectoryResult{FileFault::None, name};
    }
};

}  // namespace

FileSystem& platformFileSystem() {
    static PosixFileSystem fileSystem;
    return fileSystem;
}

}  // namespace renumber
