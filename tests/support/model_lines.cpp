#include "support/model_lines.h"


namespace renumber::testing {

void expandModel(std::string_view bytes, std::string& model) {
    constexpr unsigned char repeatMark = 0xFE;
    model.clear();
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
}

ModelLines splitModel(std::string_view content) {
    ModelLines result;
    result.endsInTooLongLine = forEachModelLine(content, [&](std::string_view line) {
        result.lines.emplace_back(line);
        return true;
    });
    return result;
}

}  // namespace renumber::testing
