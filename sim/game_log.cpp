/*
 * Keeps one process-wide record of game calls and plug-in writes. startLog attaches observeWrite
 * to the simulated memory, and a write is stored while logging is on and the game depth is zero.
 * GameScope raises that depth for the game's own code; PluginScope sets it to zero while the
 * plug-in runs.
 */
#include "sim/game_log.h"

#include <utility>

#include "sim/game_platform.h"

namespace trevik::game {
namespace {

struct Log {
    std::vector<GameCall> calls;
    std::vector<GameWrite> writes;
    int gameDepth = 0;
    bool keep = true;
};

Log& log() {
    static Log instance;
    return instance;
}

void observeWrite(HostAddress at, const void* bytes, std::uint32_t size) {
    if (log().gameDepth > 0 || !log().keep) return;
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    log().writes.push_back(GameWrite{at, std::vector<std::uint8_t>(first, first + size)});
}

}  // namespace

const std::vector<GameCall>& gameCalls() { return log().calls; }

std::vector<GameCall> callsOf(HostAddress routine) {
    std::vector<GameCall> result;
    for (const GameCall& call : log().calls)
        if (call.routine == routine) result.push_back(call);
    return result;
}

std::size_t callCount(HostAddress routine) { return callsOf(routine).size(); }

const std::vector<GameWrite>& gameWrites() { return log().writes; }

std::vector<GameWrite> writesTo(HostAddress at, std::uint32_t size) {
    std::vector<GameWrite> result;
    for (const GameWrite& write : log().writes) {
        // A 4-byte write at 0x100 ends at 0x104, so it touches a range from 0x103 but not one from
        // 0x104. The sums are 64-bit so that they cannot wrap.
        const std::uint64_t end = static_cast<std::uint64_t>(write.at) + write.bytes.size();
        if (write.at < static_cast<std::uint64_t>(at) + size && end > at) result.push_back(write);
    }
    return result;
}

void clearGameLog() {
    log().calls.clear();
    log().writes.clear();
}

void setGameLogging(bool keep) { log().keep = keep; }

bool gameLogging() { return log().keep; }

namespace {
GameCallObserver& gameCallObserver() {
    static GameCallObserver observer = nullptr;
    return observer;
}
}  // namespace

void observeGameCalls(GameCallObserver observer) { gameCallObserver() = observer; }

void notifyGameCall(HostAddress routine, bool entering) {
    if (gameCallObserver() != nullptr) gameCallObserver()(routine, entering);
}

bool insideGame() { return log().gameDepth > 0; }

GameScope::GameScope() { ++log().gameDepth; }
GameScope::~GameScope() { --log().gameDepth; }

// Scopes nest, so the old depth is saved: 2 becomes 0 here and 2 again in the destructor.
PluginScope::PluginScope() : suspendedDepth_(log().gameDepth) { log().gameDepth = 0; }
PluginScope::~PluginScope() { log().gameDepth = suspendedDepth_; }

std::size_t recordCall(GameCall call) {
    log().calls.push_back(std::move(call));
    return log().calls.size() - 1;
}

// If the log was cleared during the call, the index may lie past the end; the result is then
// dropped.
void setCallResult(std::size_t index, double result) {
    if (index < log().calls.size()) log().calls[index].result = result;
}

// No GameScope may be alive here: the new log starts at depth 0, and that scope's end would take
// it to -1.
void startLog() {
    log() = Log{};
    observeWrites(observeWrite);
}

}  // namespace trevik::game
