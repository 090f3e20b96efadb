#pragma once
// The game's side of a scripted session, shared by velmar-sim and the stand-in game: the scene,
// the script's commands on the game's records, and the trace lines the game itself can see (its
// weapon-fire routine run by its own firing code, the plug-in's bullet calls, the log, the slot
// records). Each tool adds what only its platform has (keys, focus, devices, snapshots).

#include <array>
#include <vector>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "script.h"
#include "sim/game_foreign_calls.h"
#include "trace_lines.h"

namespace trevik::simtool {

// The player's character at the origin looking along +y, a wall ahead, a crate and a car beside it.
void buildScene();

// Applies a command that acts on the game's records; false for those the tool applies itself
// (key, focus, device, d3d-fail, snapshot).
bool applyGameCommand(const Step& step);

// A slot record as the trace compares it from frame to frame.
struct SlotRecord {
    std::int32_t type = 0;
    std::int32_t state = 0;
    std::int32_t clip = 0;
    std::int32_t total = 0;
    bool operator==(const SlotRecord&) const = default;
};

// What the game-visible trace has seen so far.
struct GameTrace {
    std::uint32_t nowMs = 0;
    LogTail log;
    std::array<SlotRecord, 13> slots{};
    std::vector<game::ForeignCallCounts> foreignCalls;  // the sites another module took, with their totals
};

GameTrace& gameTrace();

void trace(const std::string& text);  // a line at the frame's time

// Prints "T game-fire" whenever the game's own firing code fires the player's current slot.
void traceGameFire();
// New lines of the plug-in's log.
void traceLog();
// The end of a frame: a line per bullet-routine call the plug-in made (the game log is cleared),
// the new log lines, and each slot record that changed.
void traceGameFrameEnd();

// The sites another module took over (--foreign-call), to be followed from now on: at a frame's end,
// "T foreign-call SITE made=M other=O routine=R" whenever the other module's function or the game's
// routine ran other than M times, the calls the game made there; the totals after the unload.
void followForeignCalls(const std::vector<HostAddress>& sites);
void traceForeignCalls();
void printForeignCallTotals(std::uint32_t ms);

// Runs the script's frames up to its end: frame k starts at floor(k × 1000 / fps) ms (the clocks of
// the plug-in and of the game follow); every step due by then is applied in file order before the
// game's frame, and `frameEnd` runs once the frame is over.
void runScriptFrames(const Script& script, std::uint32_t fps, const std::function<void(const Step&)>& apply,
                     const std::function<void()>& frameEnd);

}  // namespace trevik::simtool
