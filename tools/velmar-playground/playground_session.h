#pragma once
// One playground session, in the process started from the game folder: the window, the game, the
// real Velmar.asi, and the frame loop until the window is closed or the script ends.

#include "playground_options.h"

namespace trevik::playground {

// The exit status: 0 when the session ended as asked, 1 when the game could not start or crashed,
// 2 for a script the playground cannot run.
int runPlayground(const PlaygroundOptions& options);

}  // namespace trevik::playground
