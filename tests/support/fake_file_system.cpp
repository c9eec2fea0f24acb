#include "support/fake_file_system.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace renumber::testing {

namespace {

// Gives a map key one spelling: "/work/" and "/work" both become "/work". The size test keeps the
// root as "/" and stops an empty name before back() is called.
std::string withoutTrailingSlash(std::string name) {
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return name;
}

}  // namespace

FakeFileSystem::FakeFileSystem() {
    addDirectory("/");
    addDirectory("/work");
    addDirectory("/dev");
    addDirectory("/tmp");
}

void FakeFileSystem::addDirectory(const std::string& name) {
    addFile(name, {}, FileKind::Directory);
}

// The parent directory is not checked, so a test can add a name whose directory is missing;
// lookUp() then answers NotFound for it.
void FakeFileSystem::addFile(const std::string& name, std::string content, FileKind kind) {
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->content = std::move(content);
    // The number is fresh for each node, so two names added here have different identities, while
    // names joined by addLink() share one.
    node->identity = FileIdentity{1, nextInode_++};
    // Adding over an existing name puts a new node there; handles opened before keep the old node
    // alive.
    nodes_[withoutTrailingSlash(name)] = std::move(node);
}

void FakeFileSystem::addLink(const std::string& link, const std::string& existing) {
    // The right side is evaluated first, so when `existing` is missing, at() throws before an
    // empty entry for `link` can be made.
    nodes_[withoutTrailingSlash(link)] = nodes_.at(withoutTrailingSlash(existing));
}

void FakeFileSystem::addSymbolicLink(const std::string& link, const std::string& target) {
    symbolicLinks_[withoutTrailingSlash(link)] = target;
}

FileOwnership FakeFileSystem::ownership(const std::string& name) const {
    return nodes_.at(withoutTrailingSlash(followed(name)))->ownership;
}

// Unlike ownership(), this does not follow symbolic links: the name needs a node of its own, or
// at() throws.
void FakeFileSystem::setOwnershipOf(const std::string& name, const FileOwnership& ownership) {
    nodes_.at(withoutTrailingSlash(name))->ownership = ownership;
}

std::vector<std::string> FakeFileSystem::namesIn(const std::string& directory) const {
    // The root is a case of its own because adding a slash to it would give "//", which no stored
    // name starts with.
    const std::string prefix = withoutTrailingSlash(directory) == "/" ? "/" : withoutTrailingSlash(directory) + "/";
    std::vector<std::string> names;
    const auto take = [&](const std::string& name) {
        // With the prefix "/work/", "/work/a" gives "a", while "/work/b/c" is left out for its
        // further slash. The size test leaves out the root, which equals its own prefix.
        if (name.size() > prefix.size() && name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos) {
            names.push_back(name.substr(prefix.size()));
        }
    };
    for (const auto& [name, node] : nodes_) take(name);
    for (const auto& [name, target] : symbolicLinks_) take(name);
    // Each map is in order by itself, but the links were added after the nodes, so the joined list
    // needs sorting.
    std::sort(names.begin(), names.end());
    return names;
}

// Symbolic links are not looked at, so a name held just as a link counts as absent, even when its
// target exists.
bool FakeFileSystem::contains(const std::string& name) const {
    return nodes_.count(withoutTrailingSlash(name)) != 0;
}

const std::string& FakeFileSystem::content(const std::string& name) const {
    return nodes_.at(withoutTrailingSlash(followed(name)))->content;
}

std::string FakeFileSystem::takeContent(const std::string& name) {
    std::string& content = nodes_.at(withoutTrailingSlash(followed(name)))->content;
    std::string taken = std::move(content);
    content.clear();
    return taken;
}

void FakeFileSystem::appendContent(const std::string& name, const std::string& bytes) {
    nodes_.at(withoutTrailingSlash(name))->content += bytes;
}

void FakeFileSystem::injectFault(FakeCall call, FileFault fault, int skip, int times, std::string name) {
    injections_.push_back(Injection{call, fault, skip, times, std::move(name)});
}

void FakeFileSystem::injectFaultAtCall(std::size_t callNumber, FileFault fault) {
    faultyCall_ = callNumber;
    faultAtCall_ = fault;
}

FileFault FakeFileSystem::injected(FakeCall call, const std::string& name) {
    if (onCall) onCall(call, name);
    if (callsMade_++ == faultyCall_) return faultAtCall_;
    for (Injection& injection : injections_) {
        if (injection.call != call || injection.times == 0) continue;
        if (!injection.name.empty() && injection.name != name) continue;
        if (injection.skip > 0) {
            --injection.skip;
            continue;
        }
        --injection.times;
        return injection.fault;
    }
    return FileFault::None;
}

// A symbolic link as the whole name leads on to its target, however many there are in a row.
std::string FakeFileSystem::followed(std::string name) const {
    // The bound ends a circle of links, such as a to b and b to a. What comes back then is still
    // the name of a link, for which lookUp() finds no node unless one bears that name too.
    for (int step = 0; step < 40; ++step) {
        const auto link = symbolicLinks_.find(withoutTrailingSlash(name));
        if (link == symbolicLinks_.end()) return name;
        // The target replaces the whole name and is not joined to the link's directory, so a
        // target has to be absolute for lookUp() to find it.
        name = link->second;
    }
    return name;
}

// Every directory on the way must be there and be a directory, as the system checks.
FileFault FakeFileSystem::lookUp(const std::string& givenName, std::shared_ptr<Node>& node) const {
    const std::string name = followed(givenName);
    if (name.empty() || name[0] != '/') return FileFault::NotFound;
    const std::string plain = withoutTrailingSlash(name);
    // Starting at 1 passes over the root. For "/work/a/b" this checks "/work" and then "/work/a";
    // these parts are looked up as nodes, so a symbolic link in the middle of a name is not
    // followed.
    for (std::size_t slash = plain.find('/', 1); slash != std::string::npos; slash = plain.find('/', slash + 1)) {
        const auto directory = nodes_.find(plain.substr(0, slash));
        if (directory == nodes_.end()) return FileFault::NotFound;
        if (directory->second->kind != FileKind::Directory) return FileFault::NotDirectory;
    }
    const auto found = nodes_.find(plain);
    if (found == nodes_.end()) return FileFault::NotFound;
    // A trailing slash asks for a directory, so "/work/a/" fails when "/work/a" is a regular file.
    if (plain != name && found->second->kind != FileKind::Directory) return FileFault::NotDirectory;
    node = found->second;
    return FileFault::None;
}

OpenResult FakeFileSystem::openNode(const std::shared_ptr<Node>& node, const std::string& name, bool writing) {
    if (writing && node->kind == FileKind::Directory) return OpenResult{FileFault::IsDirectory, -1};
    // Handle numbers are not reused, so a handle used after close() is caught by handleOf() and
    // cannot reach a newer file.
    const FileHandle handle = nextHandle_++;
    handles_[handle] = Handle{node, name, writing, 0};
    return OpenResult{FileFault::None, handle};
}

// An unknown handle is a mistake in the calling code and not a file fault, hence the exception.
// The pointer stays good until that handle is closed, as a map does not move its entries when
// others come or go.
FakeFileSystem::Handle* FakeFileSystem::handleOf(FileHandle handle) {
    const auto found = handles_.find(handle);
    if (found == handles_.end()) throw std::logic_error("the service used a handle that is not open");
    return &found->second;
}

OpenResult FakeFileSystem::openExisting(const std::string& name) {
    if (const FileFault fault = injected(FakeCall::OpenExisting, name); fault != FileFault::None) {
        return OpenResult{fault, -1};
    }
    std::shared_ptr<Node> node;
    if (const FileFault fault = lookUp(name, node); fault != FileFault::None) return OpenResult{fault, -1};
    return openNode(node, name, false);
}

OpenResult FakeFileSystem::openOrCreate(const std::string& givenName) {
    if (const FileFault fault = injected(FakeCall::OpenOrCreate, givenName); fault != FileFault::None) {
        return OpenResult{fault, -1};
    }
    // Through a link to nothing, the file is created where the link leads.
    const std::string name = followed(givenName);
    std::shared_ptr<Node> node;
    FileFault fault = lookUp(name, node);
    // A missing name with a trailing slash is not created, since it asks for a directory.
    if (fault == FileFault::NotFound && name.back() != '/') {
        const std::size_t slash = name.rfind('/');
        std::shared_ptr<Node> directory;
        // When the last slash is the first character, the parent is the root, which substr() would
        // have cut to an empty name.
        if (lookUp(slash == 0 ? "/" : name.substr(0, slash), directory) == FileFault::None &&
            directory->kind == FileKind::Directory) {
            addFile(name, {});
            // Looked up again because addFile() does not return the new node.
            fault = lookUp(name, node);
        }
    }
    if (fault == FileFault::None && node->kind == FileKind::Directory) fault = FileFault::IsDirectory;
    if (fault != FileFault::None) return OpenResult{fault, -1};
    // The handle keeps the name after links were followed, so faults for later calls on it must
    // name the target; openExisting() keeps the name as given.
    return openNode(node, name, true);
}

OpenResult FakeFileSystem::openDevice(const std::string& name, bool forWriting) {
    if (const FileFault fault = injected(FakeCall::OpenDevice, name); fault != FileFault::None) {
        return OpenResult{fault, -1};
    }
    std::shared_ptr<Node> node;
    if (const FileFault fault = lookUp(name, node); fault != FileFault::None) return OpenResult{fault, -1};
    return openNode(node, name, forWriting);
}

FileFault FakeFileSystem::truncate(FileHandle handle) {
    Handle* open = handleOf(handle);
    if (const FileFault fault = injected(FakeCall::Truncate, open->name); fault != FileFault::None) return fault;
    ++truncateCount;
    // Offsets of open handles stay where they are. If one stood at 4, its next write to a regular
    // file leaves four zero bytes in front of the new ones.
    open->node->content.clear();
    return FileFault::None;
}

TransferResult FakeFileSystem::readBlock(FileHandle handle, char* into, std::size_t capacity) {
    Handle* open = handleOf(handle);
    // Recorded before any check, so refused and failing reads are in the list as well.
    if (recordsTransfers) readRequests.push_back(capacity);
    if (open->writing) return TransferResult{FileFault::Other, 0};
    if (const FileFault fault = injected(FakeCall::ReadBlock, open->name); fault != FileFault::None) {
        return TransferResult{fault, 0};
    }
    Node& node = *open->node;
    // A directory can be opened for reading; it is the read that fails.
    if (node.kind == FileKind::Directory) return TransferResult{FileFault::IsDirectory, 0};
    // A device hands out its bytes once, to whichever reader asks first.
    std::size_t& offset = node.kind == FileKind::CharacterDevice ? node.delivered : open->offset;
    // With 10 bytes of content, offset 8 and capacity 4, the count is 2, and the next read gives 0
    // with no fault, which marks the end. The inner min keeps the unsigned subtraction from
    // wrapping when the content was cut below the offset.
    const std::size_t count = std::min(std::min(capacity, readLimit), node.content.size() - std::min(offset, node.content.size()));
    std::memcpy(into, node.content.data() + offset, count);
    offset += count;
    return TransferResult{FileFault::None, count};
}

TransferResult FakeFileSystem::writeBlock(FileHandle handle, const char* bytes, std::size_t count) {
    Handle* open = handleOf(handle);
    if (recordsTransfers) writeRequests.push_back(count);
    if (!open->writing) return TransferResult{FileFault::Other, 0};
    if (const FileFault fault = injected(FakeCall::WriteBlock, open->name); fault != FileFault::None) {
        return TransferResult{fault, 0};
    }
    // With 6 bytes of room, a write of 10 takes 6 and the next one gets NoSpace. Room is not given
    // back by truncate() or remove().
    const std::size_t taken = std::min(std::min(count, mediumRoom), writeLimit);
    if (taken == 0) return TransferResult{FileFault::NoSpace, 0};
    mediumRoom -= taken;
    std::string& content = open->node->content;
    if (open->node->kind == FileKind::CharacterDevice) {
        content.append(bytes, taken);
        return TransferResult{FileFault::None, taken};
    }
    // Grown first, because replace() throws for a position past the end. Writing "XY" at offset 2
    // over "abcdef" gives "abXYef", with the length unchanged.
    if (content.size() < open->offset + taken) content.resize(open->offset + taken);
    content.replace(open->offset, taken, bytes, taken);
    open->offset += taken;
    return TransferResult{FileFault::None, taken};
}

FileFault FakeFileSystem::close(FileHandle handle) {
    // Copied, because the erase destroys the handle that holds it. The handle is gone even when a
    // fault is reported, so it must not be closed again.
    const std::string name = handleOf(handle)->name;
    handles_.erase(handle);
    return injected(FakeCall::Close, name);
}

FileStatus FakeFileSystem::statusOf(FileHandle handle) {
    Handle* open = handleOf(handle);
    if (const FileFault fault = injected(FakeCall::StatusOf, open->name); fault != FileFault::None) {
        return statusOfFault(fault);
    }
    return statusOfNode(open->node);
}

FileStatus FakeFileSystem::statusOfNode(const std::shared_ptr<Node>& node) const {
    // Hard links are counted by comparing node pointers. A file removed while open has 0 names,
    // and symbolic links do not count.
    const auto names = std::count_if(nodes_.begin(), nodes_.end(), [&](const auto& entry) { return entry.second == node; });
    return FileStatus{FileFault::None, node->kind, node->identity, static_cast<std::uint64_t>(names), node->ownership};
}

FileStatus FakeFileSystem::statusOfName(const std::string& name) {
    if (const FileFault fault = injected(FakeCall::StatusOfName, name); fault != FileFault::None) {
        return statusOfFault(fault);
    }
    std::shared_ptr<Node> node;
    if (const FileFault fault = lookUp(name, node); fault != FileFault::None) {
        return statusOfFault(fault);
    }
    return statusOfNode(node);
}

OpenResult FakeFileSystem::duplicateStandardStream(StandardStream stream) {
    const std::string& name = stream == StandardStream::Output ? standardOutputName : standardErrorName;
    if (const FileFault fault = injected(FakeCall::DuplicateStandardStream, name); fault != FileFault::None) {
        return OpenResult{fault, -1};
    }
    std::shared_ptr<Node> node;
    if (name.empty() || lookUp(name, node) != FileFault::None) return OpenResult{FileFault::NotFound, -1};
    const OpenResult opened = openNode(node, name, true);
    handles_[opened.handle].offset = node->content.size();
    return opened;
}

DirectoryResult FakeFileSystem::currentDirectory() {
    if (const FileFault fault = injected(FakeCall::CurrentDirectory, {}); fault != FileFault::None) {
        return DirectoryResult{fault, {}};
    }
    return DirectoryResult{FileFault::None, currentDirectoryName};
}

DirectoryResult FakeFileSystem::temporaryDirectory() {
    if (const FileFault fault = injected(FakeCall::TemporaryDirectory, {}); fault != FileFault::None) {
        return DirectoryResult{fault, {}};
    }
    return DirectoryResult{FileFault::None, temporaryDirectoryName};
}

TemporaryResult FakeFileSystem::createTemporaryBeside(const std::string& name) {
    const std::string temporary = name + ".unfinished";
    if (const FileFault fault = injected(FakeCall::CreateTemporary, name); fault != FileFault::None) {
        return TemporaryResult{fault, -1, {}};
    }
    if (temporary.size() > longestNameLength) return TemporaryResult{FileFault::NameTooLong, -1, {}};
    // Checked here because openOrCreate() would open an existing file instead of refusing it.
    if (nodes_.count(temporary) != 0) return TemporaryResult{FileFault::AlreadyExists, -1, {}};
    // Faults planned for OpenOrCreate also strike here, under the temporary name, while those for
    // CreateTemporary match the name given.
    const OpenResult opened = openOrCreate(temporary);
    if (opened.fault != FileFault::None) return TemporaryResult{opened.fault, -1, {}};
    // The new file starts with owner read and write permission alone, until setOwnership() changes
    // it.
    nodes_.at(temporary)->ownership = FileOwnership{0, 0, 0600};
    return TemporaryResult{FileFault::None, opened.handle, temporary};
}

FileFault FakeFileSystem::setOwnership(FileHandle handle, const FileOwnership& ownership) {
    Handle* open = handleOf(handle);
    if (const FileFault fault = injected(FakeCall::SetOwnership, open->name); fault != FileFault::None) return fault;
    open->node->ownership = ownership;
    return FileFault::None;
}

FileFault FakeFileSystem::rename(const std::string& from, const std::string& to) {
    if (const FileFault fault = injected(FakeCall::Rename, from); fault != FileFault::None) return fault;
    const auto found = nodes_.find(from);
    if (found == nodes_.end()) return FileFault::NotFound;
    // The name itself is replaced: a symbolic link of that name would be, too.
    symbolicLinks_.erase(to);
    nodes_[to] = found->second;
    // Open handles keep the node and the name they were opened under, so faults for them still go
    // by the old name.
    nodes_.erase(from);
    return FileFault::None;
}

FileFault FakeFileSystem::remove(const std::string& name) {
    if (const FileFault fault = injected(FakeCall::Remove, name); fault != FileFault::None) return fault;
    // A symbolic link is removed itself and its target stays. Handles open on a removed node go on
    // working.
    return nodes_.erase(name) == 1 || symbolicLinks_.erase(name) == 1 ? FileFault::None : FileFault::NotFound;
}

NameResult FakeFileSystem::resolvedName(const std::string& name) {
    if (const FileFault fault = injected(FakeCall::ResolvedName, name); fault != FileFault::None) {
        return NameResult{fault, {}};
    }
    std::shared_ptr<Node> node;
    if (const FileFault fault = lookUp(name, node); fault != FileFault::None) return NameResult{fault, {}};
    return NameResult{FileFault::None, withoutTrailingSlash(followed(name))};
}

}  // namespace renumber::testing
