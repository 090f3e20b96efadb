#include "hooks/hook_installation.h"

#include <array>

#include "driver/frame_driver.h"
#include "common/log.h"
#include "game/memory_probes.h"
#include "platform/windows_api.h"

namespace trevik {

ReplacedRoutines replacedRoutines;

namespace {

constexpr HostAddress imageBase = 0x400000;

// The three fixed call sites every installation takes over: the main loop's frame call, the HUD
// pass and the RenderWare shutdown (CGame::ShutdownRenderWare, first in RwTerminate); and the
// call of CFont::DrawFonts, taken when present.
constexpr HostAddress mainLoopCallSite = 0x53E981;
constexpr HostAddress hudPassCallSite = 0x53E4FF;
constexpr HostAddress resetCallSite = 0x53D910;
constexpr HostAddress hudDrawCallSite = 0x53EBB1;

// The player's firing sites call the game's weapon-fire routine from inside this range.
constexpr HostAddress firingRangeStart = 0x61EB10;
constexpr HostAddress firingRangeEnd = 0x61ED10;
constexpr HostAddress weaponFireRoutine = 0x742300;

// Code the installation and the hooks rely on; an executable without code at all of these is
// another version of the game.
constexpr std::array<HostAddress, 13> requiredCode = {
    0x53E981, 0x53E4FF, 0x53D910, 0x742300, 0x73B300, 0x73B550, 0x73F480,
    0x5E3B60, 0x743C60, 0x7EE1A0, 0x681740, 0x61EB10, 0x61ED10,
};

// The render routine's passes and the HUD routine whose inner calls are filtered.
constexpr HostAddress renderPassStart = 0x53E920;
constexpr HostAddress renderPassEnd = 0x53EC00;
constexpr HostAddress cameraPassStart = 0x53EBB6;
constexpr HostAddress hudRoutineStart = 0x58FAE0;
constexpr HostAddress hudRoutineEnd = 0x58FED0;
constexpr HostAddress playerInfoStart = 0x58EAF0;

// Method tables whose entries the movement hooks take over, with the number of entries searched.
constexpr HostAddress pedControlTable = 0x86D168;
constexpr std::uint32_t pedControlTableSearch = 26;
constexpr HostAddress jumpTaskTable = 0x87054C;
constexpr HostAddress climbTaskTable = 0x87059C;
constexpr std::uint32_t taskTableSearch = 9;

constexpr HostAddress groundMovementRoutine = 0x60EA90;
constexpr HostAddress jumpRoutine = 0x680C60;
constexpr HostAddress climbRoutine = 0x680DC0;
constexpr HostAddress jumpStartRoutine = 0x679B60;
constexpr HostAddress jumpLaunchRoutine = 0x679B80;
constexpr HostAddress climbAbortRoutine = 0x67A280;

// The image header: "MZ", then at the offset stored at +0x3C the "PE\0\0" signature, the machine
// (i386) and the size of the image, which tells the 1.0 US executable from smaller versions.
bool imageHeaderMatches() {
    if (!isReadable(imageBase, 0x40) || readHost<std::uint16_t>(imageBase) != 0x5A4D) return false;
    const std::uint32_t peOffset = readHost<std::uint32_t>(imageBase + 0x3C);
    if (peOffset < 0x40 || peOffset >= 0x1000) return false;
    const HostAddress pe = imageBase + peOffset;
    if (!isReadable(pe, 0x54)) return false;
    return readHost<std::uint32_t>(pe) == 0x4550 && readHost<std::uint16_t>(pe + 4) == 0x14C &&
           readHost<std::uint32_t>(pe + 0x50) > 0x7B0000;
}

bool executableIsGame() {
    const HostAddress module = static_cast<HostAddress>(reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr)));
    if (module != imageBase || !imageHeaderMatches()) return false;
    for (HostAddress at : requiredCode)
        if (!isExecutable(at)) return false;
    return true;
}

// The target of the call at `site` when it is a relative call into code, else 0.
HostAddress codeCallTarget(HostAddress site) {
    const HostAddress target = callTargetAt(site);
    return target != 0 && isExecutable(target) ? target : 0;
}

// The one call to `target` in [start, end), or 0 when there is none or more than one. The range is
// probed first: an image of another layout may not have it mapped.
HostAddress singleCall(HostAddress start, HostAddress end, HostAddress target) {
    if (!isReadable(start, end - start)) return 0;
    const std::vector<HostAddress> sites = findCalls(start, end, target);
    return sites.size() == 1 ? sites.front() : 0;
}

bool planCall(std::vector<CallPatch>& plan, HostAddress start, HostAddress end, HostAddress target,
              HostAddress replacement) {
    const HostAddress site = singleCall(start, end, target);
    if (site == 0) return false;
    plan.push_back({site, target, replacement});
    return true;
}

// What the optional hooks found; each decides a log line.
struct OptionalHooks {
    bool climbLaunch = false;   // the climb probe in the jump task
    bool climbAirborne = false; // the climb probe in the airborne part
    bool bulletTrace = false;
    bool padUpdate = false;
    bool finalCameraPass = false;
};

OptionalHooks planOptionalHooks(std::vector<CallPatch>& plan, const HookFunctions& hooks) {
    OptionalHooks found;
    found.climbLaunch = planSingleCall(plan, 0x680C60, 0x680DC0, 0x6803A0, hooks.climbProbeFilter);
    found.climbAirborne = planSingleCall(plan, 0x680600, 0x680C60, 0x6803A0, hooks.climbProbeFilter);
    found.bulletTrace = planSingleCall(plan, 0x73B550, 0x73B6D0, 0x726AF0, hooks.bulletTraceFilter);

    if (isExecutable(0x53BEE0) && isExecutable(0x53BFE0) &&
        planCall(plan, 0x53BEE0, 0x53BFE0, 0x541DD0, hooks.padUpdate)) {
        found.padUpdate = true;
        replacedRoutines.padUpdate = 0x541DD0;
    }

    if (isExecutable(hudDrawCallSite)) {
        if (const HostAddress target = codeCallTarget(hudDrawCallSite)) {
            plan.push_back({hudDrawCallSite, target, hooks.hudDraw});
            replacedRoutines.hudDraw = target;
        }
    }

    if (isExecutable(renderPassStart) && isExecutable(renderPassEnd)) {
        if (planSingleCall(plan, renderPassStart, renderPassEnd, 0x53E170, hooks.effectsPass))
            replacedRoutines.effectsPass = 0x53E170;
        if (planCall(plan, renderPassStart, renderPassEnd, 0x53E230, hooks.hudBackground))
            replacedRoutines.hudBackground = 0x53E230;
        if (planCall(plan, cameraPassStart, renderPassEnd, 0x7EE180, hooks.finalCameraPass)) {
            replacedRoutines.finalCameraPass = 0x7EE180;
            found.finalCameraPass = true;
        }
    }

    if (planCall(plan, hudRoutineStart, hudRoutineEnd, 0x58E020, hooks.hudFilter1)) replacedRoutines.hudFilter1 = 0x58E020;
    if (planCall(plan, playerInfoStart, hudRoutineStart, 0x5893B0, hooks.hudFilter2)) replacedRoutines.hudFilter2 = 0x5893B0;
    if (planCall(plan, hudRoutineStart, hudRoutineEnd, 0x58A330, hooks.hudFilter3)) replacedRoutines.hudFilter3 = 0x58A330;
    if (const HostAddress site = singleCall(hudRoutineStart, hudRoutineEnd, 0x58EAF0)) {
        // While the plug-in's HUD shows, filter 4 runs this other routine of the player-info code
        // instead, when the game's own player-info routine calls it.
        if (isReadable(playerInfoStart, hudRoutineStart - playerInfoStart) &&
            !findCalls(playerInfoStart, hudRoutineStart, 0x58D9A0).empty())
            replacedRoutines.hudFilter4Second = 0x58D9A0;
        plan.push_back({site, 0x58EAF0, hooks.hudFilter4});
        replacedRoutines.hudFilter4 = 0x58EAF0;
    }
    return found;
}

// Writes the plan in order; at the first patch that cannot be written everything goes back.
bool installPlan(const std::vector<CallPatch>& plan) {
    for (const CallPatch& patch : plan) {
        if (!redirectCall(patch.site, patch.replacement)) {
            rollbackAll();
            forgetReplacedRoutines();
            return false;
        }
        installedCalls.push_back(patch);
    }
    return true;
}

}  // namespace

void forgetReplacedRoutines() {
    replacedRoutines = ReplacedRoutines{};
    replacedFrameRoutine = 0;
}

void installHooks(const HookFunctions& hooks) {
    // Executable identification.
    if (!executableIsGame()) {
        writeLog(unsupportedExecutableMessage);
        return;
    }

    // Call-site identification: the three fixed calls must reach code, and the player's firing
    // code must call the weapon-fire routine once or twice.
    const HostAddress frameTarget = codeCallTarget(mainLoopCallSite);
    const HostAddress hudPassTarget = codeCallTarget(hudPassCallSite);
    const HostAddress resetTarget = codeCallTarget(resetCallSite);
    const std::vector<HostAddress> firingSites = findCalls(firingRangeStart, firingRangeEnd, weaponFireRoutine);
    if (frameTarget == 0 || hudPassTarget == 0 || resetTarget == 0 || firingSites.empty() || firingSites.size() > 2) {
        writeLog(callSitesMissingMessage);
        return;
    }

    // The plan: the mandatory hooks first, then each optional one whose call is found.
    forgetReplacedRoutines();
    replacedFrameRoutine = frameTarget;
    replacedRoutines.hudPass = hudPassTarget;
    replacedRoutines.reset = resetTarget;
    std::vector<CallPatch> plan = {
        {mainLoopCallSite, frameTarget, hooks.frameTick},
        {hudPassCallSite, hudPassTarget, hooks.hudPass},
        {resetCallSite, resetTarget, hooks.reset},
    };
    for (HostAddress site : firingSites) plan.push_back({site, weaponFireRoutine, hooks.firingFilter});
    const OptionalHooks found = planOptionalHooks(plan, hooks);

    // The transaction: all call patches or none.
    if (!installPlan(plan)) {
        writeLog(installFailedMessage);
        return;
    }

    // Table hooks stand apart from the transaction: one that fails only disables its feature.
    if (hookSlot(pedControlTable, pedControlTableSearch, groundMovementRoutine, hooks.groundMovement)) {
        replacedRoutines.groundMovement = groundMovementRoutine;
        writeLog("Input-driven first-person ground movement ready.");
    } else {
        writeLog("Player movement hook unavailable; using native movement.");
    }
    writeLog(found.padUpdate ? "Native mouse look and separate first-person button controls ready."
                             : "Using the player control input callback.");
    writeLog(found.finalCameraPass ? "Opaque first-person composition enabled at the final camera pass."
                                   : "Opaque first-person composition enabled at the HUD pass.");

    const bool jump = isExecutable(jumpLaunchRoutine) && isExecutable(jumpStartRoutine) &&
                      hookSlot(jumpTaskTable, taskTableSearch, jumpRoutine, hooks.jump);
    const bool climbAbort =
        isExecutable(climbAbortRoutine) && hookSlot(climbTaskTable, taskTableSearch, climbRoutine, hooks.climbAbort);
    writeLog(jump ? "First-person zero-delay jump ready." : "First-person instantaneous jump hook unavailable.");
    writeLog(found.climbLaunch && found.climbAirborne && climbAbort
                 ? "First-person launch and airborne climb prevention ready."
                 : "One or more first-person climb hooks could not be installed.");
    writeLog(found.bulletTrace ? "First-person bullet traces disabled." : "First-person bullet trace call site not found.");
    writeLog("Orsa First Person V16 loaded. Equip the M4, AK47 or TEC-9 and press F10.");
}

}  // namespace trevik
