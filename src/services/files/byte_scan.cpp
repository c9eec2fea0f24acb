#include "services/files/byte_scan.h"

#include <cstring>

namespace renumber {

namespace {

constexpr std::array<unsigned char, 4> lineBytes{13, 10, 0, 26};

}  // namespace

void startLineByteScan(LineByteScan& scan, std::size_t size, bool withEndMark) noexcept {
    scan.size = size;
    scan.withEndMark = withEndMark;
    scan.next.fill(-1);
}

std::size_t nextLineByte(LineByteScan& scan, const char* block, std::size_t from) noexcept {
    const auto start = static_cast<std::ptrdiff_t>(from);
    const auto size = static_cast<std::ptrdiff_t>(scan.size);
    std::ptrdiff_t nearest = size;
    const std::size_t kinds = scan.withEndMark ? lineBytes.size() : lineBytes.size() - 1;
    for (std::size_t i = 0; i < kinds; ++i) {
        std::ptrdiff_t& next = scan.next[i];
        if (next < start) {
            const void* found = std::memchr(block + from, lineBytes[i], scan.size - from);
            next = found == nullptr ? size : static_cast<const char*>(found) - block;
        }
        if (next < nearest) nearest = next;
    }
    return static_cast<std::size_t>(nearest);
}

}  // namespace renumber
