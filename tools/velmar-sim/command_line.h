#pragma once
// The command line shared by velmar-sim and the stand-in game: SCRIPT [--pack DIR] [--ini FILE]
// [--fps N] [--frames DIR] [IMAGE OPTIONS]. Both run the script through their own runSession.

#include "session.h"

namespace trevik::simtool {

// Parses the arguments and the script and runs the session; the exit status (2 for a malformed
// command line or script, with "TOOL: MESSAGE" on stderr).
int runFromCommandLine(const char* tool, int argc, char** argv);

}  // namespace trevik::simtool
