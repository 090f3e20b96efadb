#pragma once
// The commands of velmar-check. Each takes the arguments after its own flag (for the pack check,
// the asset root), prints its report to stdout and returns the exit status: 0 for success, 1 for
// a loader error or an unusable pack, 2 for a usage error.

#include <string>
#include <vector>

namespace trevik::check {

using Arguments = std::vector<std::string>;

// Settings.
int runIni(const Arguments& arguments);                // --ini FILE
int runDefaultIni(const Arguments& arguments);         // --default-ini
int runSettingsTable(const Arguments& arguments);      // --settings-table
// LithTech assets.
int runModel(const Arguments& arguments);              // --model FILE
int runPose(const Arguments& arguments);               // --pose FILE ANIMATION TIME [--selector DEGREES] [--fit-hands]
int runRigid(const Arguments& arguments);              // --rigid FILE
int runFlash(const Arguments& arguments);              // --flash FILE [--keep-uv]
int runDtx(const Arguments& arguments);                // --dtx FILE
// Sounds.
int runWav(const Arguments& arguments);                // --wav FILE
int runSounds(const Arguments& arguments);             // --sounds DIR
// Weapons and the whole pack.
int runClips(const Arguments& arguments);              // --clips
int runPack(const Arguments& arguments);               // DIR
// The HUD layout.
int runHud(const Arguments& arguments);                // --hud WIDTH HEIGHT SCALE SHOWSTATS [FIELD=VALUE ...]

// Prints "usage: velmar-check ..." for one command to stderr and returns 2.
int usage(const char* synopsis);

// Prints "error: MESSAGE" to stdout and returns 1.
int loaderError(const std::string& message);

// A float as printf "%g" prints it, NaN spelled the same on every platform.
std::string formatFloat(double value);

}  // namespace trevik::check
