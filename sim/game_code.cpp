/*
 * Holds one process-wide observer for calls into plug-in code and passes notifications on to it;
 * while none is set, they do nothing.
 */
#include "sim/game_code.h"

namespace trevik::game {
namespace {

PluginCallObserver& pluginCallObserver() {
    static PluginCallObserver observer = nullptr;
    return observer;
}

}  // namespace

void observePluginCalls(PluginCallObserver observer) { pluginCallObserver() = observer; }

void notifyPluginCall(HostAddress code, bool entering) {
    if (pluginCallObserver() != nullptr) pluginCallObserver()(code, entering);
}

}  // namespace trevik::game
