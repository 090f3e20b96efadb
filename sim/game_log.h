#pragma once
// What the plug-in asked of the simulated game, for tests to assert on: every call of a game
// routine with its arguments and result, and every write the plug-in made into game memory.
// Writes the game makes itself (inside its routines and its frame, or through the setup functions
// a test calls) are not the plug-in's and are not recorded, so every recorded write is the
// plug-in's doing.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host_process.h"

namespace trevik::game {

// One call of a game routine. Arguments are listed in order as numbers: integers, addresses and
// floats as they are, a pointer to a vector (the plug-in's own locals) as its three coordinates,
// a pointer to a float pair as its two values, a name argument in `text`; out-parameters are not
// listed.
struct GameCall {
    HostAddress routine = 0;
    std::string name;
    std::vector<double> arguments;
    std::string text;
    double result = 0.0;
};

// One write of the plug-in into game memory.
struct GameWrite {
    HostAddress at = 0;
    std::vector<std::uint8_t> bytes;
};

const std::vector<GameCall>& gameCalls();
// The calls of one routine, in order.
std::vector<GameCall> callsOf(HostAddress routine);
std::size_t callCount(HostAddress routine);
const std::vector<GameWrite>& gameWrites();
// The plug-in's writes that touched [at, at + size).
std::vector<GameWrite> writesTo(HostAddress at, std::uint32_t size);
void clearGameLog();
// Whether the log keeps the plug-in's calls and writes (on for every new game); a long run that
// asserts nothing on them, such as a benchmark, turns it off so that the log does not grow. The
// game behaves the same either way.
void setGameLogging(bool keep);
bool gameLogging();

// While one is alive, the game itself is running: its writes are not recorded.
class GameScope {
public:
    GameScope();
    ~GameScope();
    GameScope(const GameScope&) = delete;
    GameScope& operator=(const GameScope&) = delete;
};

// While one is alive, plug-in code that the game called runs: the game's scopes around the call
// are suspended, so what the plug-in asks and writes is recorded as the plug-in's.
class PluginScope {
public:
    PluginScope();
    ~PluginScope();
    PluginScope(const PluginScope&) = delete;
    PluginScope& operator=(const PluginScope&) = delete;

private:
    int suspendedDepth_;
};

// Whether the game itself is running (a GameScope is alive).
bool insideGame();

// Told before (`entering` true) and after each call the plug-in makes of a game routine.
using GameCallObserver = void (*)(HostAddress routine, bool entering);
void observeGameCalls(GameCallObserver observer);
void notifyGameCall(HostAddress routine, bool entering);

// Log plumbing for the routine wrappers.
// Returns the call's index for setCallResult.
std::size_t recordCall(GameCall call);
void setCallResult(std::size_t index, double result);
void startLog();  // attaches the write recording to the simulated memory

}  // namespace trevik::game
