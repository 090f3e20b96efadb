#pragma once
// The stand-in runs each session as a game installation does: a temporary game folder holds a copy
// of the stand-in, of Velmar.asi and the "Velmar" asset folder, and the session runs in a second
// process started from that copy, so that the plug-in finds its assets beside the executable's
// path exactly as in the game. The first process waits for it and removes the folder.

#include <string>

#include "session.h"

namespace trevik::standin {

// The full path of this executable.
std::wstring ownExecutablePath();

// True in the process started from the game folder.
bool insideGameFolder();

// Prepares the folder, runs the session there, removes the folder; the session's exit status.
int runInGameFolder(const simtool::SessionOptions& options);

}  // namespace trevik::standin
