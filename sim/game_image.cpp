#include "sim/game_image.h"

#include <algorithm>
#include <array>

#include "sim/game_foreign_calls.h"
#include "sim/game_platform.h"

namespace trevik::game {
namespace {

constexpr std::uint32_t peHeaderOffset = 0x80;

// A call instruction the image holds: at `site`, reaching `target`.
struct Call {
    HostAddress site;
    HostAddress target;
};

// The three fixed sites the installation requires and the fonts call it takes when present.
constexpr std::array<Call, 4> fixedCalls = {{
    {mainLoopCallSite, mainLoopCallTarget},
    {hudPassCallSite, hudPassCallTarget},
    {shutdownCallSite, shutdownCallTarget},
    {drawFontsCallSite, drawFontsCallTarget},
}};

// The calls the installation finds by scanning a routine's range, one each.
constexpr std::array<Call, 11> scannedCalls = {{
    {padUpdateCallSite, 0x541DD0},       // pad update, inside the game's frame routine
    {climbProbeJumpSite, 0x6803A0},      // climb probe, in the jump task
    {climbProbeAirborneSite, 0x6803A0},  // climb probe, airborne
    {effectsPassCallSite, 0x53E170},     // effects pass
    {hudBackgroundCallSite, 0x53E230},   // HUD background and 2D drawing
    {cameraPassEndCallSite, 0x7EE180},   // end of the camera pass
    {crossHairsCallSite, 0x58E020},      // HUD routine: CHud::DrawCrossHairs
    {radarCallSite, 0x58A330},           // HUD routine: CHud::DrawRadar
    {playerInfoCallSite, 0x58EAF0},      // HUD routine: CHud::DrawPlayerInfo
    {ammoCallSite, 0x5893B0},            // player info: CHud::DrawAmmo
    {wantedLevelCallSite, 0x58D9A0},     // player info: the wanted level
}};

bool listed(const std::vector<HostAddress>& list, HostAddress value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

void writeCall(HostAddress site, HostAddress target) {
    pokeGame<std::uint8_t>(site, 0xE8);
    pokeGame<std::int32_t>(site + 1, static_cast<std::int32_t>(target - site - 5));
}

// "MZ", the offset of the PE header, "PE\0\0", the i386 machine and the size of the image.
void writeHeader(HostAddress base, std::uint32_t imageSize) {
    pokeGame<std::uint16_t>(base, 0x5A4D);
    pokeGame<std::uint32_t>(base + 0x3C, peHeaderOffset);
    pokeGame<std::uint32_t>(base + peHeaderOffset, 0x4550);
    pokeGame<std::uint16_t>(base + peHeaderOffset + 4, 0x14C);
    pokeGame<std::uint32_t>(base + peHeaderOffset + 0x50, imageSize);
}

void writeTable(const MethodTable& table, bool foreign) {
    // The other entries point at distinct code of the same class.
    for (std::uint32_t i = 0; i < table.entries; ++i)
        pokeGame<HostAddress>(table.table + i * 4, table.routine - 0x1000 + i * 0x10);
    // Another module that got there first leaves its own function in the entry.
    pokeGame<HostAddress>(table.table + table.hookedIndex * 4, foreign ? foreignEntry(table) : table.routine);
}

}  // namespace

HostAddress foreignEntry(const MethodTable& table) {
    return foreignModuleBase + 0x1230 + (table.table & 0xFF0);
}

void layOutImage(const ImageOptions& options) {
    // A real process has the linker's header, whose size of the image its executable sets.
    if (imageHeaderWritable()) mapImageSection(imageBase, codeStart - imageBase, false);
    mapImageSection(codeStart, codeEnd - codeStart, true);
    mapImageSection(codeEnd, readOnlyDataEnd - codeEnd, false);
    if (imageHeaderWritable()) writeHeader(imageBase, options.imageSize);
    if (options.notGta) {
        // Loaded into another program: its own, much smaller image is the main module.
        mapOtherProgram(otherProgramBase, 0x1000);
        writeHeader(otherProgramBase, 0x20000);
        setMainModule(otherProgramBase);
    } else {
        setMainModule(imageBase);
    }

    for (const Call& call : fixedCalls)
        if (!listed(options.noCall, call.site))
            writeCall(call.site, listed(options.foreignCall, call.site) ? foreignCallEntry(call.site) : call.target);
    const auto scanned = [&](HostAddress target) { return !listed(options.noScanCall, target); };
    if (scanned(0x742300))
        for (int i = 0; i < std::clamp(options.firingSites, 0, 3); ++i) writeCall(firingCallSites[i], 0x742300);
    if (scanned(0x726AF0))
        for (int i = 0; i < std::clamp(options.traceCalls, 0, 2); ++i) writeCall(traceCallSites[i], 0x726AF0);
    for (const Call& call : scannedCalls)
        if (scanned(call.target)) writeCall(call.site, call.target);

    for (const MethodTable& table : {pedControlTable, jumpTaskTable, climbTaskTable})
        writeTable(table, listed(options.foreignSlot, table.table));
    for (HostAddress site : options.failProtect) failProtectionAt(site);
}

std::vector<std::uint8_t> patchableBytes() {
    std::vector<std::uint8_t> bytes(codeEnd - codeStart);
    peekGameBytes(codeStart, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    for (const MethodTable& table : {pedControlTable, jumpTaskTable, climbTaskTable}) {
        const std::size_t at = bytes.size();
        bytes.resize(at + table.entries * 4);
        peekGameBytes(table.table, bytes.data() + at, table.entries * 4);
    }
    return bytes;
}

std::uint32_t differingBytes(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
    std::uint32_t count = before.size() > after.size() ? static_cast<std::uint32_t>(before.size() - after.size())
                                                       : static_cast<std::uint32_t>(after.size() - before.size());
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        if (before[i] != after[i]) ++count;
    return count;
}

}  // namespace trevik::game
