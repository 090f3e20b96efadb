// Private-profile (INI) reading with the platform's rules: lines trimmed, "[name]" opens a section
// (the name runs to the last "]" and is trimmed), "key=value" with both sides trimmed, ";" starts a comment line, names compare case-insensitively,
// the first section of a name is the one searched and its first matching key wins, one matching
// pair of quotes around a value is removed. The file is read afresh on every call, unless the
// simulation holds it in memory (sim_profile.h).

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/sim_fault.h"
#include "sim/platform/sim_profile.h"
#include "platform/linux/sim_windows.h"

namespace {

bool isBlank(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0 || c == 0x1A; }

std::wstring_view trimmed(std::wstring_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// The file's text: UTF-16 after its byte-order mark, otherwise bytes widened one to one (the
// settings files are plain ASCII), a UTF-8 byte-order mark skipped.
std::wstring decode(const std::string& bytes) {
    std::wstring text;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool little = byte(0) == 0xFF;
        for (std::size_t i = 2; bytes.size() - i >= 2; i += 2)
            text.push_back(static_cast<wchar_t>(little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1)));
        return text;
    }
    const std::size_t start = bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF ? 3 : 0;
    for (std::size_t i = start; i < bytes.size(); ++i) text.push_back(static_cast<wchar_t>(byte(i)));
    return text;
}

std::wstring folded(std::wstring_view name) {
    std::wstring out(trimmed(name));
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// A file's keys as the platform finds them: per section and key name (trimmed, case folded), the
// value of the first matching line of the first section of that name; no value for a key line
// without "=", which the platform treats as a key without a value (and stops its search there).
struct ProfileEntry {
    std::wstring section;
    std::wstring key;
    std::optional<std::wstring> value;
};
using ProfileIndex = std::vector<ProfileEntry>;

// A name asked for, trimmed once for the whole search.
struct AskedName {
    const wchar_t* first;
    std::size_t size;
};

AskedName askedName(const wchar_t* name) {
    const wchar_t* first = name;
    const wchar_t* last = name + std::wcslen(name);
    while (first < last && isBlank(*first)) ++first;
    while (last > first && isBlank(last[-1])) --last;
    return {first, static_cast<std::size_t>(last - first)};
}

// Whether the asked name, folded, is `folded` (without making a string: the settings reader asks
// some fifty names of each file).
bool sameFolded(const std::wstring& folded, AskedName name) {
    if (folded.size() != name.size) return false;
    for (std::size_t i = 0; i < folded.size(); ++i)
        if (static_cast<wint_t>(folded[i]) != std::towlower(static_cast<wint_t>(name.first[i]))) return false;
    return true;
}

// The lines of the text (ended by CR or LF) into the index; a key seen again is left in, since the
// search takes the first match.
ProfileIndex indexText(std::wstring_view text) {
    ProfileIndex index;
    // Lines before the first section header belong to a section with an empty name.
    std::set<std::wstring> seen{L""};
    std::wstring section;
    bool firstOfItsName = true;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos) end = text.size();
        const std::wstring_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == L';') continue;
        if (line[0] == L'[') {
            const std::size_t close = line.rfind(L']');
            if (close != std::wstring_view::npos) {
                section = folded(line.substr(1, close - 1));
                firstOfItsName = seen.insert(section).second;  // only the first section of a name counts
                continue;
            }
        }
        if (!firstOfItsName) continue;
        const std::size_t equals = line.find(L'=');
        if (equals == std::wstring_view::npos) {
            index.push_back({section, folded(line), std::nullopt});
            continue;
        }
        std::wstring_view value = trimmed(line.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        index.push_back({section, folded(line.substr(0, equals)), std::wstring(value)});
    }
    return index;
}

ProfileIndex indexBytes(const std::string& bytes) { return indexText(decode(bytes)); }

std::optional<ProfileIndex> readFile(const wchar_t* fileName) {
    const std::filesystem::path path(fileName);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;  // a folder is no profile
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return indexBytes(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
}

// Files held in memory instead of on disk (see sim_profile.h), by their path as given and as
// normalised.
struct HeldFile {
    std::wstring path;
    std::filesystem::path normalised;
    ProfileIndex index;
};

std::vector<HeldFile>& filesInMemory() {
    static std::vector<HeldFile> files;
    return files;
}

const ProfileIndex* heldFile(const wchar_t* fileName) {
    std::vector<HeldFile>& files = filesInMemory();
    if (files.empty()) return nullptr;
    for (const HeldFile& file : files)
        if (file.path == fileName) return &file.index;
    const std::filesystem::path normalised = std::filesystem::path(fileName).lexically_normal();
    for (const HeldFile& file : files)
        if (file.normalised == normalised) return &file.index;
    return nullptr;
}

// The value of `key` in `section`; null when the key is absent or has no value.
const std::wstring* findValue(const ProfileIndex& index, const wchar_t* section, const wchar_t* key) {
    const AskedName sectionName = askedName(section);
    const AskedName keyName = askedName(key);
    for (const ProfileEntry& entry : index)
        if (sameFolded(entry.key, keyName) && sameFolded(entry.section, sectionName))
            return entry.value ? &*entry.value : nullptr;
    return nullptr;
}

DWORD copyOut(const std::wstring& text, LPWSTR buffer, DWORD size) {
    const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = L'\0';
    return static_cast<DWORD>(count);
}

// RtlUnicodeStringToInteger with base 0: blanks, a sign, a 0x / 0o / 0b prefix, then digits up to
// the first character that is not one; the result wraps as an unsigned 32-bit value.
UINT toInteger(const std::wstring& text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] <= L' ') ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
    unsigned base = 10;
    if (text.size() - at >= 2 && text[at] == L'0') {
        const wchar_t prefix = text[at + 1];
        if (prefix == L'x') base = 16;
        if (prefix == L'o') base = 8;
        if (prefix == L'b') base = 2;
        if (base != 10) at += 2;
    }
    std::uint32_t total = 0;
    for (; at < text.size(); ++at) {
        const wchar_t c = text[at];
        const int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                          : c >= L'a' && c <= L'z' ? c - L'a' + 10
                          : c >= L'A' && c <= L'Z' ? c - L'A' + 10
                                                   : -1;
        if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
        total = total * base + static_cast<std::uint32_t>(digit);
    }
    return negative ? 0u - total : total;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName) {
    if (buffer == nullptr || size == 0) return 0;
    // The platform drops trailing blanks of the default.
    std::wstring fallback = defaultValue != nullptr ? defaultValue : L"";
    while (!fallback.empty() && fallback.back() == L' ') fallback.pop_back();
    // Listing the sections or keys of a file is not simulated: nothing in the plug-in asks for it.
    if (section == nullptr || key == nullptr) trevik::sim::fault("GetPrivateProfileStringW without a section or key");
    if (fileName == nullptr) return copyOut(fallback, buffer, size);
    const std::wstring* value = nullptr;
    std::optional<ProfileIndex> fromDisk;
    if (const ProfileIndex* held = heldFile(fileName)) {
        value = findValue(*held, section, key);
    } else if ((fromDisk = readFile(fileName))) {
        value = findValue(*fromDisk, section, key);
    }
    return copyOut(value ? *value : fallback, buffer, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
    // As the platform does: the value is read into a 30-character buffer; nothing read means the default.
    wchar_t text[30];
    if (GetPrivateProfileStringW(section, key, L"", text, 30, fileName) == 0) return static_cast<UINT>(defaultValue);
    return toInteger(text);
}

namespace trevik::sim {

void holdProfileInMemory(const std::filesystem::path& path, const std::string& bytes) {
    std::vector<HeldFile>& files = filesInMemory();
    const std::filesystem::path normalised = path.lexically_normal();
    std::erase_if(files, [&](const HeldFile& file) { return file.normalised == normalised; });
    files.push_back({path.wstring(), normalised, indexBytes(bytes)});
}

void forgetProfilesInMemory() { filesInMemory().clear(); }

}  // namespace trevik::sim
