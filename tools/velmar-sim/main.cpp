// velmar-sim SCRIPT [--pack DIR] [--ini FILE] [--fps N] [--frames DIR] [IMAGE OPTIONS]
//
// Runs a scripted session of the real plug-in on the simulated game: the DLL is attached (the
// installation), frames run at a fixed rate with the script's commands applied at their times,
// then the DLL is detached as in a dynamic unload. The trace on stdout has one event per line,
// each beginning with the frame's time in milliseconds.

#include "command_line.h"

int main(int argc, char** argv) { return trevik::simtool::runFromCommandLine("velmar-sim", argc, argv); }
