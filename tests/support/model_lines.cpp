#include "support/model_lines.h"

#include <algorithm>

namespace renumber::testing {

std::string expandModel(std::string_view bytes) {
    constexpr unsigned char repeatMark = 0xFE;
    std::string model;
    for (std::size_t i = 0; i < bytes.size() && model.size() < largestExpandedModel; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == repeatMark && i + 2 < bytes.size()) {
            const std::size_t count = (static_cast<unsigned char>(bytes[i + 1]) + 1u) * 200u;
            model.append(count, bytes[i + 2]);
            i += 2;
        } else {
            model += bytes[i];
        }
    }
    if (model.size() > largestExpandedModel) model.resize(largestExpandedModel);
    return model;
}

ModelLines splitModel(std::string_view content) {
    ModelLines result;
    // Nothing after the end-of-file mark exists as far as reading goes.
    const std::string_view file = content.substr(0, content.find('\x1a'));
    constexpr std::string_view lineEnds("\r\n", 2);
    // Room for every line at once: a line end at most for each line but the last.
    result.lines.reserve(1 + static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n')) +
                         static_cast<std::size_t>(std::count(file.begin(), file.end(), '\r')));
    std::size_t at = 0;
    while (at < file.size()) {
        const std::size_t end = std::min(file.find_first_of(lineEnds, at), file.size());
        // The line's bytes less its zeros, a stretch between zeros at a time.
        std::string line;
        for (std::size_t from = at; from < end;) {
            const std::size_t zero = std::min(file.find('\0', from), end);
            line.append(file, from, zero - from);
            from = zero + 1;
        }
        if (line.size() > longestModelLine) {
            result.endsInTooLongLine = true;
            return result;
        }
        result.lines.push_back(std::move(line));
        // A 10 right after a line-ending 13 is part of that end.
        at = end + (end < file.size() && file[end] == '\r' && end + 1 < file.size() && file[end + 1] == '\n' ? 2 : 1);
    }
    return result;
}

}  // namespace renumber::testing
