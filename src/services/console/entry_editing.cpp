/*
 * Applies typed characters and editing keys to one EntryLine. Typed characters gather in
 * typedGroup until putTypedGroup moves them into the text in one step, or drops them all if the
 * text would grow too long. editEntry carries out a key's edit and returns the first changed
 * index, or nullopt when the text itself is unchanged. The edits look only at the text and the
 * cursor, so a pending group has to be put in first. Right at the end and Tab only add blanks to
 * the group, and those need another putTypedGroup.
 */
#include "services/console/entry_editing.h"

#include <algorithm>

namespace renumber {

namespace {

constexpr std::size_t tabWidth = 8;

EntryChange deleteAt(EntryLine& line, std::size_t index) {
    line.text.erase(index, 1);
    return index;
}

EntryChange backspace(EntryLine& line) {
    if (line.cursor > 0) {
        --line.cursor;
        return deleteAt(line, line.cursor);
    }
    // At the start the first character goes, as Del would take it.
    if (!line.text.empty()) {
        return deleteAt(line, 0);
    }
    return std::nullopt;
}

EntryChange deleteUnderCursor(EntryLine& line) {
    if (line.cursor < line.text.size()) {
        return deleteAt(line, line.cursor);
    }
    return std::nullopt;
}

EntryChange deleteToEnd(EntryLine& line) {
    if (line.cursor < line.text.size()) {
        line.text.erase(line.cursor);
        return line.cursor;
    }
    return std::nullopt;
}

EntryChange clearText(EntryLine& line) {
    line.cursor = 0;
    if (line.text.empty()) {
        return std::nullopt;
    }
    line.text.clear();
    return std::size_t{0};
}

// Skips separators first, then the word before them: in "abc def" the cursor goes from 4 over the
// blank to 3 and on to 0.
void moveWordLeft(EntryLine& line) {
    std::size_t i = line.cursor;
    while (i > 0 && !isWordCharacter(line.text[i - 1])) {
        --i;
    }
    while (i > 0 && isWordCharacter(line.text[i - 1])) {
        --i;
    }
    line.cursor = i;
}

void moveWordRight(EntryLine& line) {
    std::size_t i = line.cursor;
    while (i < line.text.size() && isWordCharacter(line.text[i])) {
        ++i;
    }
    while (i < line.text.size() && !isWordCharacter(line.text[i])) {
        ++i;
    }
    line.cursor = i;
}

void moveRight(EntryLine& line) {
    if (line.cursor < line.text.size()) {
        ++line.cursor;
    } else {
        addToTypedGroup(line, ' ');  // at the end Right lengthens the answer by a blank
    }
}

void typeTab(EntryLine& line) {
    // From 1 to 8 blanks: at cursor 3 it is 5, at 8 a full 8.
    const std::size_t blanks = tabWidth - line.cursor % tabWidth;
    for (std::size_t i = 0; i < blanks; ++i) {
        addToTypedGroup(line, ' ');
    }
}

}  // namespace

bool isWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void addToTypedGroup(EntryLine& line, char code) {
    line.typedGroup.push_back(code);
}

GroupResult putTypedGroup(EntryLine& line) {
    const std::string group = std::move(line.typedGroup);
    // A moved-from string has no guaranteed content, so it is emptied explicitly, before the
    // refusal can return.
    line.typedGroup.clear();
    if (group.empty()) {
        return {};
    }
    const std::size_t start = line.cursor;
    // Overwriting lengthens the text only past its end: at cursor 250 of 255, five characters
    // still fit, while six would make 256.
    const std::size_t newLength = line.insertMode ? line.text.size() + group.size()
                                                  : std::max(line.text.size(), start + group.size());
    if (newLength > maxEntryLength) {
        return {std::nullopt, true};
    }
    if (line.insertMode) {
        line.text.insert(start, group);
    } else {
        // Replaces only what is there: XYZ at 4 of "abcdef" replaces two characters and adds one.
        // The cursor must not be past the end, or the subtraction would wrap around.
        line.text.replace(start, std::min(group.size(), line.text.size() - start), group);
    }
    line.cursor = start + group.size();
    return {start, false};
}

EntryChange editEntry(EntryLine& line, EntryAction action) {
    switch (action) {
        case EntryAction::Backspace: return backspace(line);
        case EntryAction::Delete: return deleteUnderCursor(line);
        case EntryAction::DeleteToEnd: return deleteToEnd(line);
        case EntryAction::Clear: return clearText(line);
        case EntryAction::Left:
            if (line.cursor > 0) {
                --line.cursor;
            }
            break;
        case EntryAction::Right: moveRight(line); break;
        case EntryAction::Home: line.cursor = 0; break;
        case EntryAction::End: line.cursor = line.text.size(); break;
        case EntryAction::WordLeft: moveWordLeft(line); break;
        case EntryAction::WordRight: moveWordRight(line); break;
        case EntryAction::Tab: typeTab(line); break;
        case EntryAction::SwitchInsert: line.insertMode = !line.insertMode; break;
        default: break;
    }
    return std::nullopt;
}

}  // namespace renumber
