#include "services/files/byte_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace renumber {

namespace {

constexpr std::uint64_t ones = 0x0101010101010101ull;
constexpr std::uint64_t highs = 0x8080808080808080ull;

// High bit set in the lowest byte equal to `byte` (higher flags may be false alarms,
// the lowest never is).
constexpr std::uint64_t bytesEqualTo(std::uint64_t word, unsigned char byte) noexcept {
    const std::uint64_t x = word ^ (ones * byte);
    return (x - ones) & ~x & highs;
}

bool isLineByte(unsigned char byte, unsigned char endMark) noexcept {
    return byte == 0 || byte == 10 || byte == 13 || byte == endMark;
}

}  // namespace

const char* findLineByte(const char* begin, const char* end, bool withEndMark) noexcept {
    // Without the end mark, 0 is looked for twice: one loop serves both.
    const unsigned char endMark = withEndMark ? 26 : 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (end - begin >= 8) {
            std::uint64_t word;
            std::memcpy(&word, begin, sizeof word);
            const std::uint64_t found = bytesEqualTo(word, 0) | bytesEqualTo(word, 10) |
                                        bytesEqualTo(word, 13) | bytesEqualTo(word, endMark);
            if (found != 0) return begin + std::countr_zero(found) / 8;
            begin += 8;
        }
    }
    while (begin != end && !isLineByte(static_cast<unsigned char>(*begin), endMark)) ++begin;
    return begin;
}

}  // namespace renumber
