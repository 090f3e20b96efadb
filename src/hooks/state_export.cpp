/*
 * Turns the plug-in's live weapon state into a short text report and copies it into a caller's
 * buffer. The exported function checks the buffer, has a helper build the whole report as a
 * string, then cuts it to fit. Nothing is cached, so each call reads the shared state afresh, and
 * it takes no lock.
 */
#include "hooks/state_export.h"

#include <cstring>
#include <string>

#include "driver/frame_driver.h"
#include "session/session_state.h"
#include "weapons/action_clips.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik {
namespace {

// Indexed by the numeric value of an event's kind, so the order must follow that enumeration; a
// value past the end prints as "?".
constexpr const char* eventKindNames[] = {"ClipOut",   "ClipIn", "MagazineSwap", "BarrelIn",   "SelectFire",
                                          "Cycle",     "Switch", "LatchOpen",    "EjectCasing"};

std::string clipName(const ActionClip* clip) {
    // Matches by address, not content: an equal copy of a listed clip would still give "?".
    for (const NamedClip& named : actionClips)
        if (named.clip == clip) return std::string(named.name);
    return "?";
}

std::string describe() {
    std::string text;
    if (firstPersonActive && activeWeaponIndex < weaponCount)
        text += "active " + std::string(weaponKeys[static_cast<std::size_t>(activeWeaponIndex)]) + "\n";
    else
        text += "inactive\n";
    const ActionClip* clip = weaponState.clip;
    // A clip left set while first person is off is still reported as idle.
    if (!firstPersonActive || clip == nullptr) return text + "idle\n";
    text += "clip " + clipName(clip) + " " + std::to_string(weaponState.clipPositionMs) + " " +
            std::to_string(clip->durationMs) + "\n";
    const auto events = clip->usedEvents();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto kind = static_cast<std::size_t>(events[i].kind);
        // An empty sound becomes "-" so the line keeps its field count. With nextEvent at 2,
        // events 0 and 1 read done and the rest due.
        text += "event " + std::to_string(events[i].timeMs) + " " +
                (kind < std::size(eventKindNames) ? eventKindNames[kind] : "?") + " " +
                (events[i].sound.empty() ? std::string("-") : std::string(events[i].sound)) +
                (i < weaponState.nextEvent ? " done\n" : " due\n");
    }
    return text;
}

}  // namespace

#ifdef _WIN32
// Kept by the linker in a section of its own (the DLL's other code never refers to it); the
// loader's base relocations keep the function's address right wherever the DLL is loaded.
__attribute__((section(".vlmstat"), used)) extern const StateRecord stateRecord = {stateRecordMagic, stateRecordVersion,
                                                                                    &VelmarDescribeState};
#endif

}  // namespace trevik

extern "C" std::uint32_t VELMAR_CDECL VelmarDescribeState(char* text, std::uint32_t size) {
    if (text == nullptr || size == 0) return 0;
    // Building the strings can throw when memory runs out, and no exception may reach the caller
    // through this C interface.
    try {
        const std::string described = trevik::describe();
        // One byte is kept for the NUL: with size 8, the 14 characters of "inactive" and "idle"
        // with their newlines are cut to 7, and 7 is returned.
        const std::size_t length = described.size() < size - 1 ? described.size() : size - 1;
        std::memcpy(text, described.data(), length);
        text[length] = '\0';
        return static_cast<std::uint32_t>(length);
    } catch (...) {
        text[0] = '\0';
        return 0;
    }
}
