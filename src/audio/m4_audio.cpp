#include "audio/m4_audio.h"

#include <algorithm>
#include <cmath>

#include "audio/voice_mixing.h"

namespace trevik {
namespace {

constexpr DWORD outputRate = 22050;

// The device format: what every bank sound already is.
constexpr WAVEFORMATEX outputFormat() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = outputRate;
    format.nAvgBytesPerSec = outputRate * 2;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    return format;
}

bool playing(const Voice& voice) { return voice.sound != nullptr; }

std::uint32_t samplesLeft(const Voice& voice) {
    return static_cast<std::uint32_t>(voice.sound->samples.size()) - voice.position;
}

}  // namespace

M4Audio m4Audio;
void (*soundRequested)(std::string_view name, float volume) = nullptr;

void M4Audio::load(const std::filesystem::path& soundsRoot) {
    SoundBank loaded = loadSoundBank(soundsRoot);
    freeVoices();
    sounds = std::move(loaded);
}

bool M4Audio::open() {
    if (device != nullptr) return true;
    const WAVEFORMATEX format = outputFormat();
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        device = nullptr;
        return false;
    }
    for (OutputBuffer& buffer : buffers) {
        buffer.header = WAVEHDR{};
        buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.data.data());
        buffer.header.dwBufferLength = static_cast<DWORD>(sizeof buffer.data);
        buffer.queued = false;
        if (waveOutPrepareHeader(device, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            close();
            return false;
        }
    }
    return true;
}

void M4Audio::close() {
    if (device == nullptr) return;
    stop();
    for (OutputBuffer& buffer : buffers) {
        if ((buffer.header.dwFlags & WHDR_PREPARED) != 0)
            waveOutUnprepareHeader(device, &buffer.header, sizeof(WAVEHDR));
        buffer.header = WAVEHDR{};
    }
    waveOutClose(device);
    device = nullptr;
}

void M4Audio::play(std::string_view name, float volume) {
    if (soundRequested != nullptr) soundRequested(name, volume);
    // Written so that a volume that is not a number counts as silent.
    if (device == nullptr || !(volume > 0.0f)) return;
    const auto entry =
        std::find_if(sounds.begin(), sounds.end(), [&](const Sound& sound) { return sound.name == name; });
    if (entry == sounds.end() || entry->samples.empty()) return;
    const auto quantised = static_cast<std::int32_t>(std::min(volume, 1.0f) * 256.0f + 0.5f);
    voiceToTake() = Voice{&*entry, 0, quantised};
}

Voice& M4Audio::voiceToTake() {
    for (Voice& voice : voices)
        if (!playing(voice)) return voice;
    // All busy: the voice nearest its end is missed least.
    Voice* taken = &voices[0];
    for (Voice& voice : voices)
        if (samplesLeft(voice) < samplesLeft(*taken)) taken = &voice;
    return *taken;
}

void M4Audio::update() {
    if (device == nullptr) return;
    for (OutputBuffer& buffer : buffers) {
        // Still with the device.
        if (buffer.queued && (buffer.header.dwFlags & WHDR_DONE) == 0) continue;
        buffer.queued = false;
        // Nothing to play: the buffer stays idle and the device runs dry.
        if (std::none_of(voices.begin(), voices.end(), playing)) continue;
        mixVoices(voices, buffer.data);
        buffer.queued = waveOutWrite(device, &buffer.header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
    }
}

void mixVoices(std::array<Voice, voiceCount>& voices, std::array<std::int16_t, outputBufferSamples>& out) {
    static_assert(outputBufferSamples == mixBlockSamples && voiceCount == mixMaxVoices);
    // Voices that end inside this buffer go into the sums one by one; the others, nearly always
    // all of them, are added sample block by sample block with the sums held in registers. Integer
    // addition in any order gives the same sums, and nothing can overflow 32 bits with 48 voices.
    std::array<std::int32_t, outputBufferSamples> sums{};
    FullVoices full;
    for (Voice& voice : voices) {
        if (!playing(voice)) continue;
        const std::int16_t* samples = voice.sound->samples.data() + voice.position;
        const std::size_t count = std::min<std::size_t>(outputBufferSamples, samplesLeft(voice));
        const std::int32_t volume = voice.volume;
        if (count == outputBufferSamples) {
            full.add(samples, volume);
        } else {
            for (std::size_t i = 0; i < count; ++i) sums[i] += volume * samples[i] / 256;
        }
        voice.position += static_cast<std::uint32_t>(count);
        // A voice that reached the end of its sound is free for the next play(); its samples stay
        // in the bank.
        if (voice.position == voice.sound->samples.size()) voice = Voice{};
    }
    full.pair();
    mixFullVoices(sums.data(), full, out.data());
}

void M4Audio::stop() {
    freeVoices();
    if (device == nullptr) return;
    waveOutReset(device);
    for (OutputBuffer& buffer : buffers) buffer.queued = false;
}

void M4Audio::freeVoices() { voices.fill(Voice{}); }

}  // namespace trevik
