#pragma once
// A fresh directory for one test, removed with everything in it at the end of the test.

#include <filesystem>

namespace trevik::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes `bytes` (or text) to a file, creating its directories.
void writeFile(const std::filesystem::path& path, const void* bytes, std::size_t size);
void writeTextFile(const std::filesystem::path& path, const std::string& text);
std::string readTextFile(const std::filesystem::path& path);

}  // namespace trevik::test
