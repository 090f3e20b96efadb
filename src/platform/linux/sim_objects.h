#pragma once
// Native objects of the simulation that the simulated game hands to the plug-in as 32-bit
// pointers, as the real game does with its Direct3D device. Each object gets one stable address in
// a range that holds no game memory, so reading through it as a game record faults.

#include "platform/host_process.h"

namespace trevik::sim {

// The address standing for `object` (assigned on first use); 0 for null.
HostAddress addressOfObject(void* object);
// The object an address stands for, or null when it names none.
void* objectAt(HostAddress at);

void resetObjects();

}  // namespace trevik::sim
