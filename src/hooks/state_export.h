#pragma once
// What the plug-in is doing, as text, for the modders' tools that load it (the playground's overlay).
// Velmar.asi exports nothing (an ASI loader calls no export, and every name in the table is one more
// thing the game's other plug-ins could bind to); a tool finds the function through a small record
// in a section of the DLL's own, `.vlmstat`, which it reads from the loaded module's section headers.
// The function is called on the game's main thread between frames, reads only the plug-in's own
// state and never throws. Each line is one fact:
//   active WEAPON | inactive
//   clip NAME POSITION DURATION | idle        (milliseconds)
//   event TIME KIND SOUND|- done|due          (every event of the clip, in its order)

#include <cstdint>

#ifdef _WIN32
#define VELMAR_CDECL __cdecl
#else
#define VELMAR_CDECL
#endif

// Writes the lines, NUL-terminated and cut to fit, into `text` of `size` bytes; the length written
// (without the NUL).
using DescribeStateFunction = std::uint32_t(VELMAR_CDECL*)(char* text, std::uint32_t size);
extern "C" std::uint32_t VELMAR_CDECL VelmarDescribeState(char* text, std::uint32_t size);

namespace trevik {

// A PE section name holds 8 bytes; one of exactly 8 needs no string table, which the stripped
// release DLL does not have.
inline constexpr char stateRecordSection[8] = {'.', 'v', 'l', 'm', 's', 't', 'a', 't'};
inline constexpr std::uint32_t stateRecordMagic = 0x54534C56;  // "VLST" in the file's bytes
// The record's layout and the text's lines; a tool that reads another version says so.
inline constexpr std::uint32_t stateRecordVersion = 1;

// The section's contents, 12 bytes in the 32-bit DLL.
struct StateRecord {
    std::uint32_t magic;
    std::uint32_t version;
    DescribeStateFunction describe;
};

}  // namespace trevik
