#pragma once
// The Windows functions the plug-in calls, by their own names. On Win32 these are the real
// headers; on Linux the simulated subset declares the same names, constants and semantics.

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>
#else
#include "platform/linux/sim_windows.h"
#include "platform/linux/sim_waveout.h"
#endif
