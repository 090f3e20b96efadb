/*
 * Walks the PE headers of a loaded 32-bit module to find one import by library and function name,
 * then puts another pointer in its address slot. The search only reads; writeEntry makes the
 * matching slot writable for the store and then asks for its former protection back. The first
 * match ends the search, and its former address becomes the result.
 */
#include "import_redirect.h"

#include <cstdint>
#include <cstring>
#include <strings.h>

namespace trevik::standin {
namespace {

const std::uint8_t* rva(HMODULE module, DWORD offset) { return reinterpret_cast<const std::uint8_t*>(module) + offset; }

bool writeEntry(IMAGE_THUNK_DATA32* entry, void* value) {
    // The table lies in the module's read-only data once the loader has filled it.
    DWORD old = 0;
    if (VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &old) == 0) return false;
    entry->u1.Function = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(value));
    // VirtualProtect fails if it has nowhere to store the previous protection, so the restoring
    // call needs this variable too.
    DWORD ignored = 0;
    VirtualProtect(entry, sizeof *entry, old, &ignored);
    return true;
}

}  // namespace

void* redirectImport(HMODULE module, const char* dll, const char* function, void* replacement) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(rva(module, static_cast<DWORD>(dos->e_lfanew)));
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(rva(module, imports.VirtualAddress));
         descriptor->Name != 0; ++descriptor) {
        // Library names ignore case, so "KERNEL32.dll" matches "kernel32.dll"; function names
        // below must match exactly.
        if (strcasecmp(reinterpret_cast<const char*>(rva(module, descriptor->Name)), dll) != 0) continue;
        // The names are in the lookup table; the loader wrote the addresses into the parallel
        // address table.
        const DWORD names = descriptor->OriginalFirstThunk != 0 ? descriptor->OriginalFirstThunk : descriptor->FirstThunk;
        auto* lookup = reinterpret_cast<const IMAGE_THUNK_DATA32*>(rva(module, names));
        auto* entry = reinterpret_cast<IMAGE_THUNK_DATA32*>(const_cast<std::uint8_t*>(rva(module, descriptor->FirstThunk)));
        for (; lookup->u1.AddressOfData != 0; ++lookup, ++entry) {
            // An import by ordinal has the top bit set and no name: 0x80000010 means ordinal 16,
            // and using it as an offset would read outside the module.
            if ((lookup->u1.Ordinal & IMAGE_ORDINAL_FLAG32) != 0) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(rva(module, lookup->u1.AddressOfData));
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            // Read before writeEntry overwrites the slot, which holds the resolved address.
            void* previous = reinterpret_cast<void*>(static_cast<std::uintptr_t>(entry->u1.Function));
            return writeEntry(entry, replacement) ? previous : nullptr;
        }
    }
    return nullptr;
}

}  // namespace trevik::standin
