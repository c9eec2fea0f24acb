#include "services/text/text_value.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "services/errors/run_error.h"

namespace renumber {

namespace {

// Every way a text can fail to get its bytes ends as "Out of string space", whether the
// allocator gave up or the length is one a text cannot hold.
void checkHoldable(std::size_t length) {
    if (length > TextValue::maxLength) raiseRunError(ErrorCode::OutOfStringSpace);
}

// Plain operator new, as the standard containers use, so a program that replaces it to watch
// or limit allocation sees texts allocate as well.
char* newStorage(std::size_t capacity) {
    try {
        return static_cast<char*>(::operator new(capacity));
    } catch (const std::bad_alloc&) {
        raiseRunError(ErrorCode::OutOfStringSpace);
    }
}

// The sought texts are short keywords; a plain loop beats a memcmp call on them.
bool sameBytes(const char* a, const char* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Offset of the first occurrence of `t` (not empty) in `s` at `start` or later, or -1.
// memchr skips to each candidate first byte, which is what keeps long lines cheap.
std::ptrdiff_t findBytes(std::string_view s, std::string_view t, std::size_t start) {
    const char* const base = s.data();
    const char* at = base + start;
    const char* const last = base + (s.size() - t.size());  // the last place t can begin
    while (at <= last) {
        const auto* candidate = static_cast<const char*>(
            std::memchr(at, static_cast<unsigned char>(t.front()), static_cast<std::size_t>(last - at) + 1));
        if (candidate == nullptr) return -1;
        if (sameBytes(candidate + 1, t.data() + 1, t.size() - 1)) return candidate - base;
        at = candidate + 1;
    }
    return -1;
}

}  // namespace

TextValue::TextValue(std::string_view bytes) {
    assign(bytes);
}

TextValue::TextValue(const TextValue& other) {
    assign(other.view());
}

TextValue& TextValue::operator=(const TextValue& other) {
    assign(other.view());
    return *this;
}

void TextValue::adoptStorage(char* storage, std::size_t capacity) noexcept {
    if (!holdsInline()) ::operator delete(data_);
    data_ = storage;
    capacity_ = capacity;
}

void TextValue::reserve(std::size_t length) {
    checkHoldable(length);
    if (length <= capacity_) return;
    char* const grown = newStorage(length);
    if (size_ != 0) std::memcpy(grown, data_, size_);
    adoptStorage(grown, length);
}

void TextValue::reserveDiscarding(std::size_t length) {
    checkHoldable(length);
    adoptStorage(newStorage(length), length);
    size_ = 0;
}

// Only bytes longer than the storage get here, so they cannot lie in it.
void TextValue::assignGrowing(std::string_view bytes) {
    checkHoldable(bytes.size());
    char* const grown = newStorage(bytes.size());
    std::memcpy(grown, bytes.data(), bytes.size());
    adoptStorage(grown, bytes.size());
    size_ = bytes.size();
}

// The storage at least doubles, so a line built by many small appends is copied only a few
// times; the old storage goes last, since `bytes` may lie in it.
void TextValue::appendGrowing(std::string_view bytes) {
    const std::size_t length = size_ + bytes.size();
    checkHoldable(length);
    const std::size_t capacity = std::max(length, std::min(2 * capacity_, maxLength));
    char* const grown = newStorage(capacity);
    std::memcpy(grown, data_, size_);
    std::memcpy(grown + size_, bytes.data(), bytes.size());
    adoptStorage(grown, capacity);
    size_ = length;
}

std::size_t findTextFrom(std::size_t from, std::string_view s, std::string_view t, std::source_location where) {
    // The start position is checked before anything else, so a bad call fails even on empty text.
    if (from == 0) raiseRunError(ErrorCode::IllegalFunctionCall, where);
    if (s.empty()) return 0;
    const std::size_t start = from - 1;
    if (t.empty()) return start < s.size() ? from : 0;
    if (t.size() > s.size() || start > s.size() - t.size()) return 0;
    return static_cast<std::size_t>(findBytes(s, t, start) + 1);
}

}  // namespace renumber
