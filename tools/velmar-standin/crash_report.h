#pragma once
// A fault in the stand-in's process (an access violation in the plug-in, the game or the system),
// reported as "TOOL: the game crashed: exception CODE at ADDRESS (MODULE+0xOFFSET)" with exit
// status 1.
// Shared by the stand-in and the playground.

namespace trevik::standin {

// From now on every unhandled exception of the process is reported so; `beforeReport`, when given,
// runs first (the stand-in traces the plug-in's last log lines with it).
void reportCrashes(void (*beforeReport)() = nullptr);

}  // namespace trevik::standin
