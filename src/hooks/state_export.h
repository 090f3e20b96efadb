#pragma once
// What the plug-in is doing, as text, for the modders' tools that load it (the playground's overlay):
// the one function Velmar.asi exports by name. It is called on the game's main thread between
// frames, reads only the plug-in's own state and never throws. Each line is one fact:
//   active WEAPON | inactive
//   clip NAME POSITION DURATION | idle        (milliseconds)
//   event TIME KIND SOUND|- done|due          (every event of the clip, in its order)

#include <cstdint>

#include "platform/windows_api.h"

#ifdef _WIN32
#define VELMAR_EXPORT __declspec(dllexport)
#define VELMAR_CDECL __cdecl
#else
#define VELMAR_EXPORT
#define VELMAR_CDECL
#endif

inline constexpr const char* describeStateExport = "VelmarDescribeState";

// Writes the lines, NUL-terminated and cut to fit, into `text` of `size` bytes; the length written
// (without the NUL).
using DescribeStateFunction = std::uint32_t(VELMAR_CDECL*)(char* text, std::uint32_t size);
extern "C" VELMAR_EXPORT std::uint32_t VELMAR_CDECL VelmarDescribeState(char* text, std::uint32_t size);
