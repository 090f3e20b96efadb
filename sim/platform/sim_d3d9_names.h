#pragma once
// The platform's names of Direct3D 9 enumeration values, for the software device's call log and
// state comparison ("D3DRS_ZFUNC"); a value without a name reads as its number.

#include <string>

#include "platform/d3d9_api.h"

namespace trevik::sim {

std::string renderStateName(DWORD state);
std::string stageStateName(DWORD state);
// The platform's name of a render or texture-stage state, or null for a value without one.
const char* renderStateKnownName(DWORD state);
const char* stageStateKnownName(DWORD state);
std::string samplerStateName(DWORD state);
std::string transformName(DWORD state);
std::string formatName(DWORD format);
std::string poolName(DWORD pool);
std::string resultName(HRESULT result);
// "0x0000000F"
std::string hexValue(DWORD value);

}  // namespace trevik::sim
