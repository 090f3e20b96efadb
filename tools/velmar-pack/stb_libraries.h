#pragma once
// The stb single-file libraries the tool uses, declarations only; their implementations are
// compiled once, in stb_libraries.c, without the project's warning flags.
#include <stb/stb_dxt.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>
#undef STB_VORBIS_HEADER_ONLY
