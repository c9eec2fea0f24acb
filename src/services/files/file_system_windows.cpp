// The file system of Windows through its wide calls. Names are UTF-8 (WTF-8) inside the
// program and UTF-16 here; a long one goes through the \\?\ form, and a name whose last part
// is one of Windows' own device names (NUL, CON, PRN, AUX, COM1 to COM9, LPT1 to LPT9, with any
// extension) opens that device, never a file of that name.

#include <windows.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "services/errors/signals.h"
#include "services/files/file_system.h"
#include "services/text/wide_text.h"

namespace renumber {

// Not named by every SDK.
constexpr int diskQuotaExceeded = 1295;

namespace {

FileFault faultOf(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS: return FileFault::None;
    case ERROR_OPERATION_ABORTED: return FileFault::Interrupted;  // cancelled by a break
    case ERROR_FILE_NOT_FOUND: return FileFault::NotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return FileFault::NotDirectory;  // a directory of the path is missing
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE: return FileFault::AccessDenied;
    case ERROR_PRIVILEGE_NOT_HELD: return FileFault::NotPermitted;
    case ERROR_WRITE_PROTECT: return FileFault::ReadOnlyFileSystem;
    case ERROR_TOO_MANY_OPEN_FILES: return FileFault::TooManyOpenInProcess;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileFault::NoSpace;
    case diskQuotaExceeded: return FileFault::QuotaExceeded;
    case ERROR_FILE_TOO_LARGE: return FileFault::FileTooLarge;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return FileFault::InputOutput;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return FileFault::NoSuchDevice;
    case ERROR_NOT_READY: return FileFault::NoMedium;
    case ERROR_UNRECOGNIZED_MEDIA: return FileFault::WrongMediumType;
    case ERROR_SEM_TIMEOUT: return FileFault::TimedOut;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return FileFault::Busy;  // held by another program
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return FileFault::BrokenPipe;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return FileFault::NameTooLong;
    case ERROR_CANT_RESOLVE_FILENAME: return FileFault::TooManySymbolicLinks;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return FileFault::OutOfMemory;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return FileFault::AlreadyExists;
    default: return FileFault::Other;
    }
}

FileFault lastFault() {
    return faultOf(::GetLastError());
}

HANDLE nativeHandle(FileHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

FileHandle seamHandle(HANDLE handle) {
    return reinterpret_cast<FileHandle>(handle);
}

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The device a name's last part names: "NUL", "COM1", ... (Windows ignores an extension and
// blanks after it); empty for any other name.
std::string windowsDeviceOf(std::string_view name) {
    const std::size_t slash = name.find_last_of("\\/:");
    std::string_view part = slash == std::string_view::npos ? name : name.substr(slash + 1);
    part = part.substr(0, std::min(part.find('.'), part.size()));
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    std::string upper;
    for (char c : part) upper += upperAscii(c);
    static constexpr std::array<std::string_view, 4> plain{"NUL", "CON", "PRN", "AUX"};
    for (std::string_view device : plain) {
        if (upper == device) return upper;
    }
    if (upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
        upper[3] <= '9') {
        return upper;
    }
    return {};
}

// The name as CreateFileW takes it.
std::wstring systemName(std::string_view name) {
    if (const std::string device = windowsDeviceOf(name); !device.empty()) {
        // The console goes by names of its own; the other devices by their device path.
        if (device == "CON") return L"CON";
        return L"\\\\.\\" + std::wstring(device.begin(), device.end());
    }
    const std::u16string units = wideText(name);
    std::wstring wide(units.begin(), units.end());
    // Beyond MAX_PATH a name needs the \\?\ form, which takes it as it stands: full, with "\".
    if (wide.size() >= MAX_PATH - 12 && !wide.starts_with(L"\\\\")) {
        for (wchar_t& c : wide) {
            if (c == L'/') c = L'\\';
        }
        if (wide.size() >= 2 && wide[1] == L':') return L"\\\\?\\" + wide;
    } else if (wide.size() >= MAX_PATH - 12 && wide.starts_with(L"\\\\") && !wide.starts_with(L"\\\\?\\") &&
               !wide.starts_with(L"\\\\.\\")) {
        return L"\\\\?\\UNC\\" + wide.substr(2);
    }
    return wide;
}

std::string programName(std::wstring_view wide) {
    return narrowText(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

// The name without a \\?\ form, as the rest of the program writes it.
std::string withoutLongForm(std::wstring wide) {
    if (wide.starts_with(L"\\\\?\\UNC\\")) {
        wide = L"\\\\" + wide.substr(8);
    } else if (wide.starts_with(L"\\\\?\\")) {
        wide = wide.substr(4);
    }
    return programName(wide);
}

// A directory's name from `get(size, buffer)`, a Windows call that returns the length of the
// name, or the size it needs when the buffer is too small, or 0 when it fails.
template <typename Get>
DirectoryResult directoryNamed(Get get) {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = get(static_cast<DWORD>(name.size()), name.data());
        if (length == 0) return DirectoryResult{lastFault(), {}};
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(length);
    }
    return DirectoryResult{FileFault::None, withoutLongForm(name)};
}

// What an open file is. The file's identity comes from FileIdInfo where the system has it (Wine
// gives it for the standard handles too, which GetFileInformationByHandle refuses there), else
// from the volume serial number and file index; one run takes every identity the same way.
FileStatus statusOfOpen(HANDLE handle) {
    FileStatus status;
    const DWORD type = ::GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        status.kind = type == FILE_TYPE_CHAR ? FileKind::CharacterDevice : FileKind::Other;
        return status;
    }
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
        return statusOfFault(lastFault());
    }
    status.kind = standard.Directory ? FileKind::Directory : FileKind::Regular;
    status.linkCount = standard.NumberOfLinks;
    status.ownership.permissions = (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0644;
    status.ownership.attributes = basic.FileAttributes;
    FILE_ID_INFO id{};
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::memcpy(&low, id.FileId.Identifier, sizeof low);
        std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
        status.identity = FileIdentity{id.VolumeSerialNumber, low ^ (high * 0x9E3779B97F4A7C15u)};
    } else if (::GetFileInformationByHandle(handle, &information)) {
        status.identity = FileIdentity{information.dwVolumeSerialNumber,
                                       (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                                           information.nFileIndexLow};
    } else {
        return statusOfFault(lastFault());
    }
    return status;
}

// A name on a drive that does not exist: Windows says only that the path was not found.
FileFault faultForName(std::wstring_view name, DWORD error) {
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_DRIVE) {
        if (name.starts_with(L"\\\\?\\")) name.remove_prefix(4);
        if (name.size() >= 2 && name[1] == L':') {
            const wchar_t root[] = {name[0], L':', L'\\', L'\0'};
            if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return FileFault::NoSuchDevice;
        }
    }
    return faultOf(error);
}

constexpr DWORD shareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

OpenResult openWith(const std::string& name, DWORD access, DWORD disposition) {
    // No sharing restriction is asked of other programs, and none of them is waited for.
    const std::wstring wide = systemName(name);
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), access, shareEverything, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return OpenResult{faultForName(wide, ::GetLastError()), noFileHandle};
    return OpenResult{FileFault::None, seamHandle(handle)};
}

// The temporary files held now, for the crash handler, which may only read them: a slot is
// filled with a whole name and emptied before the name is freed.
constexpr std::size_t temporarySlots = 256;
std::atomic<wchar_t*> temporaryNames[temporarySlots];

void removeTemporariesInEmergency() noexcept {
    for (auto& slot : temporaryNames) {
        if (const wchar_t* name = slot.load()) ::DeleteFileW(name);
    }
}

bool holdTemporary(const std::wstring& name) noexcept {
    setEmergencyCleanup(removeTemporariesInEmergency);
    std::unique_ptr<wchar_t[]> copy{new (std::nothrow) wchar_t[name.size() + 1]};
    if (!copy) return false;
    std::wmemcpy(copy.get(), name.c_str(), name.size() + 1);
    for (auto& slot : temporaryNames) {
        wchar_t* empty = nullptr;
        if (slot.compare_exchange_strong(empty, copy.get())) {
            copy.release();
            return true;
        }
    }
    return false;
}

void releaseTemporary(const std::wstring& name) {
    for (auto& slot : temporaryNames) {
        wchar_t* held = slot.load();
        if (held != nullptr && name == held && slot.compare_exchange_strong(held, nullptr)) {
            delete[] held;
            return;
        }
    }
}

// Wine refuses a move over a file another program holds as access denied, where Windows says
// sharing violation: whether the file may be removed at all tells the two apart.
bool heldByAnother(const std::wstring& name) {
    const HANDLE handle = ::CreateFileW(name.c_str(), DELETE, shareEverything, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

class WindowsFileSystem final : public FileSystem {
public:
    OpenResult openExisting(const std::string& name) override {
        return openWith(name, GENERIC_READ, OPEN_EXISTING);
    }

    OpenResult openOrCreate(const std::string& name) override {
        OpenResult opened = openWith(name, GENERIC_WRITE, OPEN_ALWAYS);
        // Windows refuses to write a read-only file; Wine run by root does not, so it is told here.
        FILE_BASIC_INFO basic{};
        if (opened.fault == FileFault::None && ::GetFileType(nativeHandle(opened.handle)) == FILE_TYPE_DISK &&
            ::GetFileInformationByHandleEx(nativeHandle(opened.handle), FileBasicInfo, &basic, sizeof basic) &&
            (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            ::CloseHandle(nativeHandle(opened.handle));
            return OpenResult{FileFault::AccessDenied, noFileHandle};
        }
        return opened;
    }

    OpenResult openDevice(const std::string& name, bool forWriting) override {
        return openWith(name, forWriting ? GENERIC_WRITE : GENERIC_READ, OPEN_EXISTING);
    }

    FileFault truncate(FileHandle handle) override {
        LARGE_INTEGER size{};
        if (::GetFileSizeEx(nativeHandle(handle), &size) && size.QuadPart == 0) return FileFault::None;
        LARGE_INTEGER start{};
        if (!::SetFilePointerEx(nativeHandle(handle), start, nullptr, FILE_BEGIN) ||
            !::SetEndOfFile(nativeHandle(handle))) {
            return lastFault();
        }
        return FileFault::None;
    }

    TransferResult readBlock(FileHandle handle, char* into, std::size_t capacity) override {
        DWORD count = 0;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
        if (!::ReadFile(nativeHandle(handle), into, asked, &count, nullptr)) {
            const DWORD error = ::GetLastError();
            // A pipe whose writer has gone, or a file read at its end, has ended.
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return TransferResult{FileFault::None, 0};
            return TransferResult{faultOf(error), 0};
        }
        return TransferResult{FileFault::None, count};
    }

    TransferResult writeBlock(FileHandle handle, const char* bytes, std::size_t count) override {
        const WriteOutcome outcome = writeAll(handle, std::string_view(bytes, count), OnInterrupt::StopForSignal);
        if (outcome.interrupted) return TransferResult{FileFault::Interrupted, outcome.written};
        return TransferResult{faultOf(static_cast<DWORD>(outcome.error)), outcome.written};
    }

    FileFault close(FileHandle handle) override {
        return ::CloseHandle(nativeHandle(handle)) ? FileFault::None : lastFault();
    }

    FileStatus statusOf(FileHandle handle) override {
        return statusOfOpen(nativeHandle(handle));
    }

    FileStatus statusOfName(const std::string& name) override {
        // Opened for no access at all, so no other program's sharing refuses the look.
        const std::wstring wide = systemName(name);
        const HANDLE handle =
            ::CreateFileW(wide.c_str(), 0, shareEverything, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return statusOfFault(faultForName(wide, ::GetLastError()));
        const FileStatus status = statusOfOpen(handle);
        ::CloseHandle(handle);
        return status;
    }

    OpenResult duplicateStandardStream(StandardStream stream) override {
        // A duplicate shares the file object, and so the place the shell's writes stand at.
        const HANDLE standard =
            ::GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
        if (standard == nullptr || standard == INVALID_HANDLE_VALUE) {
            return OpenResult{FileFault::NotFound, noFileHandle};
        }
        HANDLE duplicate = nullptr;
        if (!::DuplicateHandle(::GetCurrentProcess(), standard, ::GetCurrentProcess(), &duplicate, 0, FALSE,
                               DUPLICATE_SAME_ACCESS)) {
            return OpenResult{lastFault(), noFileHandle};
        }
        return OpenResult{FileFault::None, seamHandle(duplicate)};
    }

    DirectoryResult currentDirectory() override {
        return directoryNamed([](DWORD size, wchar_t* buffer) { return ::GetCurrentDirectoryW(size, buffer); });
    }

    std::size_t longestName() override {
        return 32767 - 8;  // the \\?\UNC\ form included
    }

    bool namesHaveDrives() const override { return true; }
    char nameSeparator() const override { return '\\'; }

    std::size_t rootLength(std::string_view name) const override {
        if (name.size() >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/')) return 2;
        // \\SERVER\SHARE
        if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') {
            const std::size_t server = name.find('\\', 2);
            if (server == std::string_view::npos || server == 2) return std::string_view::npos;
            const std::size_t share = name.find('\\', server + 1);
            return share == std::string_view::npos ? name.size() : share;
        }
        return std::string_view::npos;
    }

    DirectoryResult currentDirectoryOfDrive(char drive) override {
        const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
        if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return DirectoryResult{FileFault::NoSuchDevice, {}};
        // "C:" alone names the current directory of drive C.
        const wchar_t relative[] = {static_cast<wchar_t>(drive), L':', L'\0'};
        return directoryNamed(
            [&](DWORD size, wchar_t* buffer) { return ::GetFullPathNameW(relative, size, buffer, nullptr); });
    }

    bool sameName(std::string_view first, std::string_view second) const override {
        // As Windows compares names: without regard to case, character by character.
        const std::u16string a = wideText(first);
        const std::u16string b = wideText(second);
        return ::CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()), static_cast<int>(a.size()),
                                      reinterpret_cast<const wchar_t*>(b.data()), static_cast<int>(b.size()),
                                      TRUE) == CSTR_EQUAL;
    }

    std::string portPath(std::string_view port) const override {
        return "\\\\.\\" + std::string(port);
    }

    TemporaryResult createTemporaryBeside(const std::string& name) override {
        const std::string stem = name + ".renumber-unfinished-" + std::to_string(::GetCurrentProcessId());
        for (int attempt = 0;; ++attempt) {
            std::string temporary = attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
            const std::wstring wide = systemName(temporary);
            const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, shareEverything, nullptr,
                                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                const DWORD error = ::GetLastError();
                if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && attempt < 100) continue;
                return TemporaryResult{faultOf(error), noFileHandle, {}};
            }
            if (!holdTemporary(wide)) {
                ::CloseHandle(handle);
                ::DeleteFileW(wide.c_str());
                return TemporaryResult{FileFault::OutOfMemory, noFileHandle, {}};
            }
            return TemporaryResult{FileFault::None, seamHandle(handle), std::move(temporary)};
        }
    }

    FileFault setOwnership(FileHandle handle, const FileOwnership& ownership) override {
        // A file has no owner and group here that the program could keep; its attributes
        // (hidden, system, archive, not indexed) go to the replacement, all but read-only,
        // which would refuse the lines still to come.
        FILE_BASIC_INFO basic{};
        if (!::GetFileInformationByHandleEx(nativeHandle(handle), FileBasicInfo, &basic, sizeof basic)) {
            return lastFault();
        }
        const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        const DWORD attributes = ownership.attributes & kept;
        basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
        if (!::SetFileInformationByHandle(nativeHandle(handle), FileBasicInfo, &basic, sizeof basic)) {
            return lastFault();
        }
        return FileFault::None;
    }

    FileFault rename(const std::string& from, const std::string& to) override {
        const std::wstring source = systemName(from);
        const std::wstring target = systemName(to);
        // One step, in place of the file of that name: the replacement was given the replaced
        // file's attributes when it was made. (ReplaceFileW would keep its access rules too, but
        // where it fails part-way it may leave the file under neither name, and Wine's leaves a
        // file of its own behind.)
        if (!::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            const DWORD error = ::GetLastError();
            return error == ERROR_ACCESS_DENIED && heldByAnother(target) ? FileFault::Busy : faultOf(error);
        }
        releaseTemporary(source);
        return FileFault::None;
    }

    FileFault remove(const std::string& name) override {
        const std::wstring wide = systemName(name);
        const FileFault fault = ::DeleteFileW(wide.c_str()) ? FileFault::None : lastFault();
        if (fault == FileFault::None || fault == FileFault::NotFound) releaseTemporary(wide);
        return fault;
    }

    DirectoryResult temporaryDirectory() override {
        std::wstring name(MAX_PATH + 1, L'\0');
        const DWORD length = ::GetTempPathW(static_cast<DWORD>(name.size()), name.data());
        if (length == 0 || length > name.size()) return DirectoryResult{lastFault(), {}};
        name.resize(length);
        while (name.size() > 3 && (name.back() == L'\\' || name.back() == L'/')) name.pop_back();
        return DirectoryResult{FileFault::None, withoutLongForm(name)};
    }

    void keepTemporary(const std::string& name) override {
        releaseTemporary(systemName(name));
    }

    NameResult resolvedName(const std::string& name) override {
        // The name of the file itself, a symbolic link followed, in the drive-letter form.
        const HANDLE handle = ::CreateFileW(systemName(name).c_str(), 0, shareEverything, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return NameResult{lastFault(), {}};
        std::wstring resolved(MAX_PATH, L'\0');
        DWORD length = 0;
        for (;;) {
            length = ::GetFinalPathNameByHandleW(handle, resolved.data(), static_cast<DWORD>(resolved.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            if (length == 0 || length < resolved.size()) break;
            resolved.resize(length + 1);
        }
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        // A device, or a name the system cannot give in this form, stands as it is.
        if (length == 0) return error == ERROR_NOT_ENOUGH_MEMORY ? NameResult{FileFault::OutOfMemory, {}}
                                                                 : NameResult{FileFault::None, name};
        resolved.resize(length);
        return NameResult{FileFault::None, withoutLongForm(resolved)};
    }
};

}  // namespace

FileSystem& platformFileSystem() {
    static WindowsFileSystem fileSystem;
    return fileSystem;
}

}  // namespace renumber
