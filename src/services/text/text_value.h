#pragma once
// TextValue, the one text type of the system, and the search the pass is written with.
// Positions in a text count from 1.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <source_location>
#include <string>
#include <string_view>

namespace renumber {

/// 0 to 32,767 bytes of any value, no terminator, never translated. A value type.
class TextValue {
public:
    static constexpr std::size_t maxLength = 32767;

    // Written out, not defaulted: the inline bytes are left unset (only `size_` of them count),
    // and a const empty text is still allowed.
    TextValue() noexcept {}
    /// Takes the bytes as they are; the caller keeps them within maxLength.
    /// "Out of string space" when the bytes cannot be held.
    explicit TextValue(std::string_view bytes);
    /// Copies raise "Out of string space" instead of letting an allocation failure escape.
    TextValue(const TextValue& other);
    TextValue& operator=(const TextValue& other);
    /// A moved-from text is empty.
    TextValue(TextValue&& other) noexcept { takeFrom(other); }
    TextValue& operator=(TextValue&& other) noexcept {
        if (this != &other) {
            releaseStorage();
            takeFrom(other);
        }
        return *this;
    }
    ~TextValue() { releaseStorage(); }

    std::string_view view() const noexcept { return {data_, size_}; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    /// Replaces the bytes, keeping the storage already held (no allocation when it fits).
    /// "Out of string space" beyond maxLength or when memory runs out; `bytes` may alias this text.
    void assign(std::string_view bytes) {
        // Every line of a pass takes this path, so it is kept to a compare and a copy.
        if (bytes.size() <= capacity_) {
            if (!bytes.empty()) std::memmove(data_, bytes.data(), bytes.size());
            size_ = bytes.size();
            return;
        }
        assignGrowing(bytes);
    }
    /// Appends bytes; the caller keeps the result within maxLength ("Out of string space" beyond it).
    void append(std::string_view bytes) {
        if (bytes.size() <= capacity_ - size_) {
            if (!bytes.empty()) std::memcpy(data_ + size_, bytes.data(), bytes.size());
            size_ += bytes.size();
            return;
        }
        appendGrowing(bytes);
    }
    /// Replaces the bytes with the ones `write(char* at)` puts at `at`, returning their count:
    /// up to `room` (at most maxLength) bytes may be written, of which the count are kept.
    /// Text built in a scratch buffer and copied would be read back just after it was written,
    /// which the processor does slowly; this way it is written once, where it stays.
    template <typename Write>
    void assignWritten(std::size_t room, Write write) {
        if (room > capacity_) reserveDiscarding(room);
        size_ = write(data_);
    }
    /// Makes room for `length` bytes in all, so later appends do not allocate.
    void reserve(std::size_t length);
    void clear() noexcept { size_ = 0; }

    friend bool operator==(const TextValue& a, const TextValue& b) noexcept { return a.view() == b.view(); }

private:
    // Short texts (number texts, keywords, prompts) live inside the value, without an allocation.
    static constexpr std::size_t inlineCapacity = 16;

    bool holdsInline() const noexcept { return data_ == inline_; }
    void releaseStorage() noexcept {
        if (!holdsInline()) ::operator delete(data_);
        data_ = inline_;
        size_ = 0;
        capacity_ = inlineCapacity;
    }
    // Expects this text to hold no storage of its own; `other` is left empty. The inline bytes
    // are copied whole, which is cheaper than copying just the ones in use.
    void takeFrom(TextValue& other) noexcept {
        std::memcpy(inline_, other.inline_, inlineCapacity);
        data_ = other.holdsInline() ? inline_ : other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.data_ = other.inline_;
        other.size_ = 0;
        other.capacity_ = inlineCapacity;
    }
    void adoptStorage(char* storage, std::size_t capacity) noexcept;
    void assignGrowing(std::string_view bytes);
    void reserveDiscarding(std::size_t length);
    void appendGrowing(std::string_view bytes);

    char* data_ = inline_;
    // int words: a 32-bit size stored and then read back with its neighbour as one 64-bit
    // word makes the processor wait for the store.
    std::size_t size_ = 0;
    std::size_t capacity_ = inlineCapacity;  // bytes data_ can hold; never above maxLength once grown
    char inline_[inlineCapacity];
};

/// The position (from 1) of the first occurrence of `t` in `s` at position `from` or later,
/// byte for byte; 0 when there is none. An empty `t` is found at `from` when that lies in
/// `s`. A `from` of 0 is outside the domain: "Illegal function call".
std::size_t findTextFrom(std::size_t from, std::string_view s, std::string_view t,
                         std::source_location where = std::source_location::current());

}  // namespace renumber
