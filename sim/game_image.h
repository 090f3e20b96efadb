#pragma once
// The executable image of the simulated GTA San Andreas 1.0 US process as the installation sees it:
// the image header at 0x400000, the code section with a relative call at every site the plug-in
// identifies or scans for, and the three method tables whose entries it takes over. The code section
// holds no instructions besides those calls (the routines themselves are registered natively);
// targets that the game does not fix are this simulation's own choice. Each option reproduces one
// way a real executable can differ, so installation can be tried against it.

#include <cstdint>
#include <vector>

#include "platform/host_process.h"

namespace trevik::game {

inline constexpr HostAddress imageBase = 0x400000;
inline constexpr std::uint32_t defaultImageSize = 0x7B8000;  // holds every global the game maps
inline constexpr HostAddress codeStart = 0x401000;
inline constexpr HostAddress codeEnd = 0x857000;
inline constexpr HostAddress readOnlyDataEnd = 0x8A0000;

// Where the fixed call sites go. The main loop's call reaches the game's frame routine
// (CGame::Process), the HUD pass the HUD routine (CHud::Draw) whose inner calls the HUD filters take
// over, the call at 0x53D910 (the first instruction of RwTerminate) CGame::ShutdownRenderWare, and
// the call at 0x53EBB1 CFont::DrawFonts.
inline constexpr HostAddress mainLoopCallTarget = 0x53BEE0;
inline constexpr HostAddress hudPassCallTarget = 0x58FAE0;
inline constexpr HostAddress shutdownCallTarget = 0x53BB80;
inline constexpr HostAddress drawFontsCallTarget = 0x71A210;

// Where the game's code makes the calls the plug-in may take over. The frame runs through each
// but the shutdown's, which runs once, when the game exits.
inline constexpr HostAddress mainLoopCallSite = 0x53E981;
inline constexpr HostAddress hudPassCallSite = 0x53E4FF;
inline constexpr HostAddress shutdownCallSite = 0x53D910;
inline constexpr HostAddress drawFontsCallSite = 0x53EBB1;
inline constexpr HostAddress padUpdateCallSite = 0x53BF10;      // in the game's frame routine
inline constexpr HostAddress climbProbeJumpSite = 0x680D10;     // in the jump task
inline constexpr HostAddress climbProbeAirborneSite = 0x680950; // in the airborne part
inline constexpr HostAddress effectsPassCallSite = 0x53EA20;
inline constexpr HostAddress hudBackgroundCallSite = 0x53EA60;
inline constexpr HostAddress cameraPassEndCallSite = 0x53EBD0;
inline constexpr HostAddress crossHairsCallSite = 0x58FB40;     // in the HUD routine
inline constexpr HostAddress radarCallSite = 0x58FC30;
inline constexpr HostAddress playerInfoCallSite = 0x58FD20;
inline constexpr HostAddress ammoCallSite = 0x58EC40;           // in the player-info routine
inline constexpr HostAddress wantedLevelCallSite = 0x58EE80;
// The player's firing code calls the weapon-fire routine from up to three places, the bullet
// routine the bullet-trace routine from up to two; the image holds as many as its options say.
inline constexpr HostAddress firingCallSites[3] = {0x61EB70, 0x61EBE0, 0x61EC50};
inline constexpr HostAddress traceCallSites[2] = {0x73B5A0, 0x73B640};

// The method tables with the entries the movement hooks replace, and the number of entries each has.
struct MethodTable {
    HostAddress table;
    std::uint32_t entries;
    std::uint32_t hookedIndex;  // the entry that holds `routine`
    HostAddress routine;
};
inline constexpr MethodTable pedControlTable{0x86D168, 26, 21, 0x60EA90};
inline constexpr MethodTable jumpTaskTable{0x87054C, 9, 6, 0x680C60};
inline constexpr MethodTable climbTaskTable{0x87059C, 9, 6, 0x680DC0};

struct ImageOptions {
    std::uint32_t imageSize = defaultImageSize;  // the header's size of the image
    bool notGta = false;                 // the process's main module is another program
    int firingSites = 2;                 // calls to the weapon-fire routine in the player's firing code, 0 to 3
    int traceCalls = 1;                  // calls to the bullet-trace routine inside the bullet routine
    std::vector<HostAddress> noCall;     // fixed call sites whose call instruction is other bytes
    std::vector<HostAddress> noScanCall; // targets whose calls are missing from the scanned ranges
    std::vector<HostAddress> failProtect;  // sites whose protection cannot be changed
    std::vector<HostAddress> foreignSlot;  // tables whose entry another module replaced before us
    std::vector<HostAddress> foreignCall;  // fixed call sites another module redirected before us
};

// Where the code of another module that replaced a table's entry before the plug-in lies: far above
// the image, where a real process keeps its address space free of the system's early mappings.
inline constexpr HostAddress foreignModuleBase = 0x1E000000;
// Where the image of another program lies that is the main module of the process (--not-gta), for
// the same reason far above the image.
inline constexpr HostAddress otherProgramBase = 0x1D000000;

// The function another module left in a table's entry (--foreign-slot): one per table, in that
// module's code.
HostAddress foreignEntry(const MethodTable& table);

// Maps the header, code and read-only data of the image (replacing what was there) and writes
// every call and table. The game's globals are mapped by the process itself.
void layOutImage(const ImageOptions& options = {});

// Every byte a patch may touch: the code section and the three method tables, in that order. Two
// copies taken before and after a session differ only where a patch was left behind.
std::vector<std::uint8_t> patchableBytes();

// The number of bytes that differ between two copies of patchableBytes().
std::uint32_t differingBytes(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after);

}  // namespace trevik::game
