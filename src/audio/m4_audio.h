#pragma once
// The plug-in's sound output: the bank of weapon sounds and a small software mixer on the default
// waveOut device. No thread and no callback: the device is opened with CALLBACK_NULL, and update(),
// called once per game frame on the game's main thread, refills whichever of the four short output
// buffers the device has handed back (WHDR_DONE). Everything here runs on that one thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "audio/sound_bank.h"
#include "platform/windows_api.h"

namespace trevik {

inline constexpr std::size_t voiceCount = 48;
inline constexpr std::size_t outputBufferCount = 4;
inline constexpr std::size_t outputBufferSamples = 256;  // about 11.6 ms at 22 050 Hz
inline constexpr std::int32_t fullVolume = 256;

// One playing sound.
struct Voice {
    const Sound* sound = nullptr;  // the bank entry that plays; null = free
    std::uint32_t position = 0;    // index of the next sample of sound->samples; 0 while free
    std::int32_t volume = fullVolume;  // 0..256, 256 = full; 256 while free
};

// One output buffer. The header points into `data` and stays prepared while the device is open,
// so the object must not move while open.
struct OutputBuffer {
    WAVEHDR header{};
    std::array<std::int16_t, outputBufferSamples> data{};  // 512 bytes of mono 16-bit PCM
    bool queued = false;  // handed to the device and not yet seen with WHDR_DONE
};

class M4Audio {
public:
    M4Audio() = default;
    // Voices point into the bank and headers into the buffers: the object has one place.
    M4Audio(const M4Audio&) = delete;
    M4Audio& operator=(const M4Audio&) = delete;

    // Fills the bank from the sounds root (the folder "sounds" of the asset root); see
    // loadSoundBank. On failure the bank is left as it was. Voices are freed first, since they
    // point at samples that are about to be replaced.
    void load(const std::filesystem::path& soundsRoot);

    // Opens the default device at 22 050 Hz mono 16-bit and prepares the four buffers. True when
    // already open. A failure leaves the object closed; play and update then do nothing.
    bool open();
    // Stops everything, unprepares the buffers and closes the device; nothing when closed. The
    // bank stays, and open may be called again.
    void close();
    // Starts the bank sound `name` (compared by length and bytes) at `volume` (1.0 = full; more is
    // full, 0 or less or not a number is nothing). All 48 voices busy: the one closest to its end
    // is taken over. A missing or empty sound does nothing.
    void play(std::string_view name, float volume);
    // Mixes the playing voices into every buffer the device is done with and queues it. Integer
    // arithmetic, no allocation; a buffer whose write fails is mixed again on the next call.
    void update();
    // Silences everything at once: frees all voices and, while open, resets the device.
    void stop();

    SoundBank sounds{};
    std::array<Voice, voiceCount> voices{};
    std::array<OutputBuffer, outputBufferCount> buffers{};
    HWAVEOUT device = nullptr;  // null while closed

private:
    void freeVoices();
    Voice& voiceToTake();
};

// Mixes the next output buffer's worth of every playing voice into `out` and moves each voice on,
// freeing those that reach the end of their sound: per output sample the sum over the voices of
// volume * sample / 256 (integer division, towards zero), clamped to 16 bits; silence where no
// voice plays. What update() does for each buffer it refills; allocates nothing.
void mixVoices(std::array<Voice, voiceCount>& voices, std::array<std::int16_t, outputBufferSamples>& out);

// The plug-in's one instance, empty until the first activation loads the bank and opens the device.
extern M4Audio m4Audio;

// An observer of every M4Audio::play request (the simulation's session trace); null, and then
// costing one test, when nobody listens.
extern void (*soundRequested)(std::string_view name, float volume);

}  // namespace trevik
