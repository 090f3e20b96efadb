/*
 * Turns the sample pack's models, textures and sounds into source files below one root folder, and
 * adds a line to the manifest text for each as it goes. Models pass through writeGltf, which
 * rotates the file layout, and sounds through studioWav, which resamples them; writeBytes puts the
 * results on disk. The manifest stays in memory until the end, so pack.ini is written after the
 * files it names. A write or a resampling that fails throws and ends the run at that point.
 */
#include "sample_sources.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <samplerate.h>

#include "audio/sound_bank.h"
#include "gltf_export.h"
#include "render/image_files.h"
#include "support/sample_pack.h"
#include "support/wav_writer.h"
#include "weapons/weapon_catalogue.h"

namespace trevik::samplepack {
namespace {

namespace fs = std::filesystem;
using pack::GltfLayout;

// Keeps the low byte of each character, so the text has to be plain ASCII to come through
// unchanged.
std::string narrow(std::wstring_view text) {
    std::string out;
    for (const wchar_t c : text) out.push_back(static_cast<char>(c));
    return out;
}

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that did not open and a write that failed both leave the stream in a failed state, so
    // one test catches either. Without the flush, an error on bytes still buffered would surface
    // in the destructor, where it is lost.
    if (!out.flush()) throw std::runtime_error("could not write " + path.string());
}

// A model as .gltf, .glb or .gltf with its buffer beside it, in turn; the file name in the pack's sources.
std::string writeGltf(const fs::path& root, const std::string& stem, std::size_t turn,
                      pack::GltfFile (*make)(const test::AbcModel&, GltfLayout, const std::string&, const std::string&),
                      const test::AbcModel& model, const std::string& muzzle) {
    // Turn 0 gives an embedded .gltf, turn 1 a .glb, turn 2 a .gltf with a .bin beside it, and
    // turn 3 starts again.
    const GltfLayout layout = turn % 3 == 0 ? GltfLayout::embedded : turn % 3 == 1 ? GltfLayout::binary : GltfLayout::external;
    const std::string name = "models/" + stem + (layout == GltfLayout::binary ? ".glb" : ".gltf");
    // The buffer's name is passed without "models/" because both files lie in that folder.
    const pack::GltfFile file = make(model, layout, stem + ".bin", muzzle);
    writeBytes(root / name, file.bytes);
    if (layout == GltfLayout::external) writeBytes(root / "models" / (stem + ".bin"), file.buffer);
    return name;
}

// Gives viewmodelGltf the signature writeGltf expects of its function pointer; rigidFile does the
// same for rigidGltf and drops the muzzle name.
pack::GltfFile viewmodelFile(const test::AbcModel& model, GltfLayout layout, const std::string& external,
                             const std::string& muzzle) {
    return pack::viewmodelGltf(model, muzzle, layout, external);
}
pack::GltfFile rigidFile(const test::AbcModel& model, GltfLayout layout, const std::string& external, const std::string&) {
    return pack::rigidGltf(model, layout, external);
}

// 48 kHz, both channels the same sound, 16-bit: the rate and layout audio editors export.
std::vector<std::uint8_t> studioWav(const test::SampleSound& sound) {
    std::vector<float> in(sound.samples.size());
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(sound.samples[i]) / 32768.0f;
    // Room for the resampled length plus 64 spare frames for rounding: 22050 samples at 22050 Hz
    // get 48000 + 64. The rate must not be zero.
    std::vector<float> out(in.size() * 48000 / sound.rate + 64);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = 48000.0 / sound.rate;
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0) throw std::runtime_error("resampling failed");
    test::WavDescription description;
    description.sampleRate = 48000;
    description.channels = 2;
    for (long i = 0; i < data.output_frames_gen; ++i) {
        // Resampling can overshoot full scale, and 1.0 scales to 32768, one more than 16 bits
        // hold, so the value is limited before the cast.
        const float v = std::clamp(out[static_cast<std::size_t>(i)] * 32768.0f, -32768.0f, 32767.0f);
        const auto sample = static_cast<std::int16_t>(std::lround(v));
        description.samples.push_back(sample);
        description.samples.push_back(sample);
    }
    return test::wavImage(description);
}

}  // namespace

void writeSampleSources(const fs::path& root) {
    // The sample pack's own writer box-filters its mip levels on the stored values, so its
    // textures ask for that filter rather than the tool's linear-light default.
    std::string manifest =
        "; The sample pack's sources: `velmar-pack build pack.ini OUTDIR` makes the sample pack from them.\n";
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        const std::string key(weaponKeys[w]);
        // The weapon index doubles as the turn, so neighbouring weapons get different layouts.
        const std::string model =
            writeGltf(root, key, w, viewmodelFile, test::sampleViewmodel(w), w == 5 ? "barrel_tip2" : "barrel_tip");
        manifest += "\n[" + key + "]\nmodel = " + model + "\n";
    }
    manifest += "\n[files]\n";
    std::size_t turn = 0;
    for (const test::SampleEffectModel& effect : test::sampleEffectModels()) {
        const std::string path = narrow(effect.path);
        // The stem alone names the source file, so stems must differ from one another and from the
        // weapon keys, or one model would overwrite another.
        const std::string stem = fs::path(path).stem().string();
        manifest += path + " = " + writeGltf(root, stem, turn++, rigidFile, effect.model, "") + "\n";
    }
    // Sections for weapon and hands textures are held back here: a section header among the
    // [files] lines would put the plain files after it into that section.
    std::string weaponTextures;
    for (const test::SampleTexture& texture : test::sampleTextures()) {
        const std::string path = narrow(texture.path);
        const std::string name = "textures/" + fs::path(path).stem().string() + ".png";
        writeBytes(root / name, pack::pngOfBgra(texture.canvas.width, texture.canvas.height, texture.canvas.bgra));
        const std::string format = texture.format == 3 ? "bgra" : texture.format == 4 ? "bc1" : "bc3";
        const std::string value = name + " --format " + format + (texture.mipmapped ? " --mip-filter gamma" : " --no-mips");
        bool weaponTexture = false;
        // The loop runs on after a match, so a texture shared by several weapons gets a section
        // for each of them.
        for (WeaponIndex w = 0; w < weaponCount; ++w)
            if (texture.path == weaponTextureFiles[w]) {
                weaponTextures += "\n[" + std::string(weaponKeys[w]) + "]\ntexture = " + value + "\n";
                weaponTexture = true;
            }
        if (texture.path == handsTextureFile)
            weaponTextures += "\n[hands]\ntexture = " + value + "\n";
        else if (!weaponTexture)
            manifest += path + " = " + value + "\n";
    }
    manifest += weaponTextures;
    manifest += "\n[sounds]\n";
    for (std::size_t i = 0; i < soundCount; ++i) {
        const test::SampleSound sound = test::sampleSound(i);
        const std::string name(soundNames[i]);
        writeBytes(root / "sounds" / name, studioWav(sound));
        // The WAV is at 48 kHz, so the line carries the sound's own rate for the build to return
        // to.
        manifest += name + " = sounds/" + name + " --rate " + std::to_string(sound.rate) + "\n";
    }
    const std::vector<std::uint8_t> text(manifest.begin(), manifest.end());
    writeBytes(root / "pack.ini", text);
}

}  // namespace trevik::samplepack
