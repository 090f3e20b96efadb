/*
 * Adjusts and reports the memory layout of the running executable at fixed addresses. peHeader
 * locates the size field that setHeaderImageSize writes and printImageRegions reads, so a changed
 * size also moves the point where the printed map stops.
 */
#include "image_layout.h"

#include <cstdio>

#include "platform/windows_api.h"

namespace trevik::standin {
namespace {

void* at(HostAddress address) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)); }

bool protect(HostAddress start, HostAddress end, DWORD protection) {
    DWORD old = 0;
    return VirtualProtect(at(start), end - start, protection, &old) != 0;
}

// The 32-bit value at +0x3C of the image is the PE signature's offset from the image base.
HostAddress peHeader() { return imageBase + readHost<std::uint32_t>(imageBase + 0x3C); }

}  // namespace

bool protectGameImage() {
    // The flush keeps the processor from running stale instructions after the code was written as
    // data. The first refusal stops the chain, leaving later ranges as they were.
    const bool code = protect(gameCodeStart, gameCodeEnd, PAGE_EXECUTE_READ) &&
                      FlushInstructionCache(GetCurrentProcess(), at(gameCodeStart), gameCodeEnd - gameCodeStart) != 0;
    return code && protect(gameCodeEnd, gameConstEnd, PAGE_READONLY) &&
           protect(gameConstEnd, gameDataEnd, PAGE_READWRITE);
}

bool setHeaderImageSize(std::uint32_t size) {
    // SizeOfImage sits at +0x50 of the PE signature, in the optional header.
    const HostAddress field = peHeader() + 0x50;
    DWORD old = 0;
    if (VirtualProtect(at(field), 4, PAGE_READWRITE, &old) == 0) return false;
    writeHost<std::uint32_t>(field, size);
    DWORD ignored = 0;
    VirtualProtect(at(field), 4, old, &ignored);
    return true;
}

void printImageRegions(std::FILE* out) {
    const HostAddress end = imageBase + readHost<std::uint32_t>(peHeader() + 0x50);
    for (HostAddress address = imageBase; address < end;) {
        MEMORY_BASIC_INFORMATION region{};
        if (VirtualQuery(at(address), &region, sizeof region) == 0) break;
        const auto base = static_cast<HostAddress>(reinterpret_cast<std::uintptr_t>(region.BaseAddress));
        std::fprintf(out, "region %08X size %08lX allocation %08lX type %lX state %lX protect %lX\n", base,
                    static_cast<unsigned long>(region.RegionSize),
                    static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(region.AllocationBase)),
                    static_cast<unsigned long>(region.Type), static_cast<unsigned long>(region.State),
                    static_cast<unsigned long>(region.Protect));
        // Continues at the region's end: base 0x401000 with size 0x456000 leads to 0x857000.
        address = base + static_cast<HostAddress>(region.RegionSize);
    }
}

}  // namespace trevik::standin
