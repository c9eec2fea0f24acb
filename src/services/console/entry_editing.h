#pragma once
// The answer being typed and the edits the keys make to it. No screen here: each edit
// tells the editor which part of the answer it has to show again.

#include <cstddef>
#include <optional>
#include <string>

#include "services/console/entry_keys.h"

namespace renumber {

inline constexpr std::size_t maxEntryLength = 255;
inline constexpr std::size_t typedGroupCapacity = 16;

/// One answer, made afresh for each entry.
struct EntryLine {
    std::string text;           // 0 to maxEntryLength bytes
    std::size_t cursor = 0;     // before text[cursor]; text.size() is after the last one
    bool insertMode = false;    // off is overwrite mode
    std::string typedGroup;     // typed characters not yet put into the text
    bool finished = false;
};

/// The first index whose cell has to be written again; nullopt when the text is unchanged.
using EntryChange = std::optional<std::size_t>;

struct GroupResult {
    EntryChange change;
    bool refused = false;  // the text would pass maxEntryLength: nothing was put in
};

/// Puts the typed group into the text at the cursor (inserting or overwriting) and moves the
/// cursor past it; the group is empty afterwards, also when it was refused.
GroupResult putTypedGroup(EntryLine& line);

/// Adds a typed character to the group; a full group must be put into the text first.
void addToTypedGroup(EntryLine& line, char code);

/// The action of an editing key (not Type, Finish, Break, Bell, SwitchKeyLabels). The group
/// has already been put in and insert mode switched off where the key table says so.
EntryChange editEntry(EntryLine& line, EntryAction action);

/// Letters and digits make words for the word-wise moves; every other byte separates them.
bool isWordCharacter(char c);

}  // namespace renumber
