#pragma once
// An in-memory file system for tests: files, directories and character devices under
// absolute names, with any fault put into any call, and a record of every transfer.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/files/file_system.h"

namespace renumber::testing {

/// The calls of the seam, for putting a fault into one of them.
enum class FakeCall {
    OpenExisting,
    OpenOrCreate,
    OpenDevice,
    Truncate,
    ReadBlock,
    WriteBlock,
    Close,
    StatusOf,
    StatusOfName,
    CurrentDirectory,
    CreateTemporary,
    SetOwnership,
    Rename,
    Remove,
    ResolvedName,
    TemporaryDirectory,
    DuplicateStandardStream,
};

class FakeFileSystem final : public FileSystem {
public:
    /// Holds the root, "/dev", "/tmp" (the directory for temporary files) and the current
    /// directory "/work".
    FakeFileSystem();

    void addDirectory(const std::string& name);
    /// A regular file, or a character device whose content is what it delivers.
    void addFile(const std::string& name, std::string content, FileKind kind = FileKind::Regular);
    /// A second name for the file `existing`, as a hard or symbolic link gives.
    void addLink(const std::string& link, const std::string& existing);
    /// A symbolic link: `link` leads to the name `target`, which need not exist.
    void addSymbolicLink(const std::string& link, const std::string& target);
    /// Who owns the file `name` and its permission bits.
    FileOwnership ownership(const std::string& name) const;
    void setOwnershipOf(const std::string& name, const FileOwnership& ownership);
    /// The names directly inside `directory`, in order, symbolic links among them.
    std::vector<std::string> namesIn(const std::string& directory) const;
    bool contains(const std::string& name) const;
    /// The bytes of a file, or what has been written to a device; through a symbolic link, of
    /// the file it leads to; good until the file system changes.
    const std::string& content(const std::string& name) const;
    /// Takes the bytes of a file out, leaving it empty, so a caller that puts file after file
    /// in can use their room again.
    std::string takeContent(const std::string& name);
    /// Appends to a file behind the service's back.
    void appendContent(const std::string& name, const std::string& bytes);

    /// The next calls of `call` (those on `name` only, when given) fail with `fault`, after
    /// `skip` of them have gone through, `times` times in a row.
    void injectFault(FakeCall call, FileFault fault, int skip = 0, int times = 1, std::string name = {});

    /// The call of the seam numbered `callNumber` (counted from 0 over the calls that can fail,
    /// whatever they are) fails with `fault`.
    void injectFaultAtCall(std::size_t callNumber, FileFault fault);
    /// How many calls that can fail have been made.
    std::size_t callsMade() const { return callsMade_; }
    /// Called at each call that can fail, before it does anything, with what it is and the
    /// name it concerns.
    std::function<void(FakeCall, const std::string&)> onCall;

    /// Handles open now.
    int openHandleCount() const { return static_cast<int>(handles_.size()); }

    std::string currentDirectoryName = "/work";
    /// The files the standard output and standard error write to, each standing after what
    /// the file holds when duplicated; empty for a stream not open for writing.
    std::string standardOutputName;
    std::string standardErrorName;
    std::string temporaryDirectoryName = "/tmp";
    /// The temporary files a crash would no longer remove, in order.
    std::vector<std::string> keptTemporaries;
    std::size_t longestNameLength = 4095;
    /// Bytes the medium still takes; a write that meets the limit is short, the next one
    /// fails with NoSpace.
    std::size_t mediumRoom = static_cast<std::size_t>(-1);
    /// The most a single read delivers, so short reads can be tried.
    std::size_t readLimit = static_cast<std::size_t>(-1);
    /// The most a single write takes.
    std::size_t writeLimit = static_cast<std::size_t>(-1);
    /// Capacity asked for by each read, bytes offered by each write, and cuts made, in order.
    std::vector<std::size_t> readRequests;
    std::vector<std::size_t> writeRequests;
    /// Off, the two records above stay empty, for callers that read a model a byte at a time
    /// and never look at them.
    bool recordsTransfers = true;
    int truncateCount = 0;

    OpenResult openExisting(const std::string& name) override;
    OpenResult openOrCreate(const std::string& name) override;
    OpenResult openDevice(const std::string& name, bool forWriting) override;
    FileFault truncate(FileHandle handle) override;
    TransferResult readBlock(FileHandle handle, char* into, std::size_t capacity) override;
    TransferResult writeBlock(FileHandle handle, const char* bytes, std::size_t count) override;
    FileFault close(FileHandle handle) override;
    FileStatus statusOf(FileHandle handle) override;
    FileStatus statusOfName(const std::string& name) override;
    OpenResult duplicateStandardStream(StandardStream stream) override;
    DirectoryResult currentDirectory() override;
    std::size_t longestName() override { return longestNameLength; }
    TemporaryResult createTemporaryBeside(const std::string& name) override;
    FileFault setOwnership(FileHandle handle, const FileOwnership& ownership) override;
    FileFault rename(const std::string& from, const std::string& to) override;
    FileFault remove(const std::string& name) override;
    NameResult resolvedName(const std::string& name) override;
    DirectoryResult temporaryDirectory() override;
    void keepTemporary(const std::string& name) override { keptTemporaries.push_back(name); }

private:
    struct Node {
        FileKind kind = FileKind::Regular;
        std::string content;
        FileIdentity identity;
        std::size_t delivered = 0;  // a device's bytes already read
        FileOwnership ownership;
    };
    struct Handle {
        std::shared_ptr<Node> node;
        std::string name;
        bool writing = false;
        std::size_t offset = 0;
    };
    struct Injection {
        FakeCall call;
        FileFault fault;
        int skip;
        int times;
        std::string name;
    };

    FileFault injected(FakeCall call, const std::string& name);
    FileFault lookUp(const std::string& name, std::shared_ptr<Node>& node) const;
    std::string followed(std::string name) const;
    FileStatus statusOfNode(const std::shared_ptr<Node>& node) const;
    OpenResult openNode(const std::shared_ptr<Node>& node, const std::string& name, bool writing);
    Handle* handleOf(FileHandle handle);

    std::map<std::string, std::shared_ptr<Node>> nodes_;
    std::map<std::string, std::string> symbolicLinks_;
    std::map<FileHandle, Handle> handles_;
    std::vector<Injection> injections_;
    std::size_t callsMade_ = 0;
    std::size_t faultyCall_ = static_cast<std::size_t>(-1);
    FileFault faultAtCall_ = FileFault::None;
    FileHandle nextHandle_ = 3;
    std::uint64_t nextInode_ = 1;
};

}  // namespace renumber::testing
