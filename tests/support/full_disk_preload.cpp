// Preloaded into the real binary by the end-to-end tests: the writes to one file fail as on a
// full medium once it holds a number of bytes, for a disk that fills while a model is copied
// into a file, where no small file system of the test's own can be mounted. The file is named
// by RENUMBER_TEST_FULL_FILE and its room, in bytes, by RENUMBER_TEST_FULL_AFTER; every other
// file, and every write with them unset, goes through untouched.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);

// The same file under any of its names: device and inode.
bool isTheFullFile(int descriptor, const char* name) {
    struct stat wanted {};
    struct stat open {};
    return ::stat(name, &wanted) == 0 && ::fstat(descriptor, &open) == 0 && wanted.st_dev == open.st_dev &&
           wanted.st_ino == open.st_ino;
}

}  // namespace

extern "C" ssize_t write(int descriptor, const void* bytes, size_t count) {
    static const auto next = reinterpret_cast<WriteCall>(::dlsym(RTLD_NEXT, "write"));
    const char* name = std::getenv("RENUMBER_TEST_FULL_FILE");
    const char* room = std::getenv("RENUMBER_TEST_FULL_AFTER");
    if (name != nullptr && room != nullptr && isTheFullFile(descriptor, name)) {
        const off_t at = ::lseek(descriptor, 0, SEEK_CUR);
        const off_t limit = static_cast<off_t>(std::strtoll(room, nullptr, 10));
        if (at >= limit) {
            errno = ENOSPC;
            return -1;
        }
        if (static_cast<off_t>(count) > limit - at) count = static_cast<size_t>(limit - at);
    }
    return next(descriptor, bytes, count);
}
