#include "support/model_lines.h"

#include <algorithm>
#include <array>
#include <cstring>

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

namespace {

// Where the next 0, 10 and 13 stand from a place on; each is looked for again only once it
// has been passed, so a model of many lines is gone through once for each.
class LineBytes {
public:
    explicit LineBytes(std::string_view file) : file_(file) {
        for (std::size_t i = 0; i < next_.size(); ++i) next_[i] = find(i, 0);
    }

    std::size_t nextFrom(std::size_t at) {
        std::size_t nearest = file_.size();
        for (std::size_t i = 0; i < next_.size(); ++i) {
            if (next_[i] < at) next_[i] = find(i, at);
            nearest = std::min(nearest, next_[i]);
        }
        return nearest;
    }

private:
    std::size_t find(std::size_t i, std::size_t from) const {
        if (from >= file_.size()) return file_.size();
        const void* found = std::memchr(file_.data() + from, bytes_[i], file_.size() - from);
        return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - file_.data())
                                : file_.size();
    }

    static constexpr std::array<char, 3> bytes_ = {'\0', '\n', '\r'};
    std::string_view file_;
    std::array<std::size_t, 3> next_{};
};

}  // namespace

ModelLines splitModel(std::string_view content) {
    ModelLines result;
    // Nothing after the end-of-file mark exists as far as reading goes.
    const std::string_view file = content.substr(0, content.find('\x1a'));
    // A model may hold tens of thousands of lines: room for them at once, not grown as they come.
    result.lines.reserve(1 + static_cast<std::size_t>(std::count_if(
                                 file.begin(), file.end(), [](char byte) { return byte == '\n' || byte == '\r'; })));
    LineBytes lineBytes(file);
    std::size_t at = 0;
    while (at < file.size()) {
        std::string line;
        for (;;) {
            // The bytes up to the next 0, 10 or 13 go into the line in one piece.
            const std::size_t special = lineBytes.nextFrom(at);
            line.append(file.substr(at, special - at));
            if (line.size() > longestModelLine) {
                result.endsInTooLongLine = true;
                return result;
            }
            at = special;
            if (at == file.size()) break;
            const char byte = file[at++];
            if (byte == '\0') continue;
            if (byte == '\r' && at < file.size() && file[at] == '\n') ++at;
            break;
        }
        result.lines.push_back(std::move(line));
    }
    return result;
}

}  // namespace renumber::testing
