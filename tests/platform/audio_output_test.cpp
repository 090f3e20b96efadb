// The mixer's whole cycle on a waveOut device: the simulated one in the linux runner, the real
// winmm one in the win32 runner under wine. Wine is run twice: once with a null sound device,
// which plays buffers in real time, and once with no device at all, marked by the environment
// variable VELMAR_NO_SOUND_DEVICE=1.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audio/m4_audio.h"
#include "platform/windows_api.h"

#ifndef _WIN32
#include "sim/platform/sim_waveout_control.h"
#endif

namespace trevik {
namespace {

bool runWithoutSoundDevice() {
    const char* value = std::getenv("VELMAR_NO_SOUND_DEVICE");
    return value != nullptr && std::string(value) == "1";
}

int queuedBuffers(const M4Audio& audio) {
    int count = 0;
    for (const OutputBuffer& buffer : audio.buffers) count += buffer.queued ? 1 : 0;
    return count;
}

bool anyVoice(const M4Audio& audio) {
    for (const Voice& voice : audio.voices)
        if (voice.sound != nullptr) return true;
    return false;
}

class AudioOutput : public testing::Test {
protected:
    void SetUp() override {
        // 2000 samples (about 90 ms): twice what the four buffers hold, so they must be refilled.
        std::vector<std::int16_t> samples(2000);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i % 64) * 16);
        audio.sounds[0] = {soundNames[0], samples};
    }
    void TearDown() override { audio.close(); }

    M4Audio audio;
};

TEST_F(AudioOutput, OpenPlayUpdateStopClose) {
    if (runWithoutSoundDevice()) GTEST_SKIP() << "no sound device in this run";
    ASSERT_TRUE(audio.open());
    ASSERT_NE(audio.device, nullptr);
    for (const OutputBuffer& buffer : audio.buffers) EXPECT_NE(buffer.header.dwFlags & WHDR_PREPARED, 0u);

    // Four buffers go to the device at once.
    audio.play(soundNames[0], 1.0f);
    audio.update();
    EXPECT_EQ(queuedBuffers(audio), 4);
    EXPECT_EQ(audio.voices[0].position, 4u * 256u);

    // The device hands buffers back through WHDR_DONE; polling refills them until the sound ends.
    // Bounded: at most 0.4 s here and 0.2 s below on a real device.
    for (int frame = 0; frame < 40 && anyVoice(audio); ++frame) {
        Sleep(10);
        audio.update();
    }
    EXPECT_FALSE(anyVoice(audio)) << "the device never handed the buffers back";

    // Once the last buffers are done, updates leave them idle.
    for (int frame = 0; frame < 20 && queuedBuffers(audio) > 0; ++frame) {
        Sleep(10);
        audio.update();
    }
    EXPECT_EQ(queuedBuffers(audio), 0);

    // Stop while playing: silent at once, device still open.
    audio.play(soundNames[0], 0.5f);
    audio.update();
    EXPECT_EQ(queuedBuffers(audio), 4);
    audio.stop();
    EXPECT_EQ(queuedBuffers(audio), 0);
    EXPECT_FALSE(anyVoice(audio));
    for (const OutputBuffer& buffer : audio.buffers) EXPECT_NE(buffer.header.dwFlags & WHDR_DONE, 0u);
    EXPECT_NE(audio.device, nullptr);
    audio.update();
    EXPECT_EQ(queuedBuffers(audio), 0);

    // Close, then open again: the bank is still there.
    audio.close();
    EXPECT_EQ(audio.device, nullptr);
    for (const OutputBuffer& buffer : audio.buffers) EXPECT_EQ(buffer.header.dwFlags, 0u);
    ASSERT_TRUE(audio.open());
    audio.play(soundNames[0], 1.0f);
    audio.update();
    EXPECT_EQ(queuedBuffers(audio), 4);
    audio.close();
    EXPECT_EQ(audio.device, nullptr);
}

TEST_F(AudioOutput, FailedOpenLeavesTheMixerClosedAndSilent) {
#ifdef _WIN32
    if (!runWithoutSoundDevice()) GTEST_SKIP() << "a sound device exists in this run";
#else
    sim::failWaveOutOpen(MMSYSERR_BADDEVICEID, -1);
#endif
    EXPECT_FALSE(audio.open());
    EXPECT_EQ(audio.device, nullptr);
    EXPECT_FALSE(audio.open());
    audio.play(soundNames[0], 1.0f);
    audio.update();
    EXPECT_FALSE(anyVoice(audio));
    EXPECT_EQ(queuedBuffers(audio), 0);
    for (const OutputBuffer& buffer : audio.buffers) EXPECT_EQ(buffer.header.dwFlags, 0u);
    audio.stop();
    audio.close();
    EXPECT_EQ(audio.device, nullptr);
}

}  // namespace
}  // namespace trevik
