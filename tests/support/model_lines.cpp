#include "support/model_lines.h"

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
    std::size_t at = 0;
    while (at < file.size()) {
        std::string line;
        while (at < file.size()) {
            const char byte = file[at++];
            if (byte == '\0') continue;
            if (byte == '\n') break;
            if (byte == '\r') {
                if (at < file.size() && file[at] == '\n') ++at;
                break;
            }
            line += byte;
            if (line.size() > longestModelLine) {
                result.endsInTooLongLine = true;
                return result;
            }
        }
        result.lines.push_back(std::move(line));
    }
    return result;
}

}  // namespace renumber::testing
