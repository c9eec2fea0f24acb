#include "renumber/pass/block_scan.h"

#include <cstring>

namespace renumber {

namespace {

constexpr std::size_t wordBytes = 64;

}  // namespace

void BlockScan::scan(const char* block, std::size_t from, std::size_t end, byte_classes::Form form,
                     byte_classes::WordRows rows) {
    base_ = from / wordBytes * wordBytes;
    const std::size_t size = end - base_;
    // Whole words while the byte after each is in the stretch as well.
    const std::size_t wholeWords = size > 0 ? (size - 1) / wordBytes : 0;
    byte_classes::classifyWords(form, block + base_, wholeWords, lineBytes_, wordStarts_, rows);
    std::size_t word = wholeWords;
    if (word * wordBytes < size) {
        // The last bytes go through a copy padded with zeros, which count as line bytes and
        // complete no pair: the end of the bytes reads as a line byte.
        char padded[wordBytes + 1] = {};
        std::memcpy(padded, block + base_ + word * wordBytes, size - word * wordBytes);
        const byte_classes::BlockWord found = byte_classes::classifyWord(form, padded, rows);
        lineBytes_[word] = found.lineBytes;
        wordStarts_[word] = found.wordStarts;
        ++word;
    }
    // The end mark, and the word after it.
    for (const std::size_t last = word + 2; word < last; ++word) {
        lineBytes_[word] = ~std::uint64_t{0};
        wordStarts_[word] = 0;
    }
}

}  // namespace renumber
