// velmar-standin SCRIPT [--pack DIR] [--ini FILE] [--fps N] [--frames DIR] [IMAGE OPTIONS]
//
// The stand-in game of the win32 build: a process laid out like GTA San Andreas 1.0 US that loads
// the shipped Velmar.asi from its own folder, as the game's ASI loader does, and runs a script of
// velmar-sim's language on it with a real Direct3D 9 device, printing the trace lines the game
// can see. A test program, never shipped.

#include "command_line.h"

int main(int argc, char** argv) { return trevik::simtool::runFromCommandLine("velmar-standin", argc, argv); }
