#include "state_record.h"

#include <cstring>

namespace trevik::playground {

FoundStateRecord findStateRecord(HMODULE module) {
    FoundStateRecord found;
    if (module == nullptr) return found;
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return found;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return found;
    const std::uint32_t imageSize = nt->OptionalHeader.SizeOfImage;
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (std::memcmp(section->Name, stateRecordSection, sizeof stateRecordSection) != 0) continue;
        // The section's size in memory; the loader fills what the file leaves out with zeros.
        const std::uint32_t start = section->VirtualAddress;
        // The size test comes before the subtraction, which is unsigned and would wrap for a
        // smaller image.
        if (section->Misc.VirtualSize < sizeof(StateRecord) || imageSize < sizeof(StateRecord) ||
            start > imageSize - sizeof(StateRecord))
            return found;
        StateRecord record;
        std::memcpy(&record, base + start, sizeof record);
        if (record.magic != stateRecordMagic) return found;
        // Filled in before the comparison, so the caller can name the version it met.
        found.version = record.version;
        if (record.version != stateRecordVersion) {
            found.status = FoundStateRecord::Status::otherVersion;
            return found;
        }
        const auto address = reinterpret_cast<std::uintptr_t>(record.describe);
        const auto first = reinterpret_cast<std::uintptr_t>(base);
        // With a base of 0x10000000 and an image of 0x5000 bytes, addresses up to 0x10004FFF pass.
        if (address < first || address - first >= imageSize) return found;
        found.status = FoundStateRecord::Status::found;
        found.describe = record.describe;
        return found;
    }
    return found;
}

}  // namespace trevik::playground
