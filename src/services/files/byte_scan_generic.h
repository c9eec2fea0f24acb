// The line-end search over the vector vocabulary `V` (byte_vectors.h), made once for each form
// by including this file in that form's namespace: no include guard.

/// The offset of the first line byte in `block` at or after `from` (at most `size`); `size`
/// when there is none. 26 counts only `withEndMark`. Reads no byte at or beyond `size`.
inline std::size_t nextLineByte(const char* block, std::size_t from, std::size_t size, bool withEndMark) noexcept {
    // Without the end mark, a second compare with 13 stands in for it.
    const char mark = withEndMark ? endOfFileMark : carriageReturn;
    while (size - from >= V::width) {
        const typename V::Vector bytes = V::load(block + from);
        const std::uint64_t found = V::maskOf(V::either(V::either(V::equal(bytes, carriageReturn), V::equal(bytes, lineFeed)),
                                                        V::either(V::equal(bytes, '\0'), V::equal(bytes, mark))));
        if (found != 0) return from + static_cast<std::size_t>(std::countr_zero(found));
        from += V::width;
    }
    // The bytes after the last whole vector, one at a time, so that nothing past them is read.
    for (; from < size; ++from) {
        const char byte = block[from];
        if (byte == carriageReturn || byte == lineFeed || byte == '\0' || byte == mark) return from;
    }
    return size;
}


/// The line ends that begin in the `size` bytes at `bytes` (see byte_scan.h).
inline std::uint64_t lineEndsIn(const char* bytes, std::size_t size, bool& afterCarriageReturn) noexcept {
    std::uint64_t ends = 0;
    std::size_t at = 0;
    if (size > V::width) {
        // The first byte alone, so that every vector after it has the byte before it at hand.
        ends += beginsLineEnd(bytes[0], afterCarriageReturn);
        at = 1;
        const typename V::Vector none = V::none();
        for (; size - at >= V::width; at += V::width) {
            const typename V::Vector here = V::load(bytes + at);
            const typename V::Vector notAfterReturn = V::equal(V::equal(V::load(bytes + at - 1), carriageReturn), none);
            ends += static_cast<std::uint64_t>(std::popcount(V::maskOf(
                V::either(V::equal(here, carriageReturn), V::both(V::equal(here, lineFeed), notAfterReturn)))));
        }
        afterCarriageReturn = bytes[at - 1] == carriageReturn;
    }
    for (; at < size; ++at) {
        ends += beginsLineEnd(bytes[at], afterCarriageReturn);
        afterCarriageReturn = bytes[at] == carriageReturn;
    }
    return ends;
}
