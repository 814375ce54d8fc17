#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rv47::test {

/// Path of a fixture under tests/data.
std::filesystem::path dataPath(const std::string& name);

/// Bytes of a fixture under tests/data; the test fails when it cannot be read.
std::vector<std::uint8_t> loadFixture(const std::string& name);

/// Every byte of a file (empty when it cannot be read).
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
/// A file's bytes as text.
std::string readText(const std::filesystem::path& path);
/// Replaces a file's content with the bytes.
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

/// A fresh private folder under the system's temp folder, removed at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace rv47::test
