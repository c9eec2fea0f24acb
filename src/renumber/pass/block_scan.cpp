#include "renumber/pass/block_scan.h"

#include <cstring>

namespace renumber {

namespace {

constexpr std::size_t windowBytes = 64;

}  // namespace

template <typename Classify>
void BlockScan::scanWith(const char* block, std::size_t from, std::size_t end, const byte_classes::Openings& openings,
                         Classify classify) {
    base_ = from / windowBytes * windowBytes;
    const std::size_t size = end - base_;
    // Whole windows while the byte after each is in the stretch as well.
    const std::size_t wholeWindows = size > 0 ? (size - 1) / windowBytes : 0;
    classify(block + base_, wholeWindows, lineBytes_, candidates_, openings);
    std::size_t window = wholeWindows;
    if (window * windowBytes < size) {
        // The last bytes go through a copy padded with zeros, which count as line bytes and
        // begin no opening: the end of the bytes reads as a line byte.
        char padded[windowBytes + 1] = {};
        std::memcpy(padded, block + base_ + window * windowBytes, size - window * windowBytes);
        classify(padded, 1, lineBytes_ + window, candidates_ + window, openings);
        ++window;
    }
    // The end mark, and the window after it.
    for (const std::size_t last = window + 2; window < last; ++window) {
        lineBytes_[window] = ~std::uint64_t{0};
        candidates_[window] = 0;
    }
}

void BlockScan::scan(const char* block, std::size_t from, std::size_t end, const byte_classes::Openings& openings) {
    scanWith(block, from, end, openings,
             [](const char* at, std::size_t windows, std::uint64_t* lineBytes, std::uint64_t* candidates,
                const byte_classes::Openings& asked) {
                 byte_classes::classifyWindows(at, windows, lineBytes, candidates, asked);
             });
}

void BlockScan::scan(const char* block, std::size_t from, std::size_t end, const byte_classes::Openings& openings,
                     byte_classes::Form form) {
    scanWith(block, from, end, openings,
             [form](const char* at, std::size_t windows, std::uint64_t* lineBytes, std::uint64_t* candidates,
                    const byte_classes::Openings& asked) {
                 byte_classes::classifyWindows(form, at, windows, lineBytes, candidates, asked);
             });
}

}  // namespace renumber
