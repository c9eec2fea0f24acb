#pragma once
// For the tests of the file service on the real file system: a fresh directory of the test's
// own, which is the current directory while the test runs, and the bytes of its files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace renumber::testing {

inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void putFileBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

class RealDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A name nobody else has: create_directory fails on one that is taken.
        std::random_device seed;
        std::mt19937_64 names(seed());
        for (int attempt = 0; attempt < 100 && dir.empty(); ++attempt) {
            const auto candidate = std::filesystem::temp_directory_path() / ("renumber-files-" + std::to_string(names()));
            if (std::filesystem::create_directory(candidate)) dir = candidate;
        }
        ASSERT_FALSE(dir.empty());
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        // A test may have taken the write permission away.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    std::filesystem::path previous;
};

}  // namespace renumber::testing
