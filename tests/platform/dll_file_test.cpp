// The shipped Velmar.asi as Windows sees the file: the version resource its Details tab shows
// (read with the same version functions Explorer uses) and an export table that names nothing, as
// the system loader maps it. Windows only: the Linux build has no DLL file.

#ifdef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows_api.h"
#include "velmar_version.h"

namespace trevik {
namespace {

std::wstring widen(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

struct VersionInfo {
    std::vector<unsigned char> block;
    const VS_FIXEDFILEINFO* fixed = nullptr;

    std::wstring text(const wchar_t* name) const {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return L"<absent>";
        return static_cast<const wchar_t*>(value);
    }
};

VersionInfo readVersionInfo(const wchar_t* file) {
    VersionInfo info;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &handle);
    if (size == 0) return info;
    info.block.resize(size);
    if (!GetFileVersionInfoW(file, 0, size, info.block.data())) return info;
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(info.block.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO))
        info.fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    return info;
}

TEST(DllFile, VersionResourceShowsTheProjectVersion) {
    const VersionInfo info = readVersionInfo(L"Velmar.asi");
    ASSERT_NE(info.fixed, nullptr) << "Velmar.asi has no version resource (error " << GetLastError() << ")";
    EXPECT_EQ(info.fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info.fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    const DWORD high = (VELMAR_VERSION_MAJOR << 16) | VELMAR_VERSION_MINOR;
    const DWORD low = VELMAR_VERSION_PATCH << 16;
    EXPECT_EQ(info.fixed->dwFileVersionMS, high);
    EXPECT_EQ(info.fixed->dwFileVersionLS, low);
    EXPECT_EQ(info.fixed->dwProductVersionMS, high);
    EXPECT_EQ(info.fixed->dwProductVersionLS, low);

    const std::wstring version = widen(VELMAR_VERSION_STRING);
    EXPECT_EQ(info.text(L"FileVersion"), version);
    EXPECT_EQ(info.text(L"ProductVersion"), version);
    EXPECT_EQ(info.text(L"ProductName"), L"Velmar");
    EXPECT_EQ(info.text(L"OriginalFilename"), L"Velmar.asi");
    EXPECT_EQ(info.text(L"FileDescription"), L"Velmar first-person weapons for GTA San Andreas 1.0 US");
}

// Without care the linker exports every symbol of the static libraries (C++ internals, the
// unwinder's helpers); an ASI loader calls none, so the table must be empty.
TEST(DllFile, ExportsNothing) {
    const HMODULE module = LoadLibraryW(L"Velmar.asi");
    ASSERT_NE(module, nullptr) << "LoadLibrary failed with error " << GetLastError();
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.VirtualAddress != 0 && directory.Size != 0) {
        const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
        EXPECT_EQ(exports->NumberOfFunctions, 0u);
        EXPECT_EQ(exports->NumberOfNames, 0u);
    }
    EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
}  // namespace trevik

#endif
