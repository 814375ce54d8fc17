/*
 * Finds, reads and writes the files tests work on, and gives a test a folder of its own. Fixture
 * names are resolved against the macro RV47_TEST_DATA_DIR. An unreadable file comes back as empty
 * bytes, so loadFixture adds a check that records a test failure when the fixture is missing.
 */
#include "test_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace rv47::test {

std::filesystem::path dataPath(const std::string& name) {
    return std::filesystem::path(RV47_TEST_DATA_DIR) / name;
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::filesystem::path& path) {
    const auto bytes = readBytes(path);
    return {bytes.begin(), bytes.end()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> loadFixture(const std::string& name) {
    EXPECT_TRUE(std::filesystem::is_regular_file(dataPath(name))) << "missing fixture " << name;
    return readBytes(dataPath(name));
}

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("rv47-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::error_code ec;
        // This returns false for a name already taken, and the loop then draws another. Only a
        // folder made here becomes path_, which matters because the destructor deletes it with its
        // contents.
        if (std::filesystem::create_directory(candidate, ec)) {
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all);
            path_ = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace rv47::test
