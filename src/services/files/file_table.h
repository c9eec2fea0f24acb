#pragma once
// The open files of a run, each with its block buffer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "services/files/file_system.h"

namespace renumber {

class ConsoleDevices;

/// Disk files move in blocks of this many bytes, one transfer per block. Blocks of this size
/// take the kernel a sixth less time to move than blocks of 64 KiB, and cost little memory.
inline constexpr std::size_t diskBlockSize = 256 * 1024;
/// The highest file number.
inline constexpr int maxFileNumber = 255;
/// A block read is readable this far past its fill (or to its end), so a pass over it may
/// look past the last line without a test at every byte.
inline constexpr std::size_t readMargin = 256;

/// Where the bytes of an open file go or come from.
enum class FileTarget : std::uint8_t {
    DiskFile,          // blocks through the seam
    CharacterDevice,   // byte by byte through the seam, no end-of-file mark
    Keyboard,          // KYBD:
    Screen,            // SCRN:, through ConsoleDevices
    StandardOutput,    // CONS:, through ConsoleDevices
};

enum class Direction : std::uint8_t { Reading, Writing };

/// Gives back a block buffer, which is taken aligned to a page.
struct BlockRelease {
    void operator()(char* block) const noexcept { ::operator delete[](block, std::align_val_t{blockAlignment}); }
    static constexpr std::size_t blockAlignment = 4096;
};

struct OpenFile {
    std::uint8_t fileNumber = 0;
    Direction direction = Direction::Reading;
    FileTarget target = FileTarget::DiskFile;
    bool printer = false;                // LPT1: to LPT3:, whose full medium is paper run out
    std::string canonicalName;           // empty for a reserved device
    FileHandle handle = noFileHandle;    // when nothing of the seam is held
    bool hasIdentity = false;
    FileIdentity identity;
    bool cutPending = false;             // writing: the old content is still there
    std::string temporaryName;           // writing: where the new model goes until it is complete
    std::string replacedName;            // writing: the name the complete temporary file then
                                         // takes; empty when it is copied into `targetHandle`
    FileHandle targetHandle = noFileHandle;  // writing: the existing file, held open, that the
                                         // complete model is copied into: written in place, only then
    bool createdByRun = false;           // writing: nothing had the name before the open
    bool truncatable = false;            // writing: an ordinary file, whose content can be cut
    bool standardOutput = false;         // writing: a handle on the standard output, never cut
    bool onStandardError = false;        // writing: that handle is on the standard error instead
    bool discards = false;               // writing: no handle, each block passed on is dropped
    bool atEnd = false;                  // reading: the end or the end-of-file mark was met
    std::uint64_t droppedZeros = 0;      // reading: bytes 0 left out of the lines so far
    bool atStart = true;                 // reading: nothing fetched yet, so a byte-order mark may lead
    std::uint64_t blockOffset = 0;       // reading: where the block's first byte stands in the file
    std::uint64_t lineOffset = 0;        // reading: where the line read last, or being read, begins
    bool lineTooLong = false;            // reading: that line was too long to be read
    // Reading a file that cannot be read again (a pipe, a device): its line ends are counted as
    // the lines are read, up to `countedTo` in the block, so a line can still be named.
    bool countsLineEnds = false;
    std::uint64_t lineEnds = 0;          // counted so far
    std::size_t countedTo = 0;
    bool afterCarriageReturn = false;    // the last byte counted was a 13
    std::uint64_t lineNumber = 0;        // of the line at `lineOffset`, from 1
    std::unique_ptr<char[], BlockRelease> block;  // the block buffer, page-aligned
    std::size_t blockCapacity = 0;
    std::size_t fill = 0;                // bytes in the block
    std::size_t readable = 0;            // reading: bytes of the block that hold a value, read or cleared
    std::size_t position = 0;            // reading: bytes delivered; writing: bytes already passed on
};

/// What a run that stops leaves of a new model file where nothing had its name before: the
/// lines written until then, or nothing at all, as compilers leave their output.
enum class NewFileAtStop : std::uint8_t { KeepsTheLinesWritten, Removed };

/// The open files, at most one per number 1 to 255, and what they are served through.
struct FileTable {
    FileTable(FileSystem& fileSystem, ConsoleDevices& devices);
    /// Releases handles still held, without passing on output, and removes an unfinished
    /// replacement: closeAllFiles or abandonAllFiles ends a run.
    ~FileTable();
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    FileSystem& fileSystem;
    ConsoleDevices& devices;
    std::array<std::unique_ptr<OpenFile>, maxFileNumber + 1> files;  // index 0 is never used
    /// The blocks of the files closed last, for the next opens: a run opens each model file
    /// once, but tests and fuzz targets open file after file, and under the sanitizers
    /// taking a block of this size costs more than reading a small model. Two, for the old
    /// and the new model file.
    std::array<std::unique_ptr<char[], BlockRelease>, 2> spareBlocks;
    /// Called before each block is read from a file open for reading, so between the blocks
    /// of a pass: where a run looks, without waiting, for what must stop it (a break typed at
    /// the keyboard). It may raise. Empty for none.
    std::function<void()> betweenBlocks;
    NewFileAtStop newFileAtStop = NewFileAtStop::KeepsTheLinesWritten;
};

}  // namespace renumber
