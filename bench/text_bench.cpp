// Prints how long numberText and the searches take per call; run it on a Release build.

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "services/text/number_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads the clock only twice, around the whole loop, so its cost is spread over all calls; the
// mean still includes the loop and the arithmetic that `body` does to make its input from `i`.
// `calls` must not be zero, as it is the divisor.
template <typename Body>
double nanosecondsPerCall(long calls, Body body) {
    const auto start = Clock::now();
    for (long i = 0; i < calls; ++i) body(i);
    const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
    return elapsed.count() / static_cast<double>(calls);
}

}  // namespace

int main() {
    using namespace renumber;
    constexpr long calls = 5'000'000;
    TextValue out;
    // Takes in every result and is printed at the end, so that the optimizer cannot drop the
    // measured calls as unused.
    std::size_t sink = 0;

    const double wholes = nanosecondsPerCall(calls, [&](long i) {
        // Runs from 10 to 9,000,000 in steps of 10, then starts again.
        numberTextInto(static_cast<Number>(10 + 10 * (i % 900'000)), out);
        sink += out.size();
    });
    // A long model takes the counter past 10^7, where the texts need rounding.
    const double bigWholes = nanosecondsPerCall(calls, [&](long i) {
        numberTextInto(static_cast<Number>(10'000'000 + 10 * (i % 2'000'000)), out);
        sink += out.size();
    });
    const double general = nanosecondsPerCall(calls, [&](long i) {
        // Bit patterns spread over every binade, subnormals included.
        const auto bits = static_cast<std::uint32_t>((static_cast<std::uint64_t>(i) * 2654435761u) % 0x7F800000u);
        // The remainder stays below 0x7F800000, the pattern of infinity in IEEE single precision,
        // so no infinity, NaN or negative value comes up.
        numberTextInto(std::bit_cast<Number>(bits), out);
        sink += out.size();
    });
    const double fractions = nanosecondsPerCall(calls, [&](long i) {
        numberTextInto(0.1f * static_cast<Number>(i % 100'000) + 0.05f, out);
        sink += out.size();
    });

    // 70 + 16 = 86 bytes without an "M", so "RMULT" cannot match from any of the starts 1 to 8.
    const TextValue line(std::string(70, 'x') + " FUNCTION RN1,C5");
    const TextValue keyword("RMULT");
    const double searches = nanosecondsPerCall(calls, [&](long i) {
        sink += findTextFrom(static_cast<std::size_t>(1 + i % 8), line.view(), keyword.view());
    });

    std::printf("numberText, whole line counters: %6.1f ns/call\n", wholes);
    std::printf("numberText, whole from 10^7:     %6.1f ns/call\n", bigWholes);
    std::printf("numberText, any bit pattern:     %6.1f ns/call\n", general);
    std::printf("numberText, fractions:           %6.1f ns/call\n", fractions);
    std::printf("findTextFrom, 86-byte line miss: %6.1f ns/call\n", searches);
    std::printf("(checksum %zu)\n", sink);
    return 0;
}
