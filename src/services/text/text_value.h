#pragma once
// TextValue, the one text type of the system, and the text primitives the pass is written in.
// Positions count from 1; lengths, positions and codes are 16-bit whole numbers.

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace renumber {

/// Whole number: lengths, positions, counts, character codes.
using Whole = std::int16_t;

/// 0 to 32,767 bytes of any value, no terminator, never translated. A value type.
class TextValue {
public:
    static constexpr std::size_t maxLength = 32767;

    TextValue() = default;
    /// Takes the bytes as they are; the caller keeps them within maxLength.
    /// "Out of string space" when the bytes cannot be held.
    explicit TextValue(std::string_view bytes,
                       std::source_location where = std::source_location::current());
    /// Copies raise "Out of string space" instead of letting an allocation failure escape.
    TextValue(const TextValue& other);
    TextValue& operator=(const TextValue& other);
    TextValue(TextValue&&) noexcept = default;
    TextValue& operator=(TextValue&&) noexcept = default;

    std::string_view view() const noexcept { return bytes_; }
    std::size_t size() const noexcept { return bytes_.size(); }
    bool empty() const noexcept { return bytes_.empty(); }

    /// Replaces the bytes, keeping the storage already held (no allocation when it fits).
    /// "Out of string space" beyond maxLength or when memory runs out; `bytes` may alias this text.
    void assign(std::string_view bytes, std::source_location where = std::source_location::current());
    /// Appends bytes; the caller keeps the result within maxLength ("Out of string space" beyond it).
    void append(std::string_view bytes, std::source_location where = std::source_location::current());
    /// Makes room for `length` bytes in all, so later appends do not allocate.
    void reserve(std::size_t length, std::source_location where = std::source_location::current());
    void clear() noexcept { bytes_.clear(); }

    friend bool operator==(const TextValue&, const TextValue&) = default;

private:
    std::string bytes_;
};

Whole textLength(const TextValue& s);
Whole findText(const TextValue& s, const TextValue& t);
Whole findTextFrom(Whole n, const TextValue& s, const TextValue& t,
                   std::source_location where = std::source_location::current());
TextValue leftPart(const TextValue& s, Whole n,
                   std::source_location where = std::source_location::current());
TextValue rightPart(const TextValue& s, Whole n,
                    std::source_location where = std::source_location::current());
Whole firstCode(const TextValue& s, std::source_location where = std::source_location::current());
bool textsEqual(const TextValue& a, const TextValue& b);
TextValue joinTexts(const TextValue& a, const TextValue& b,
                    std::source_location where = std::source_location::current());
void assignText(const TextValue& src, TextValue& dst,
                std::source_location where = std::source_location::current());

}  // namespace renumber
