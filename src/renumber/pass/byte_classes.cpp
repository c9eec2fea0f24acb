#include "renumber/pass/byte_classes.h"

namespace renumber::byte_classes {

#if !defined(RENUMBER_SSE2)
namespace sse2 = scalar;
#endif

#if defined(RENUMBER_AVX2)
RENUMBER_AVX2_BEGIN
namespace avx2 {
using V = byte_vectors::Avx2;
#include "renumber/pass/byte_classes_generic.h"
}  // namespace avx2
RENUMBER_AVX2_END
#else
namespace avx2 = sse2;
#endif

namespace {

using ClassifyWindows = void (*)(const char*, std::size_t, std::uint64_t*, std::uint64_t*, const Openings&);

const std::array<ClassifyWindows, byte_vectors::formCount> classifiers{scalar::classifyWindows, sse2::classifyWindows,
                                                                        avx2::classifyWindows};

}  // namespace

void classifyWindows(const char* at, std::size_t windows, std::uint64_t* lineBytes, std::uint64_t* candidates,
                     const Openings& openings) {
    static const ClassifyWindows chosen = byte_vectors::chosenEntry(classifiers);
    chosen(at, windows, lineBytes, candidates, openings);
}

void classifyWindows(Form form, const char* at, std::size_t windows, std::uint64_t* lineBytes,
                     std::uint64_t* candidates, const Openings& openings) {
    classifiers[static_cast<std::size_t>(form)](at, windows, lineBytes, candidates, openings);
}

}  // namespace renumber::byte_classes
