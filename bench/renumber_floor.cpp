// renumber_floor: a yardstick for the pipeline benchmark, NOT a tool. It does only the least
// work that any program renumbering the lines of a model must do, so that the benchmark can
// say how close renumber comes to it; it knows none of the model rules beyond that, and it is
// built for timing only and never installed.
//
//   renumber_floor OLD NEW
//
// It reads OLD in blocks of 256 KiB, finds the line ends (bytes 13 and 10) 64 bytes at a time
// with AVX2, drops empty lines (so CR LF is one line end), copies a line that begins with "*"
// as it stands, and in front of any other line, less its leading run of digits and one blank,
// writes the next number of a counter from 10 in steps of 10 and a blank; every line written
// ends in CR LF, and NEW is written in blocks of 256 KiB.

#include <fcntl.h>
#include <immintrin.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t blockSize = 256 * 1024;
// Short lines are loaded and stored in whole registers, past their ends: every buffer has
// this much room after its bytes.
constexpr std::size_t slack = 128;
constexpr std::size_t shortest = 64;  // a line whose rest is up to this long is copied in one piece

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "renumber_floor: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

// The blocks are static: the kernel hands out their pages zeroed, as they are first touched.
alignas(4096) char inBlock[blockSize + slack];
alignas(4096) char outBlock[blockSize + slack];
int outFd = -1;

void flush(const char* end) {
    const char* from = outBlock;
    while (from < end) {
        const ssize_t n = write(outFd, from, static_cast<std::size_t>(end - from));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("write");
        from += n;
    }
}

// Bytes appended at `out`, in the output block and in whole blocks on to the file; gives back
// where the next go.
char* put(char* out, const char* bytes, std::size_t size) {
    while (size > 0) {
        const auto room = static_cast<std::size_t>(outBlock + blockSize - out);
        const std::size_t part = size < room ? size : room;
        std::memcpy(out, bytes, part);
        out += part;
        bytes += part;
        size -= part;
        if (out == outBlock + blockSize) {
            flush(out);
            out = outBlock;
        }
    }
    return out;
}

// The counter, from 10 in steps of 10: its lowest eight decimal digits one to a byte, the
// units in the lowest, and the number of hundred millions above them.
struct Counter {
    std::uint64_t digits = 0x0100;
    std::uint64_t hundredMillions = 0;

    // Decimal addition in one add: each byte gets 246 more, so that a digit reaching 10
    // carries into the next byte, and the bytes that did not carry give the 246 back.
    void advance() {
        constexpr std::uint64_t lift = 0xF6F6'F6F6'F6F6'F6F6u;
        std::uint64_t sum;
        hundredMillions += __builtin_add_overflow(digits, lift + 0x0100, &sum) ? 1 : 0;
        const std::uint64_t uncarried = (sum >> 7) & 0x0101'0101'0101'0101u;
        digits = sum - uncarried * 0xF6;
    }
    // The digits that count, at most eight, as text: the first in the lowest byte.
    std::size_t size() const { return static_cast<std::size_t>(71 - std::countl_zero(digits)) / 8; }
    std::uint64_t text(std::size_t size) const {
        return __builtin_bswap64(digits + 0x3030'3030'3030'3030u) >> (64 - 8 * size);
    }
};

// The counter's text and a blank at `out`, then the bytes of `rest` and CR LF, through put().
[[gnu::noinline]] char* putLine(char* out, Counter counter, const char* rest, std::size_t restSize) {
    char number[32];
    std::size_t size = 0;
    if (counter.hundredMillions != 0) {
        size = static_cast<std::size_t>(std::snprintf(number, 24, "%llu",
                                                      static_cast<unsigned long long>(counter.hundredMillions)));
        const std::uint64_t low = counter.text(8);
        std::memcpy(number + size, &low, 8);
        size += 8;
    } else {
        size = counter.size();
        const std::uint64_t text = counter.text(size);
        std::memcpy(number, &text, 8);
    }
    number[size++] = ' ';
    out = put(out, number, size);
    out = put(out, rest, restSize);
    return put(out, "\r\n", 2);
}

// The bits of the line-end bytes among the 64 at `bytes`.
[[gnu::always_inline]] inline std::uint64_t lineEnds(const char* bytes) {
    const __m256i cr = _mm256_set1_epi8(13);
    const __m256i lf = _mm256_set1_epi8(10);
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
    const auto low = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(a, cr), _mm256_cmpeq_epi8(a, lf))));
    const auto high = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(b, cr), _mm256_cmpeq_epi8(b, lf))));
    return std::uint64_t{high} << 32 | low;
}

// How many digits the line begins with; the byte after the line is never a digit.
[[gnu::always_inline]] inline std::size_t leadingDigits(const char* line) {
    std::size_t n = 0;
    for (;;) {
        const __m128i bytes =
            _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + n)), _mm_set1_epi8('0'));
        const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(9)), bytes);
        const auto run = static_cast<std::size_t>(std::countr_one(static_cast<unsigned>(_mm_movemask_epi8(digits))));
        n += run;
        if (run < 16) return n;
    }
}

[[gnu::always_inline]] inline void copy64(char* to, const char* from) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), b);
}

// Where the lines go: the place in the output block and the counter, kept in registers.
struct Renumbering {
    char* out = outBlock;
    Counter counter;

    // One line of `size` bytes, not empty, with `slack` bytes readable after it, the first of
    // them not a digit nor a blank.
    [[gnu::always_inline]] void line(const char* line, std::size_t size) {
        const bool roomy = out <= outBlock + blockSize - slack;
        if (line[0] == '*') {
            if (size <= shortest && roomy) {
                copy64(out, line);
                std::memcpy(out + size, "\r\n", 2);
                out += size + 2;
            } else {
                out = put(put(out, line, size), "\r\n", 2);
            }
            return;
        }
        std::size_t skip = leadingDigits(line);
        skip += line[skip] == ' ' ? 1 : 0;
        const char* rest = line + skip;
        const std::size_t restSize = size - skip;
        if (restSize <= shortest && roomy && counter.hundredMillions == 0) [[likely]] {
            const std::size_t numberSize = counter.size();
            const std::uint64_t text = counter.text(numberSize);
            std::memcpy(out, &text, 8);
            out[numberSize] = ' ';
            copy64(out + numberSize + 1, rest);
            std::memcpy(out + numberSize + 1 + restSize, "\r\n", 2);
            out += numberSize + 1 + restSize + 2;
        } else {
            out = putLine(out, counter, rest, restSize);
        }
        counter.advance();
    }
};

// A line that runs on past the end of a block, collected until its end is read.
class Carry {
public:
    bool empty() const { return bytes_.empty(); }
    void add(const char* bytes, std::size_t size) { bytes_.insert(bytes_.end(), bytes, bytes + size); }
    // The line collected, with the slack after it and a line end right after it.
    void finish(Renumbering& renumbering) {
        const std::size_t size = bytes_.size();
        bytes_.resize(size + slack, '\r');
        if (size > 0) renumbering.line(bytes_.data(), size);
        bytes_.clear();
    }

private:
    std::vector<char> bytes_;
};

// The lines of the block that end in it; the bytes after the last line end go to `carry`.
// The bytes after the block are those of an earlier block or zeros: their bits are masked off.
void renumberBlock(const char* block, std::size_t fill, Renumbering& renumbering, Carry& carry) {
    std::size_t start = 0;
    std::size_t base = 0;
    std::uint64_t ends = 0;
    for (;; base += 64) {
        if (base >= fill) {
            carry.add(block, fill);
            return;
        }
        ends = lineEnds(block + base);
        if (fill - base < 64) ends &= (std::uint64_t{1} << (fill - base)) - 1;
        if (ends != 0) break;
    }
    if (!carry.empty()) {
        const std::size_t end = base + static_cast<std::size_t>(std::countr_zero(ends));
        carry.add(block, end);
        carry.finish(renumbering);
        start = end + 1;
        ends &= ends - 1;
    }
    Renumbering local = renumbering;
    for (;;) {
        for (; ends != 0; ends &= ends - 1) {
            const std::size_t end = base + static_cast<std::size_t>(std::countr_zero(ends));
            if (end > start) local.line(block + start, end - start);
            start = end + 1;
        }
        base += 64;
        if (base >= fill) break;
        ends = lineEnds(block + base);
        if (fill - base < 64) ends &= (std::uint64_t{1} << (fill - base)) - 1;
    }
    renumbering = local;
    if (start < fill) carry.add(block + start, fill - start);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: renumber_floor OLD NEW (a yardstick for the benchmark, not a tool)\n");
        return 2;
    }
    if (!__builtin_cpu_supports("avx2")) {
        std::fprintf(stderr, "renumber_floor: needs a processor with AVX2\n");
        return 1;
    }
    const int in = open(argv[1], O_RDONLY);
    if (in < 0) fail(argv[1]);
    const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) fail(argv[2]);
    outFd = out;
    Renumbering renumbering;
    Carry carry;
    for (;;) {
        const ssize_t n = read(in, inBlock, blockSize);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("read");
        if (n == 0) break;
        renumberBlock(inBlock, static_cast<std::size_t>(n), renumbering, carry);
    }
    carry.finish(renumbering);
    flush(renumbering.out);
    if (close(out) != 0) fail("close");
    close(in);
    return 0;
}
