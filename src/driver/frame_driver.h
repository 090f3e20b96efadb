#pragma once
// The plug-in's heartbeat. The game's main loop calls frameTick() once per frame, on its main
// thread, in place of the call it made to the game's own frame routine: it reads the settings once,
// watches the toggle, reload and fire-mode keys, decides whether a first-person activation starts,
// continues, holsters or ends, steps the clip machine and the sound mixer, then runs the game's
// routine and the per-frame weapon update. Everything here runs on that thread; there are no locks.

#include "session/session_state.h"

namespace trevik {

// ---------------------------------------------------------------------------------------------
// Operations.

// Installed in place of the game's main-loop call; no exception leaves it.
void frameTick();

// Ends any first-person presentation and gives the game back its input, camera and weapon record;
// harmless when nothing is active.
void leaveFirstPerson();

// Writes back the camera values the first-person camera changed for this frame and forgets them;
// harmless when nothing was recorded.
void restoreHostCamera();

// The emergency stop: switches the mode off, ends first person, clears the plug-in's grenades in
// flight, stops the plug-in for the rest of the game run and logs `text`. The game continues in its
// own view. Nothing of the standard exception family leaves it.
void stopAfterError(const char* text);

// Back to the state at load, for tests that run many sessions in one process.
void resetFrameDriver();

}  // namespace trevik
