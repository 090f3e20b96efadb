// velmar-check --wav and --sounds: how the plug-in reads one WAV file (its 22 050 Hz samples) and a
// whole sounds folder (the bank of 127 entries, in bank order).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "audio/m4_audio.h"
#include "audio/wav.h"
#include "commands.h"

namespace trevik::check {

int runWav(const Arguments& arguments) {
    if (arguments.size() != 1) return usage("--wav FILE");
    std::vector<std::int16_t> samples;
    try {
        samples = loadWav(std::filesystem::path(arguments[0]));
    } catch (const std::runtime_error& error) {
        return loaderError(error.what());
    }
    std::int64_t sum = 0;
    for (const std::int16_t sample : samples) sum += sample;
    // loadWav never returns an empty result, so the first and last sample exist.
    std::printf("wav %s %s %d %d\n", std::to_string(samples.size()).c_str(), std::to_string(sum).c_str(),
                int{samples.front()}, int{samples.back()});
    return 0;
}

int runSounds(const Arguments& arguments) {
    if (arguments.size() != 1) return usage("--sounds DIR");
    try {
        m4Audio.load(std::filesystem::path(arguments[0]));
    } catch (const std::runtime_error& error) {
        return loaderError(error.what());
    }
    for (std::size_t i = 0; i < soundCount; ++i) {
        const Sound& sound = m4Audio.sounds[i];
        const std::string name = sound.name.empty() ? std::string("-") : std::string(sound.name);
        std::printf("%s %s %s\n", std::to_string(i).c_str(), name.c_str(),
                    std::to_string(sound.samples.size()).c_str());
    }
    return 0;
}

}  // namespace trevik::check
