/*
 * Finds the message of an error code by a linear search through a constant table, with one shared
 * text for codes that are not in it.
 */
#include "services/errors/error_messages.h"

#include <algorithm>
#include <array>
#include <utility>

namespace renumber {

namespace {

// Adjust the count with the rows: too many do not compile, too few leave {0, ""} entries that give
// code 0 an empty message.
constexpr std::array<std::pair<std::int16_t, std::string_view>, 22> messages{{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
}};

}  // namespace

// The view refers to a string literal, so it stays valid for the whole run.
std::string_view errorMessage(std::int16_t code) noexcept {
    const auto* found = std::find_if(messages.begin(), messages.end(),
                                     [code](const auto& entry) { return entry.first == code; });
    return found == messages.end() ? std::string_view{"Unprintable error"} : found->second;
}

}  // namespace renumber
