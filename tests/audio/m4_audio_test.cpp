/*
 * Checks the sound mixer against a simulated output device whose clock moves only when a test
 * advances it. Tests put samples into the bank, start voices with play, let update mix them into
 * free buffers of 256 samples, advance the clock and compare what the device heard sample by
 * sample. Ramps serve as sounds because a lost, repeated or reordered sample then shows as a wrong
 * value. The mixer's own fields are read as well, since a voice is freed once it is mixed, before
 * it has been heard.
 */
#include "audio/m4_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/platform/sim_platform.h"
#include "sim/platform/sim_waveout_control.h"
#include "support/temp_dir.h"
#include "support/wav_writer.h"

namespace trevik {
namespace {

using Samples = std::vector<std::int16_t>;

// A ramp 1, 2, 3, ... so that every position of the output stream tells which sample it holds.
Samples ramp(std::size_t count, std::int16_t first = 1) {
    Samples samples(count);
    // The cast limits a ramp to values that fit 16 bits; the longest one here, 5000 samples, stays
    // well below 32767.
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(first + static_cast<int>(i));
    return samples;
}

Samples concat(std::initializer_list<Samples> parts) {
    Samples all;
    for (const Samples& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Samples slice(const Samples& samples, std::size_t begin, std::size_t count) {
    return Samples(samples.begin() + static_cast<std::ptrdiff_t>(begin),
                   samples.begin() + static_cast<std::ptrdiff_t>(begin + count));
}

// The mixer with a few bank entries filled in directly, opened on the simulated device.
class Mixer : public testing::Test {
protected:
    void SetUp() override {
        // Empties the bank, so a test hears only the sounds it sets itself.
        for (std::size_t i = 0; i < soundCount; ++i) audio.sounds[i] = {};
    }
    // Runs after a failed ASSERT too, and does no harm when the test has already closed the mixer.
    void TearDown() override { audio.close(); }

    // The entry takes its name from soundNames at the same index, which is how
    // play(soundNames[index]) finds it.
    void setSound(std::size_t index, Samples samples) { audio.sounds[index] = {soundNames[index], std::move(samples)}; }

    int queuedBuffers() const {
        int count = 0;
        // This is the mixer's own flag: a buffer the device has finished still counts until the
        // next update notices it.
        for (const OutputBuffer& buffer : audio.buffers) count += buffer.queued ? 1 : 0;
        return count;
    }

    int voicesPlaying() const {
        int count = 0;
        // A voice without a sound is a free one.
        for (const Voice& voice : audio.voices) count += voice.sound != nullptr ? 1 : 0;
        return count;
    }

    M4Audio audio;
};

TEST_F(Mixer, OpenPreparesFourBuffersAtTheDeviceFormat) {
    ASSERT_TRUE(audio.open());
    const WAVEFORMATEX format = sim::waveOutFormat();
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    // 22050 samples a second at 2 bytes each for one channel make 44100 bytes.
    EXPECT_EQ(format.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(format.nBlockAlign, 2);
    EXPECT_EQ(format.wBitsPerSample, 16);
    for (const OutputBuffer& buffer : audio.buffers) {
        EXPECT_EQ(buffer.header.lpData, reinterpret_cast<const char*>(buffer.data.data()));
        // 512 bytes are 256 samples of 16 bits, about 11.6 ms of sound.
        EXPECT_EQ(buffer.header.dwBufferLength, 512u);
        EXPECT_NE(buffer.header.dwFlags & WHDR_PREPARED, 0u);
    }
    // Opening an open mixer succeeds without touching the device, so the counts below stay at one
    // open and four prepares.
    EXPECT_TRUE(audio.open());
    EXPECT_EQ(sim::waveOutCalls().open, 1);
    EXPECT_EQ(sim::waveOutCalls().prepare, 4);
}

TEST_F(Mixer, FailedOpenLeavesTheMixerClosedAndSilent) {
    setSound(0, ramp(1000));
    struct Case {
        const char* what;
        void (*fail)();
        // Headers prepared before the failure have to be given back: when the third prepare fails,
        // two are already done, and when the open itself fails there are none.
        int unprepares;
    } const cases[] = {
        {"waveOutOpen", [] { sim::failWaveOutOpen(MMSYSERR_BADDEVICEID); }, 0},
        {"third waveOutPrepareHeader", [] { sim::failWaveOutPrepare(3); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the call counts back to zero, so each case is judged on its own calls.
        sim::resetPlatform();
        c.fail();
        EXPECT_FALSE(audio.open());
        EXPECT_EQ(audio.device, nullptr);
        EXPECT_FALSE(sim::waveOutIsOpen());
        EXPECT_EQ(sim::waveOutCalls().unprepare, c.unprepares);
        for (const OutputBuffer& buffer : audio.buffers) EXPECT_EQ(buffer.header.dwFlags, 0u);
        // With no device, play must not even occupy a voice, or the sound would come out late
        // after a later open.
        audio.play("CarbineFire_Shot.wav", 1.0f);
        audio.update();
        EXPECT_EQ(voicesPlaying(), 0);
        EXPECT_EQ(sim::waveOutCalls().write, 0);
        // The failure was one-off: the next open works.
        EXPECT_TRUE(audio.open());
        audio.close();
    }
}

// The volume is limited to 1, multiplied by 256 and truncated: 0.2 gives 51.2, kept as 51, and
// 0.998 gives 255.488, kept as 255. Zero, negative and NaN volumes start nothing, while 0.001 is
// above zero and takes a voice although it quantises to 0.
TEST_F(Mixer, PlayQuantisesTheVolume) {
    setSound(0, ramp(10));
    ASSERT_TRUE(audio.open());
    struct Case {
        float volume;
        bool starts;
        std::int32_t quantised;
    } const cases[] = {
        {1.0f, true, 256},  {0.5f, true, 128},  {2.0f, true, 256},   {0.001f, true, 0},
        {0.0f, false, 0},   {-1.0f, false, 0},  {std::numeric_limits<float>::quiet_NaN(), false, 0},
        {0.2f, true, 51},   {0.998f, true, 255},
    };
    for (const Case& c : cases) {
        // Frees voice 0, so that the next play lands there and the checks can look at that voice
        // alone.
        audio.stop();
        audio.play("CarbineFire_Shot.wav", c.volume);
        EXPECT_EQ(audio.voices[0].sound != nullptr, c.starts) << c.volume;
        if (c.starts) {
            EXPECT_EQ(audio.voices[0].volume, c.quantised) << c.volume;
        }
    }
}

TEST_F(Mixer, PlayIgnoresUnknownAndEmptySounds) {
    setSound(0, ramp(10));
    // This entry has a name but no samples; a voice started on it would have nothing to play.
    audio.sounds[1] = {soundNames[1], {}};
    ASSERT_TRUE(audio.open());
    for (const std::string_view name : {"", "CarbineFire_Shot", "CarbineFire_Shot.wavx", "carbinefire_shot.wav",
                                        "CarbineFire_Dry.wav", "AK47Fire_Shot.wav"})
        audio.play(name, 1.0f);
    EXPECT_EQ(voicesPlaying(), 0);
    // Compared by length and bytes, not by pointer.
    const std::string copy = "CarbineFire_Shot.wav";
    audio.play(copy, 1.0f);
    EXPECT_EQ(audio.voices[0].sound, &audio.sounds[0]);
}

TEST_F(Mixer, FortyNinthSoundTakesTheVoiceNearestItsEnd) {
    // Sound i has 100 + i samples; voice 10 and voice 30 are advanced so that both have the least
    // left, and the first of the two is taken.
    for (std::size_t i = 0; i < 48; ++i) setSound(7 + i, ramp(100 + i));
    setSound(0, ramp(5));
    ASSERT_TRUE(audio.open());
    for (std::size_t i = 0; i < 48; ++i) audio.play(soundNames[7 + i], 1.0f);
    ASSERT_EQ(voicesPlaying(), 48);
    audio.voices[10].position = 100;  // 10 left
    audio.voices[30].position = 120;  // 10 left
    audio.play("CarbineFire_Shot.wav", 0.5f);
    EXPECT_EQ(audio.voices[10].sound, &audio.sounds[0]);
    EXPECT_EQ(audio.voices[10].position, 0u);
    EXPECT_EQ(audio.voices[10].volume, 128);
    EXPECT_EQ(audio.voices[30].sound, &audio.sounds[7 + 30]);
    // A freed voice is taken before any busy one.
    audio.voices[40] = Voice{};
    // Voice 10 now has only 5 samples left and would be the one to take over, so landing in voice
    // 40 proves that free voices are looked for first.
    audio.play("CarbineFire_Shot.wav", 1.0f);
    EXPECT_EQ(audio.voices[40].sound, &audio.sounds[0]);
}

TEST_F(Mixer, ShortSoundFillsOneBufferAndPartOfTheNext) {
    const Samples sound = ramp(300);
    setSound(0, sound);
    ASSERT_TRUE(audio.open());
    audio.play("CarbineFire_Shot.wav", 1.0f);
    audio.update();
    // 300 samples fill the first buffer and 44 places of the second; the other 212 are zeros. The
    // remaining two buffers are not written because the voice has ended.
    EXPECT_EQ(sim::waveOutCalls().write, 2);
    EXPECT_EQ(voicesPlaying(), 0);
    EXPECT_EQ(queuedBuffers(), 2);
    // Two buffers last 23.2 ms, so both have been heard in full by now.
    sim::advanceClockMs(30);
    audio.update();
    EXPECT_EQ(sim::waveOutCalls().write, 2);  // nothing plays: the device runs dry
    EXPECT_EQ(sim::waveOutPlayed(), concat({sound, Samples(212, 0)}));
}

TEST_F(Mixer, DoneBuffersAreRefilledInStreamOrder) {
    // Values run from -1500 to 1499, which takes both signs through the mixer unchanged at full
    // volume.
    const Samples sound = ramp(3000, -1500);
    setSound(0, sound);
    ASSERT_TRUE(audio.open());
    audio.play("CarbineFire_Shot.wav", 1.0f);
    audio.update();
    EXPECT_EQ(queuedBuffers(), 4);
    audio.update();  // no time has passed: every buffer is still with the device
    EXPECT_EQ(sim::waveOutCalls().write, 4);
    // 12 ms at 22 050 Hz: the first buffer (11.6 ms) is done.
    sim::advanceClockMs(12);
    // The device marks the buffer as done, but it is refilled only by the update that follows.
    EXPECT_NE(audio.buffers[0].header.dwFlags & WHDR_DONE, 0u);
    audio.update();
    EXPECT_EQ(sim::waveOutCalls().write, 5);
    // Frames far apart: the device runs dry, the sound goes on where it was.
    for (int frame = 0; frame < 20; ++frame) {
        // Four buffers last about 46 ms, so the queue empties between these updates. Each update
        // must go on from the voice's position, not from the time that has passed.
        sim::advanceClockMs(100);
        audio.update();
    }
    EXPECT_EQ(voicesPlaying(), 0);
    sim::advanceClockMs(100);
    const Samples played = sim::waveOutPlayed();
    ASSERT_EQ(played.size(), 12u * 256u);  // 3000 samples fill 12 buffers, the last one padded
    EXPECT_EQ(slice(played, 0, 3000), sound);
    EXPECT_EQ(slice(played, 3000, 72), Samples(72, 0));
}

// Each voice is scaled and truncated by itself, then the sum is clamped to 16 bits. At half volume
// -3 becomes -1.5 and is cut to -1, so two voices give -2; rounding down would give -4, and
// scaling the sum would give -3. Likewise 255 becomes 127 per voice and 254 together. Two voices
// of 20000 add up to 40000 and are held at 32767.
TEST_F(Mixer, IntegerMixingWithClamping) {
    struct Case {
        const char* what;
        std::vector<std::pair<Samples, float>> voices;
        Samples expected;
    } const cases[] = {
        {"two full-scale positive voices clip", {{{32767, 20000}, 1.0f}, {{32767, 20000}, 1.0f}}, {32767, 32767}},
        {"two full-scale negative voices clip", {{{-32768, -20000}, 1.0f}, {{-32768, -20000}, 1.0f}},
         {-32768, -32768}},
        {"volume truncates toward zero per voice", {{{-3, 3, 255}, 0.5f}, {{-3, 3, 255}, 0.5f}}, {-2, 2, 254}},
        {"silent voice adds nothing", {{{1000, 1000}, 0.001f}, {{-7, 9}, 1.0f}}, {-7, 9}},
        {"opposite signs cancel", {{{30000, -30000}, 1.0f}, {{-30000, 30000}, 1.0f}}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::resetPlatform();
        ASSERT_TRUE(audio.open());
        for (std::size_t v = 0; v < c.voices.size(); ++v) {
            setSound(7 + v, c.voices[v].first);
            audio.play(soundNames[7 + v], c.voices[v].second);
        }
        audio.update();
        // One buffer takes 11.6 ms. The voices are so short that they end in the first buffer,
        // hence exactly 256 samples played.
        sim::advanceClockMs(20);
        const Samples played = sim::waveOutPlayed();
        ASSERT_EQ(played.size(), 256u);
        EXPECT_EQ(slice(played, 0, c.expected.size()), c.expected);
        // Without this the next open would find the mixer already open and leave the freshly reset
        // device unopened.
        audio.close();
    }
}

TEST_F(Mixer, FailedWriteIsRefilledOnTheNextUpdate) {
    const Samples sound = ramp(2000);
    setSound(0, sound);
    ASSERT_TRUE(audio.open());
    // The second write of the first update fails, which is the one for buffer 1.
    sim::failWaveOutWrite(2);
    audio.play("CarbineFire_Shot.wav", 1.0f);
    audio.update();
    EXPECT_FALSE(audio.buffers[1].queued);
    EXPECT_EQ(queuedBuffers(), 3);
    audio.update();  // no time passed: only the failed buffer is mixed again
    // Four attempts in the first update, the failed one included, plus one retry.
    EXPECT_EQ(sim::waveOutCalls().write, 5);
    EXPECT_EQ(queuedBuffers(), 4);
    sim::advanceClockMs(50);
    // The device heard buffers 0, 2, 3, then 1 refilled: the samples mixed into the failed write
    // (256..511) are lost, and the stream goes on from 512.
    EXPECT_EQ(sim::waveOutPlayed(), concat({slice(sound, 0, 256), slice(sound, 512, 768)}));
}

TEST_F(Mixer, StopSilencesAtOnceAndKeepsTheDeviceOpen) {
    setSound(0, ramp(5000));
    ASSERT_TRUE(audio.open());
    audio.play("CarbineFire_Shot.wav", 1.0f);
    audio.play("CarbineFire_Shot.wav", 1.0f);
    audio.update();
    // 5 ms at 22050 Hz are 110.25 samples, of which 110 whole ones have been heard.
    sim::advanceClockMs(5);  // 110 samples into the first buffer
    audio.stop();
    EXPECT_EQ(voicesPlaying(), 0);
    // Stopped voices return to their starting values, position 0 and full volume, and not merely
    // to a null sound.
    for (const Voice& voice : audio.voices) {
        EXPECT_EQ(voice.position, 0u);
        EXPECT_EQ(voice.volume, 256);
    }
    EXPECT_EQ(queuedBuffers(), 0);
    EXPECT_EQ(sim::waveOutQueued(), 0);
    EXPECT_TRUE(sim::waveOutIsOpen());
    EXPECT_EQ(sim::waveOutPlayed().size(), 110u);
    sim::advanceClockMs(100);
    audio.update();
    // Still the four writes from before the stop: an update with no voice playing queues no
    // silence.
    EXPECT_EQ(sim::waveOutCalls().write, 4);
    EXPECT_EQ(sim::waveOutPlayed().size(), 110u);
    // Playing again works on the open device.
    audio.play("CarbineFire_Shot.wav", 1.0f);
    audio.update();
    // All four buffers came back from the stop, and 5000 samples are enough to fill them again.
    EXPECT_EQ(sim::waveOutCalls().write, 8);
}

TEST_F(Mixer, CloseAndOpenAgain) {
    setSound(0, ramp(5000));
    audio.close();  // closed: nothing to do
    EXPECT_EQ(sim::waveOutCalls().close, 0);
    ASSERT_TRUE(audio.open());
    audio.play("CarbineFire_Shot.wav", 1.0f);
    audio.update();
    audio.close();
    EXPECT_EQ(audio.device, nullptr);
    EXPECT_FALSE(sim::waveOutIsOpen());
    EXPECT_EQ(sim::waveOutCalls().unprepare, 4);
    EXPECT_EQ(sim::waveOutCalls().close, 1);
    EXPECT_EQ(voicesPlaying(), 0);
    // The headers are wiped after being unprepared, so the next open starts from clean ones.
    for (const OutputBuffer& buffer : audio.buffers) {
        EXPECT_EQ(buffer.header.dwFlags, 0u);
        EXPECT_EQ(buffer.header.lpData, nullptr);
        EXPECT_FALSE(buffer.queued);
    }
    // A second close must not close the device handle again.
    audio.close();
    EXPECT_EQ(sim::waveOutCalls().close, 1);
    // The bank survives; the device opens again.
    ASSERT_TRUE(audio.open());
    audio.play("CarbineFire_Shot.wav", 1.0f);
    EXPECT_EQ(voicesPlaying(), 1);
}

TEST_F(Mixer, LoadFreesVoicesThatPointIntoTheOldBank) {
    setSound(0, ramp(5000));
    ASSERT_TRUE(audio.open());
    audio.play("CarbineFire_Shot.wav", 1.0f);
    // Far beyond the 3 samples of the sound loaded below, so a voice that survived the load would
    // read past their end.
    audio.voices[0].position = 4000;
    EXPECT_THROW(audio.load("no such folder"), std::runtime_error);
    EXPECT_EQ(voicesPlaying(), 1);  // a failed load changes nothing
    // A load that replaces the bank frees the voice first: it would point at moved-from samples.
    const test::TempDir root;
    for (std::size_t i = 0; i < 5; ++i) test::writeWav(soundPath(root.path(), soundNames[i]), {.samples = ramp(3)});
    audio.load(root.path());
    EXPECT_EQ(voicesPlaying(), 0);
    EXPECT_EQ(audio.sounds[0].samples, ramp(3));
    audio.update();
    // No update ran before the load, so a single write here would mean that the freed voice was
    // still mixed.
    EXPECT_EQ(sim::waveOutCalls().write, 0);
}

}  // namespace
}  // namespace trevik
