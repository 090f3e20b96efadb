#pragma once
// The game's ranges in the stand-in's own image (see game_sections.s): their final protections, the
// header's size of the image, and a map of the regions as VirtualQuery reports them.

#include <cstdint>
#include <cstdio>

#include "platform/host_process.h"

namespace trevik::standin {

inline constexpr HostAddress imageBase = 0x400000;
inline constexpr HostAddress gameCodeStart = 0x401000;
inline constexpr HostAddress gameCodeEnd = 0x857000;
inline constexpr HostAddress gameConstEnd = 0x8A0000;
inline constexpr HostAddress gameDataEnd = 0xBB8000;

// After the game's code, tables and jumps are written: the code becomes execute-read and the
// read-only data read-only, as the game's loader leaves them. False when VirtualProtect refuses.
bool protectGameImage();

// Writes `size` into the SizeOfImage field of the process's own PE header (an executable of
// another version of the game says another size there).
bool setHeaderImageSize(std::uint32_t size);

// Prints each region from the image base to the image's end to `out`: base, size, allocation
// base, type, state and protection, one a line.
void printImageRegions(std::FILE* out);

}  // namespace trevik::standin
