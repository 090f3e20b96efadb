#pragma once
// Everything the plug-in does to the game starts here: at DLL attach it checks that the process is
// the 1.0 US executable, finds every call instruction and method-table entry it takes over, installs
// the call patches as one all-or-nothing transaction, then the three table hooks, and reports each
// optional feature in the log. It reads no settings and writes only to the log.

#include <cstdint>
#include <vector>

#include "hooks/code_patching.h"
#include "platform/host_process.h"

namespace trevik {

// The plug-in functions the installation puts in place of the game's routines, as code addresses
// (hostAddressOf of each hook).
struct HookFunctions {
    HostAddress frameTick = 0;
    HostAddress hudPass = 0;
    HostAddress reset = 0;
    HostAddress firingFilter = 0;
    HostAddress padUpdate = 0;
    HostAddress climbProbeFilter = 0;
    HostAddress bulletTraceFilter = 0;
    HostAddress hudDraw = 0;
    HostAddress effectsPass = 0;
    HostAddress hudBackground = 0;
    HostAddress finalCameraPass = 0;
    HostAddress hudFilter1 = 0;
    HostAddress hudFilter2 = 0;
    HostAddress hudFilter3 = 0;
    HostAddress hudFilter4 = 0;
    HostAddress groundMovement = 0;
    HostAddress jump = 0;
    HostAddress climbAbort = 0;
};

// The routines the hooks stand in for, through which each hook reaches the game's own work. A
// pointer is set only when its hook is planned, so the hooks also read their neighbours' pointers
// to learn which hooks exist. The main loop's routine lives with the frame driver
// (replacedFrameRoutine).
struct ReplacedRoutines {
    HostAddress hudPass = 0;          // target of the call at 0x53E4FF
    HostAddress reset = 0;            // target of the call at 0x53D910 (CGame::ShutdownRenderWare)
    HostAddress hudDraw = 0;          // target of the call at 0x53EBB1 (CFont::DrawFonts)
    HostAddress padUpdate = 0;        // 0x541DD0
    HostAddress effectsPass = 0;      // 0x53E170
    HostAddress hudBackground = 0;    // 0x53E230
    HostAddress finalCameraPass = 0;  // 0x7EE180
    HostAddress hudFilter1 = 0;       // 0x58E020, CHud::DrawCrossHairs
    HostAddress hudFilter2 = 0;       // 0x5893B0, CHud::DrawAmmo
    HostAddress hudFilter3 = 0;       // 0x58A330, CHud::DrawRadar
    HostAddress hudFilter4 = 0;       // 0x58EAF0, CHud::DrawPlayerInfo
    HostAddress hudFilter4Second = 0; // 0x58D9A0 (CHud::DrawWanted), when the routine of filter 4 calls it
    HostAddress groundMovement = 0;   // 0x60EA90, once its table entry is ours
};
extern ReplacedRoutines replacedRoutines;

// The log lines of the installation, exactly as players and the troubleshooting guide see them.
inline constexpr const char* unsupportedExecutableMessage =
    "Unsupported executable layout. Use the classic GTA SA 1.0 US.";
inline constexpr const char* callSitesMissingMessage =
    "Could not identify the 1.0 US game and M4 firing call sites.";
inline constexpr const char* installFailedMessage =
    "Could not install the gameplay hooks. All changes were rolled back.";

// Identifies the executable, plans, installs and reports, with `hooks` as the replacements. On a
// failure it logs one line and leaves the game exactly as it was.
void installHooks(const HookFunctions& hooks);

// The plug-in's own hooks (plugin_hooks.cpp), and the installation with them, as the DLL entry
// point runs it.
HookFunctions pluginHookFunctions();
void installHooks();

// Forgets every replaced-routine pointer (after a rollback, and for tests).
void forgetReplacedRoutines();

}  // namespace trevik
