#include "services/files/byte_scan.h"

#include <bit>
#include <cstdint>

namespace renumber {

namespace scalar {
using V = byte_vectors::Scalar;
#include "services/files/byte_scan_generic.h"
}  // namespace scalar

#if defined(RENUMBER_SSE2)
namespace sse2 {
using V = byte_vectors::Sse2;
#include "services/files/byte_scan_generic.h"
}  // namespace sse2
#else
namespace sse2 = scalar;
#endif

#if defined(RENUMBER_AVX2)
RENUMBER_AVX2_BEGIN
namespace avx2 {
using V = byte_vectors::Avx2;
#include "services/files/byte_scan_generic.h"
}  // namespace avx2
RENUMBER_AVX2_END
#else
namespace avx2 = sse2;
#endif

const std::array<LineByteSearch, byte_vectors::formCount> lineByteSearches{scalar::nextLineByte, sse2::nextLineByte,
                                                                           avx2::nextLineByte};

const std::array<LineEndCount, byte_vectors::formCount> lineEndCounts{scalar::lineEndsIn, sse2::lineEndsIn,
                                                                       avx2::lineEndsIn};

std::size_t nextLineByte(const char* block, std::size_t from, std::size_t size, bool withEndMark) noexcept {
    static const LineByteSearch chosen = byte_vectors::chosenEntry(lineByteSearches);
    return chosen(block, from, size, withEndMark);
}

std::uint64_t lineEndsIn(const char* bytes, std::size_t size, bool& afterCarriageReturn) noexcept {
    static const LineEndCount chosen = byte_vectors::chosenEntry(lineEndCounts);
    return chosen(bytes, size, afterCarriageReturn);
}

}  // namespace renumber
