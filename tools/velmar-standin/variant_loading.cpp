#include "variant_loading.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "sim/win32/process_variants.h"

namespace trevik::standin {
namespace {

using GetModuleHandleFunction = HMODULE(WINAPI*)(LPCWSTR);
using VirtualProtectFunction = BOOL(WINAPI*)(LPVOID, SIZE_T, DWORD, PDWORD);

GetModuleHandleFunction systemGetModuleHandle = nullptr;
VirtualProtectFunction systemVirtualProtect = nullptr;

// Whether the code at `address` is the plug-in's: neither the stand-in's own nor a system module's
// (the loader and the C runtime ask their own questions meanwhile).
bool pluginCode(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return false;
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    constexpr wchar_t name[] = L"\\Velmar.asi";
    constexpr std::size_t nameLength = sizeof name / sizeof name[0] - 1;
    return length >= nameLength && _wcsicmp(path + length - nameLength, name) == 0;
}

HMODULE WINAPI variantGetModuleHandle(LPCWSTR name) {
    const HostAddress pretended = game::pretendedMainModule();
    if (name == nullptr && pretended != 0 && pluginCode(__builtin_return_address(0)))
        return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(pretended));
    return systemGetModuleHandle(name);
}

BOOL WINAPI variantVirtualProtect(LPVOID address, SIZE_T size, DWORD protect, PDWORD previous) {
    if (pluginCode(__builtin_return_address(0))) {
        // As the simulated platform refuses it: any range that holds a refused site.
        const auto first = static_cast<HostAddress>(reinterpret_cast<std::uintptr_t>(address));
        for (const HostAddress refused : game::refusedProtections())
            if (refused >= first && refused - first < (size == 0 ? 1 : size)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
    }
    return systemVirtualProtect(address, size, protect, previous);
}

// The entry of `function` in the module's export address table, or null.
DWORD* exportEntry(HMODULE module, const char* function) {
    const auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.VirtualAddress == 0) return nullptr;
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    auto* functions = reinterpret_cast<DWORD*>(const_cast<std::uint8_t*>(base) + exports->AddressOfFunctions);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        if (std::strcmp(reinterpret_cast<const char*>(base + names[i]), function) == 0) return &functions[ordinals[i]];
    return nullptr;
}

// Writes an export entry: the address relative to the module's base (addresses wrap at 4 GiB, so
// that a function below the module is reached as well).
bool writeExport(HMODULE module, DWORD* entry, const void* target) {
    DWORD old = 0;
    if (!VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &old)) return false;
    *entry = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(target) - reinterpret_cast<std::uintptr_t>(module));
    DWORD ignored = 0;
    VirtualProtect(entry, sizeof *entry, old, &ignored);
    return true;
}

}  // namespace

HMODULE loadWithProcessVariants(const wchar_t* path) {
    if (game::pretendedMainModule() == 0 && game::refusedProtections().empty()) return LoadLibraryW(path);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    DWORD* moduleHandleEntry = kernel != nullptr ? exportEntry(kernel, "GetModuleHandleW") : nullptr;
    DWORD* protectEntry = kernel != nullptr ? exportEntry(kernel, "VirtualProtect") : nullptr;
    if (moduleHandleEntry == nullptr || protectEntry == nullptr) return nullptr;
    // The stand-in's own imports, filled when it started, keep leading to the system's functions.
    systemGetModuleHandle = &GetModuleHandleW;
    systemVirtualProtect = &VirtualProtect;
    const DWORD savedModuleHandle = *moduleHandleEntry, savedProtect = *protectEntry;
    if (!writeExport(kernel, moduleHandleEntry, reinterpret_cast<const void*>(&variantGetModuleHandle)) ||
        !writeExport(kernel, protectEntry, reinterpret_cast<const void*>(&variantVirtualProtect)))
        return nullptr;
    const HMODULE module = LoadLibraryW(path);
    // Modules loaded later get the system's functions again.
    const auto restore = [&](DWORD* entry, DWORD saved) {
        DWORD old = 0;
        if (systemVirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &old)) {
            *entry = saved;
            systemVirtualProtect(entry, sizeof *entry, old, &old);
        }
    };
    restore(moduleHandleEntry, savedModuleHandle);
    restore(protectEntry, savedProtect);
    return module;
}

}  // namespace trevik::standin
