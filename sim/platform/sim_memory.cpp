/*
 * Keeps a sparse map of pages as the memory of a simulated 32-bit process and answers the Win32
 * memory calls from it. Setup code maps pages and copies bytes regardless of protection, while
 * readProcessMemory and writeProcessMemory check the whole range first and then use the same
 * copying path. The Win32 functions report a refusal through their return value and
 * lastErrorValue; the setup and access helpers call fault instead. Apart from the last error, all
 * state sits in one AddressSpace.
 */
#include "sim/platform/sim_memory.h"

#include <array>
#include <map>
#include <memory>

#include "platform/linux/sim_fault.h"

namespace trevik::sim {

DWORD lastErrorValue = ERROR_SUCCESS;  // shared with sim_windows.cpp

namespace {

// `bytes` is set exactly while `state` is MEM_COMMIT. The copy lambdas dereference it after
// checking only the state, so the two must change together.
struct Page {
    DWORD state = MEM_RESERVE;
    DWORD protect = 0;            // of a committed page; 0 while reserved
    // VirtualProtect and later commits leave this alone; only VirtualQuery reads it.
    DWORD allocationProtect = 0;  // the protection the allocation was made with
    DWORD type = MEM_PRIVATE;
    // Equal values here are what make pages one allocation; no separate allocation record exists.
    HostAddress allocationBase = 0;
    std::unique_ptr<std::array<std::uint8_t, pageSize>> bytes;  // committed pages only
};

struct AddressSpace {
    // The order matters: releasing an allocation walks upwards from its base page.
    std::map<std::uint32_t, Page> pages;  // by page number; absent pages are free
    std::vector<std::pair<HostAddress, std::uint32_t>> flushed;
    WriteObserver writeObserver = nullptr;
    std::vector<HostAddress> protectFailures;  // VirtualProtect refuses ranges that hold one
};

AddressSpace& space() {
    static AddressSpace instance;
    return instance;
}

// Rounds down to the page that holds the address: 0x00401234 / 0x1000 is page 0x401.
std::uint32_t pageOf(HostAddress at) { return at / pageSize; }

// The pointer stays good while other pages come and go, because map nodes do not move; it dies
// when its own page is erased or the memory is reset.
Page* findPage(std::uint32_t page) {
    const auto found = space().pages.find(page);
    return found == space().pages.end() ? nullptr : &found->second;
}

// What a page's protection lets through; a guard page lets nothing through until it is cleared.
bool writableProtection(DWORD protect) {
    // Only PAGE_NOCACHE is masked off. PAGE_GUARD stays in, so PAGE_READWRITE | PAGE_GUARD (0x104)
    // matches no case and is refused.
    switch (protect & ~static_cast<DWORD>(PAGE_NOCACHE)) {
        case PAGE_READWRITE:
        case PAGE_WRITECOPY:
        case PAGE_EXECUTE_READWRITE:
        case PAGE_EXECUTE_WRITECOPY:
            return true;
        default:
            return false;
    }
}

bool readableProtection(DWORD protect) {
    switch (protect & ~static_cast<DWORD>(PAGE_NOCACHE)) {
        case PAGE_READONLY:
        case PAGE_EXECUTE_READ:
            return true;
        default:
            // Whatever can be written can be read. PAGE_EXECUTE alone ends up false in both
            // functions.
            return writableProtection(protect);
    }
}

bool validProtection(DWORD protect) {
    // Here the guard bit is masked too, since it may be asked for. What remains must be exactly
    // one base protection: PAGE_READONLY | PAGE_READWRITE (0x06) is refused, and so is 0.
    switch (protect & ~static_cast<DWORD>(PAGE_GUARD | PAGE_NOCACHE)) {
        case PAGE_NOACCESS:
        case PAGE_READONLY:
        case PAGE_READWRITE:
        case PAGE_WRITECOPY:
        case PAGE_EXECUTE:
        case PAGE_EXECUTE_READ:
        case PAGE_EXECUTE_READWRITE:
        case PAGE_EXECUTE_WRITECOPY:
            return true;
        default:
            return false;
    }
}

// Calls `visit(page, offsetInPage, count, doneSoFar)` for each page piece of [at, at + size);
// stops and returns false at the first piece for which `accept` is false.
template <class Accept, class Visit>
bool forEachPiece(HostAddress at, std::uint32_t size, Accept accept, Visit visit) {
    // Counted in 64 bits so that a range at the top cannot wrap to low addresses: 0xFFFFFFF0 +
    // 0x20 ends at 0x100000010 and fails at the first piece past 32 bits.
    std::uint64_t address = at;
    const std::uint64_t end = static_cast<std::uint64_t>(at) + size;
    std::uint32_t done = 0;
    // An empty range visits nothing and returns true, even where no page is mapped.
    while (address < end) {
        const std::uint32_t offset = static_cast<std::uint32_t>(address % pageSize);
        // For 0x401FF0 and size 0x20 the first piece is offset 0xFF0, count 0x10, done 0; the
        // second is offset 0, count 0x10, done 0x10.
        const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::uint64_t>(pageSize - offset, end - address));
        Page* page = address > 0xFFFFFFFFu ? nullptr : findPage(static_cast<std::uint32_t>(address / pageSize));
        // Earlier pieces have already been visited when this fails, so a visitor with side effects
        // may have done part of its work.
        if (page == nullptr || page->state != MEM_COMMIT || !accept(*page)) return false;
        visit(*page, offset, count, done);
        address += count;
        done += count;
    }
    return true;
}

void setLastError(DWORD error) { lastErrorValue = error; }

// Pages [first, last] all belong to one allocation (and so may be changed by one call).
bool sameAllocation(std::uint32_t first, std::uint32_t last) {
    // Page state is not looked at: reserved pages count as well, and callers that need committed
    // ones must check that themselves.
    const Page* start = findPage(first);
    if (start == nullptr) return false;
    for (std::uint32_t page = first; page <= last; ++page) {
        const Page* current = findPage(page);
        if (current == nullptr || current->allocationBase != start->allocationBase) return false;
    }
    return true;
}

// The first free range of `size` bytes on the allocation granularity, from `from` upwards.
HostAddress findFreeRange(std::uint32_t size, HostAddress from) {
    // `from` must lie on the granularity, as the loop only adds to it. For size 0x2000 at
    // 0x20000000 it tests pages 0x20000 and 0x20001; if either is taken, the next try is
    // 0x20010000.
    for (std::uint64_t base = from; base + size <= userAddressLimit; base += allocationGranularity) {
        bool free = true;
        for (std::uint32_t page = pageOf(static_cast<HostAddress>(base)); page < (base + size) / pageSize; ++page)
            if (findPage(page) != nullptr) {
                free = false;
                break;
            }
        if (free) return static_cast<HostAddress>(base);
    }
    return 0;
}

}  // namespace

void mapRegion(HostAddress base, std::uint32_t size, DWORD state, DWORD protect, DWORD type,
               HostAddress allocationBase) {
    if (base % pageSize != 0 || size % pageSize != 0 || size == 0)
        fault("mapRegion needs a page-aligned, non-empty range, not " + hex(base) + " + " + hex(size));
    // Passing a base explicitly lets several calls with different protections build up one
    // allocation.
    if (allocationBase == 0) allocationBase = base;
    for (std::uint32_t page = pageOf(base); page < pageOf(base) + size / pageSize; ++page) {
        Page entry;
        entry.state = state;
        entry.allocationProtect = protect;
        entry.protect = state == MEM_COMMIT ? protect : 0;
        entry.type = type;
        entry.allocationBase = allocationBase;
        // make_unique value-initialises the array, which is what zero-fills the page.
        if (state == MEM_COMMIT) entry.bytes = std::make_unique<std::array<std::uint8_t, pageSize>>();
        // Overwrites an existing page without asking, so a caller that must not replace memory has
        // to look first, as VirtualAlloc does.
        space().pages[page] = std::move(entry);
    }
}

void unmapRegion(HostAddress base, std::uint32_t size) {
    for (std::uint32_t page = pageOf(base); page < pageOf(base) + size / pageSize; ++page) space().pages.erase(page);
}

void setProtection(HostAddress base, std::uint32_t size, DWORD protect) {
    // Every page the range touches changes as a whole. The - 1 keeps a range that ends on a page
    // boundary from taking in the next page.
    for (std::uint32_t page = pageOf(base); page <= pageOf(base + size - 1); ++page) {
        Page* entry = findPage(page);
        if (entry == nullptr || entry->state != MEM_COMMIT) fault("setProtection on uncommitted page " + hex(page * pageSize));
        entry->protect = protect;
    }
}

void pokeBytes(HostAddress at, const void* in, std::uint32_t size) {
    const auto* source = static_cast<const std::uint8_t*>(in);
    const bool ok = forEachPiece(
        at, size, [](const Page&) { return true; },
        [&](Page& page, std::uint32_t offset, std::uint32_t count, std::uint32_t done) {
            std::memcpy(page.bytes->data() + offset, source + done, count);
        });
    if (!ok) fault("setup write of " + std::to_string(size) + " bytes at " + hex(at) + " outside committed memory");
}

void peekBytes(HostAddress at, void* out, std::uint32_t size) {
    auto* target = static_cast<std::uint8_t*>(out);
    const bool ok = forEachPiece(
        at, size, [](const Page&) { return true; },
        [&](Page& page, std::uint32_t offset, std::uint32_t count, std::uint32_t done) {
            std::memcpy(target + done, page.bytes->data() + offset, count);
        });
    if (!ok) fault("inspection of " + std::to_string(size) + " bytes at " + hex(at) + " outside committed memory");
}

bool isReadable(HostAddress at, std::uint32_t size) {
    return forEachPiece(
        at, size, [](const Page& page) { return readableProtection(page.protect); },
        [](Page&, std::uint32_t, std::uint32_t, std::uint32_t) {});
}

bool isWritable(HostAddress at, std::uint32_t size) {
    return forEachPiece(
        at, size, [](const Page& page) { return writableProtection(page.protect); },
        [](Page&, std::uint32_t, std::uint32_t, std::uint32_t) {});
}

void readProcessMemory(HostAddress at, void* out, std::uint32_t size) {
    // Testing the whole range first means a fault comes before any byte reaches `out`.
    if (!isReadable(at, size))
        fault("read of " + std::to_string(size) + " bytes at " + hex(at) + " outside committed readable memory");
    peekBytes(at, out, size);
}

void writeProcessMemory(HostAddress at, const void* in, std::uint32_t size) {
    // pokeBytes ignores protection and could stop halfway, so this check both enforces write
    // access and keeps a refused write from changing anything.
    if (!isWritable(at, size))
        fault("write of " + std::to_string(size) + " bytes at " + hex(at) + " outside committed writable memory");
    pokeBytes(at, in, size);
    // Runs after the copy, so the observer already finds the new bytes in memory.
    if (space().writeObserver != nullptr) space().writeObserver(at, in, size);
}

void setWriteObserver(WriteObserver observer) { space().writeObserver = observer; }

// Refers to the live list: later flushes show up in it and resetMemory empties it.
const std::vector<std::pair<HostAddress, std::uint32_t>>& flushedRanges() { return space().flushed; }

void failProtectionAt(HostAddress at) { space().protectFailures.push_back(at); }

void resetMemory() { space() = AddressSpace{}; }

}  // namespace trevik::sim

using trevik::HostAddress;
using namespace trevik::sim;

SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION buffer, SIZE_T length) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address);
    // The address is compared at full pointer width, before the cast to HostAddress could cut off
    // high bits.
    if (buffer == nullptr || length < sizeof(MEMORY_BASIC_INFORMATION) || at >= userAddressLimit) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::uint32_t first = pageOf(static_cast<HostAddress>(at));
    const Page* start = findPage(first);
    std::uint32_t page = first + 1;
    // A free region is measured from the queried page up to the next mapped page or the user
    // limit. With page 0x400 the next one mapped, a query at 0x10000 reports 0x3F0 pages, or
    // 0x3F0000 bytes.
    if (start == nullptr) {
        while (page < userAddressLimit / pageSize && findPage(page) == nullptr) ++page;
        *buffer = MEMORY_BASIC_INFORMATION{hostPointer(first * pageSize), nullptr, 0,
                                           static_cast<SIZE_T>(page - first) * pageSize, MEM_FREE, PAGE_NOACCESS, 0};
        return sizeof(MEMORY_BASIC_INFORMATION);
    }
    // A region is the run of pages of one allocation that share state, protection and type.
    for (;; ++page) {
        // The scan goes only upwards, so the reported base is the queried page even in the middle
        // of a run. Reprotecting the middle page of a uniform three-page allocation turns it into
        // three regions.
        const Page* next = findPage(page);
        if (next == nullptr || next->allocationBase != start->allocationBase || next->state != start->state ||
            next->protect != start->protect || next->type != start->type)
            break;
    }
    *buffer = MEMORY_BASIC_INFORMATION{hostPointer(first * pageSize), hostPointer(start->allocationBase),
                                       start->allocationProtect, static_cast<SIZE_T>(page - first) * pageSize,
                                       start->state, start->protect, start->type};
    return sizeof(MEMORY_BASIC_INFORMATION);
}

BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, PDWORD oldProtect) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address);
    if (oldProtect == nullptr) {
        setLastError(ERROR_NOACCESS);
        return FALSE;
    }
    // The subtraction cannot wrap because `at` was tested just before it, and comparing this way
    // avoids overflow in at + size. All checks come before the first change, so a refused call
    // leaves every page as it was.
    if (!validProtection(newProtect) || at >= userAddressLimit || size > userAddressLimit - at) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::uint32_t first = pageOf(static_cast<HostAddress>(at));
    // Size 0 counts as one byte. Two bytes at 0x401FFF touch pages 0x401 and 0x402, and both
    // change entirely.
    const std::uint32_t last = pageOf(static_cast<HostAddress>(at + (size == 0 ? 0 : size - 1)));
    if (!sameAllocation(first, last)) {
        setLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    for (std::uint32_t page = first; page <= last; ++page)
        if (findPage(page)->state != MEM_COMMIT) {
            setLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
    // Matches the bytes asked for, not whole pages: a refusal at 0x401800 does not stop a call for
    // 0x100 bytes at 0x401000.
    for (HostAddress refused : space().protectFailures)
        if (refused >= at && refused - at < (size == 0 ? 1 : size)) {
            setLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    *oldProtect = findPage(first)->protect;
    // The caller was given the first page's old protection only; where the pages differed, the
    // others' values are lost here.
    for (std::uint32_t page = first; page <= last; ++page) findPage(page)->protect = newProtect;
    return TRUE;
}

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address);
    const bool reserve = (allocationType & MEM_RESERVE) != 0;
    const bool commit = (allocationType & MEM_COMMIT) != 0;
    if ((!reserve && !commit) || size == 0 || size > userAddressLimit || !validProtection(protect) ||
        at >= userAddressLimit) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (reserve) {
        // The base is rounded down to the granularity and the end up to a page. For 0x20011234 and
        // size 0x1000 that gives 0x20010000 to 0x20013000, a span of 0x3000.
        HostAddress base = static_cast<HostAddress>(at - at % allocationGranularity);
        const std::uint64_t end = (static_cast<std::uint64_t>(at) + size + pageSize - 1) / pageSize * pageSize;
        const std::uint32_t span = static_cast<std::uint32_t>(end - base);
        if (address == nullptr) {
            base = findFreeRange(span, 0x20000000);
            if (base == 0) {
                setLastError(ERROR_INVALID_ADDRESS);
                return nullptr;
            }
        } else {
            for (std::uint32_t page = pageOf(base); page < pageOf(base) + span / pageSize; ++page)
                if (findPage(page) != nullptr) {
                    setLastError(ERROR_INVALID_ADDRESS);
                    return nullptr;
                }
        }
        // mapRegion would replace pages silently; both branches above have made sure that the span
        // is free.
        mapRegion(base, span, commit ? MEM_COMMIT : MEM_RESERVE, protect, MEM_PRIVATE, base);
        return hostPointer(base);
    }
    // Commit inside an existing reservation; pages already committed keep their contents.
    const std::uint32_t first = pageOf(static_cast<HostAddress>(at));
    const std::uint32_t last = pageOf(static_cast<HostAddress>(at + size - 1));
    if (!sameAllocation(first, last)) {
        setLastError(ERROR_INVALID_ADDRESS);
        return nullptr;
    }
    for (std::uint32_t page = first; page <= last; ++page) {
        Page* entry = findPage(page);
        // Only pages not yet committed get a new zeroed buffer; replacing the others would wipe
        // their contents.
        if (entry->state != MEM_COMMIT) {
            entry->state = MEM_COMMIT;
            entry->bytes = std::make_unique<std::array<std::uint8_t, pageSize>>();
        }
        // Applies to pages that were already committed as well.
        entry->protect = protect;
    }
    return hostPointer(first * pageSize);
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address);
    if (at >= userAddressLimit) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Page* start = findPage(pageOf(static_cast<HostAddress>(at)));
    if (start == nullptr) {
        setLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    // Copied out because the release loop erases the page that `start` points to.
    const HostAddress base = start->allocationBase;
    if (freeType == MEM_RELEASE) {
        if (size != 0 || at != base) {
            setLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Steps through mapped pages only, so holes left by unmapRegion do not end the loop; the
        // first page of another allocation does.
        for (auto page = space().pages.lower_bound(pageOf(base)); page != space().pages.end() && page->second.allocationBase == base;)
            page = space().pages.erase(page);
        return TRUE;
    }
    if (freeType == MEM_DECOMMIT) {
        const std::uint32_t first = pageOf(static_cast<HostAddress>(at));
        const std::uint32_t last = pageOf(static_cast<HostAddress>(at + (size == 0 ? 1 : size) - 1));
        if (!sameAllocation(first, last)) {
            setLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        for (std::uint32_t page = first; page <= last; ++page) {
            Page* entry = findPage(page);
            // The entry stays in the map, so the range remains reserved and cannot be handed out
            // again. Its contents are gone, and a later commit starts from zeros.
            entry->state = MEM_RESERVE;
            entry->protect = 0;
            entry->bytes.reset();
        }
        return TRUE;
    }
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL FlushInstructionCache(HANDLE, LPCVOID address, SIZE_T size) {
    // Only logs the call; the range is not checked against the mapped pages.
    space().flushed.emplace_back(hostAddress(address), static_cast<std::uint32_t>(size));
    return TRUE;
}
