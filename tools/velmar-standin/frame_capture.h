#pragma once
// Snapshots of the frames the game presents. After Present the back buffer of the game's swap chain
// (it discards, as the game resets it) holds nothing defined, so the device's Present is wrapped,
// in this process only, by replacing its entry in the device's method table: a frame asked for is
// read back just before it is shown.

#include "platform/d3d9_api.h"

namespace trevik::standin {

// Called with the presenting device just before each of its Presents.
using BeforePresent = void (*)(IDirect3DDevice9* device);

// Wraps Present of `device`'s class (once; every device of the class shares the table). False when
// the table cannot be written.
bool wrapPresent(IDirect3DDevice9* device, BeforePresent beforePresent);

}  // namespace trevik::standin
