/*
 * Opens the file positioned at its end so that its size is known and checked before the buffer is
 * allocated, then rewinds and fills the buffer with a single read.
 */
#include "lithtech/asset_reading.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace trevik {
namespace {

std::string fileNameOf(const std::filesystem::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

std::vector<std::uint8_t> readAsset(const std::filesystem::path& path, std::uint32_t limit) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    // A failed open gives -1 here, and tellg itself returns -1 on failure, so the size test
    // refuses both.
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (!file || size <= 0 || size > static_cast<std::streamoff>(limit))
        throw std::runtime_error("Could not open asset or asset size is invalid: " + fileNameOf(path));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), size);
    if (file.fail() || file.bad()) throw std::runtime_error("Could not read asset: " + fileNameOf(path));
    return bytes;
}

}  // namespace trevik
