#pragma once
// The warnings a pass tells, kept as "LINE: MESSAGE", the lines told by a locator over the old
// model file: for the tests and fuzz targets that compare the routes of the pass.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "renumber/pass/warning_watch.h"
#include "services/files/line_locator.h"

namespace renumber::testing {

class RecordedWarnings final : public WarningLines {
public:
    explicit RecordedWarnings(LineLocator& locator) : locator_(locator) {}
    std::uint64_t lineAt(std::uint64_t oldOffset) override { return locator_.lineAt(oldOffset); }
    void warning(std::uint64_t oldLine, std::string_view message) override {
        told.push_back(std::to_string(oldLine) + ": " + std::string(message));
    }
    std::vector<std::string> told;

private:
    LineLocator& locator_;
};

}  // namespace renumber::testing
