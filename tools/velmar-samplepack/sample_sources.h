#pragma once
// The sample pack's sources in the formats modders work in: every viewmodel and effect model as
// glTF 2.0 (embedded, .glb and external-buffer files in turn), every texture as PNG, every sound
// as a 48 kHz stereo WAV, and the manifest "pack.ini" from which `velmar-pack build` makes the
// pack again.

#include <filesystem>

namespace trevik::samplepack {

void writeSampleSources(const std::filesystem::path& root);

}  // namespace trevik::samplepack
