// The stack check of the game's routines in the Win32 process: a call whose caller expects the
// routine to remove a different number of argument bytes than the game's routine does leaves the
// caller's stack pointer off by the difference, which in the game is a crash, often frames later and
// far from the call. Here it is reported at the call, naming the routine.
//
// What the caller expects is read from its own unwind table (.eh_frame, which mingw's linker names
// .eh_fram in the image): the rule for the stack frame just before the call and where it returns
// give the stack pointer's offset from the frame on both sides, and their difference is what the
// caller's compiler believes the callee removes. Only frames addressed from ESP are judged; a frame
// kept in EBP, or code without an unwind table, tells nothing and is left alone.

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "platform/windows_api.h"
#include "sim/game_platform.h"

namespace trevik::game {
namespace {

constexpr std::uint32_t dwarfEsp = 4;

struct Reader {
    const std::uint8_t* at;
    const std::uint8_t* end;

    bool more() const { return at < end; }
    std::uint8_t byte() { return at < end ? *at++ : 0; }
    std::uint32_t word() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return value;
    }
    std::uint64_t uleb() {
        std::uint64_t value = 0;
        for (int shift = 0; more(); shift += 7) {
            const std::uint8_t b = byte();
            if (shift < 64) value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) break;
        }
        return value;
    }
    std::int64_t sleb() {
        std::int64_t value = 0;
        int shift = 0;
        std::uint8_t b = 0;
        do {
            b = byte();
            if (shift < 64) value |= static_cast<std::int64_t>(b & 0x7F) << shift;
            shift += 7;
        } while ((b & 0x80) != 0 && more());
        if (shift < 64 && (b & 0x40) != 0) value |= -(static_cast<std::int64_t>(1) << shift);
        return value;
    }
    // A pointer in the encodings 32-bit code uses (absolute or pc-relative, 2 or 4 bytes).
    std::uint32_t pointer(std::uint8_t encoding) {
        const std::uint32_t base = (encoding & 0x70) == 0x10 ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(at)) : 0;
        std::uint32_t value = 0;
        switch (encoding & 0x0F) {
            case 0x02: case 0x0A: value = byte() | (static_cast<std::uint32_t>(byte()) << 8); break;
            default: value = word(); break;
        }
        return base + value;
    }
};

struct Cie {
    const std::uint8_t* instructions = nullptr;
    const std::uint8_t* end = nullptr;
    std::uint64_t codeAlign = 1;
    std::int64_t dataAlign = -4;
    std::uint8_t pointerEncoding = 0;
    bool augmented = false;
};

std::optional<Cie> readCie(const std::uint8_t* entry) {
    Reader r{entry, entry + 4};
    const std::uint32_t length = r.word();
    Cie cie;
    r.end = entry + 4 + length;
    r.word();  // the CIE id, 0
    r.byte();  // version
    std::string augmentation;
    for (char c = static_cast<char>(r.byte()); c != 0 && r.more(); c = static_cast<char>(r.byte())) augmentation += c;
    cie.codeAlign = r.uleb();
    cie.dataAlign = r.sleb();
    r.uleb();  // the return address register
    if (!augmentation.empty() && augmentation[0] == 'z') {
        cie.augmented = true;
        const std::uint64_t size = r.uleb();
        const std::uint8_t* after = r.at + size;
        for (char c : augmentation.substr(1)) {
            if (c == 'R') cie.pointerEncoding = r.byte();
            else if (c == 'P') r.pointer(r.byte());
            else if (c == 'L') r.byte();
        }
        r.at = after;
    } else if (!augmentation.empty()) {
        return std::nullopt;
    }
    cie.instructions = r.at;
    cie.end = r.end;
    return cie;
}

struct Rule {
    std::uint32_t reg = dwarfEsp;
    std::int64_t offset = 4;
};

// Runs call-frame instructions while the row they describe starts at or before `pc`.
bool runInstructions(Reader r, const Cie& cie, std::uint32_t& location, std::uint32_t pc, Rule& rule,
                     std::map<int, Rule>& saved, int& depth) {
    while (r.more()) {
        const std::uint8_t op = r.byte();
        std::uint32_t advance = 0;
        switch (op >> 6) {
            case 1: advance = (op & 0x3F); break;
            case 2: r.uleb(); continue;
            case 3: continue;
            default: break;
        }
        if (op >> 6 == 0) {
            switch (op) {
                case 0x00: break;
                case 0x01: location = r.pointer(cie.pointerEncoding); if (location > pc) return false; break;
                case 0x02: advance = r.byte(); break;
                case 0x03: advance = r.byte() | (static_cast<std::uint32_t>(r.byte()) << 8); break;
                case 0x04: advance = r.word(); break;
                case 0x05: r.uleb(); r.uleb(); break;
                case 0x06: case 0x07: case 0x08: r.uleb(); break;
                case 0x09: r.uleb(); r.uleb(); break;
                case 0x0A: saved[depth++] = rule; break;
                case 0x0B: if (depth > 0) rule = saved[--depth]; break;
                case 0x0C: rule.reg = static_cast<std::uint32_t>(r.uleb()); rule.offset = static_cast<std::int64_t>(r.uleb()); break;
                case 0x0D: rule.reg = static_cast<std::uint32_t>(r.uleb()); break;
                case 0x0E: rule.offset = static_cast<std::int64_t>(r.uleb()); break;
                case 0x0F: rule.reg = ~0u; r.at += r.uleb(); break;
                case 0x10: r.uleb(); r.at += r.uleb(); break;
                case 0x11: r.uleb(); r.sleb(); break;
                case 0x12: rule.reg = static_cast<std::uint32_t>(r.uleb()); rule.offset = r.sleb() * cie.dataAlign; break;
                case 0x13: rule.offset = r.sleb() * cie.dataAlign; break;
                case 0x14: r.uleb(); r.uleb(); break;
                case 0x15: r.uleb(); r.sleb(); break;
                case 0x16: r.uleb(); r.at += r.uleb(); break;
                case 0x2E: r.uleb(); break;
                case 0x2F: r.uleb(); r.uleb(); break;
                default: rule.reg = ~0u; return false;  // unknown: tell nothing
            }
        }
        if (advance != 0) {
            if (location + advance * cie.codeAlign > pc) return false;
            location += static_cast<std::uint32_t>(advance * cie.codeAlign);
        }
    }
    return true;
}

// The frame rule of the row that covers `pc` in the unwind table `frames`, if any.
std::optional<Rule> ruleAt(const std::uint8_t* frames, std::uint32_t size, std::uint32_t pc) {
    for (const std::uint8_t* entry = frames; entry + 8 <= frames + size;) {
        Reader r{entry, frames + size};
        const std::uint32_t length = r.word();
        if (length == 0 || length == 0xFFFFFFFF) return std::nullopt;
        const std::uint8_t* next = entry + 4 + length;
        const std::uint8_t* idField = r.at;
        const std::uint32_t cieDelta = r.word();
        if (cieDelta != 0) {
            const std::optional<Cie> cie = readCie(idField - cieDelta);
            if (cie) {
                r.end = next;
                const std::uint32_t begin = r.pointer(cie->pointerEncoding);
                const std::uint32_t range = r.pointer(cie->pointerEncoding & 0x0F);
                if (pc >= begin && pc < begin + range) {
                    if (cie->augmented) r.at += r.uleb();
                    Rule rule;
                    std::map<int, Rule> saved;
                    int depth = 0;
                    std::uint32_t location = begin;
                    runInstructions(Reader{cie->instructions, cie->end}, *cie, location, pc, rule, saved, depth);
                    runInstructions(Reader{r.at, next}, *cie, location, pc, rule, saved, depth);
                    return rule;
                }
            }
        }
        entry = next;
    }
    return std::nullopt;
}

// The unwind table of the module that holds `code`.
bool unwindTableOf(const void* code, const std::uint8_t*& frames, std::uint32_t& size) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(code), &module))
        return false;
    const auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (std::memcmp(section->Name, ".eh_fram", 8) == 0) {
            frames = base + section->VirtualAddress;
            size = section->Misc.VirtualSize;
            return true;
        }
    }
    return false;
}

// The bytes the code that returns to `returnAddress` believes its callee removes, or -1 where its
// unwind table does not tell.
std::int64_t expectedPops(const void* returnAddress) {
    static std::map<const void*, std::int64_t> known;
    const auto found = known.find(returnAddress);
    if (found != known.end()) return found->second;
    std::int64_t pops = -1;
    const std::uint8_t* frames = nullptr;
    std::uint32_t size = 0;
    const auto pc = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(returnAddress));
    if (unwindTableOf(returnAddress, frames, size)) {
        const std::optional<Rule> before = ruleAt(frames, size, pc - 1);
        const std::optional<Rule> after = ruleAt(frames, size, pc);
        if (before && after && before->reg == dwarfEsp && after->reg == dwarfEsp) pops = before->offset - after->offset;
    }
    known.emplace(returnAddress, pops);
    return pops;
}

}  // namespace

void checkCallerStack(HostAddress at, const char* name, std::uint32_t popped, const void* returnAddress) {
    const std::int64_t expected = expectedPops(returnAddress);
    if (expected < 0 || expected == popped) return;
    const std::string routine = hexAddress(at) + (name != nullptr ? std::string(" ") + name : std::string());
    gameFault("the call of " + routine + " returning to " +
              hexAddress(static_cast<HostAddress>(reinterpret_cast<std::uintptr_t>(returnAddress))) +
              " expects the routine to remove " + std::to_string(expected) + " bytes of arguments, the game's removes " +
              std::to_string(popped) + ": the caller's stack pointer is off by " +
              std::to_string(expected - static_cast<std::int64_t>(popped)) + " bytes");
}

}  // namespace trevik::game
