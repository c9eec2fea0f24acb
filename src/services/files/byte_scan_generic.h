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

