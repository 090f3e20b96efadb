// The waveOut rules the mixer relies on, checked on the simulated device and, under wine, on the
// real one, so that the simulation keeps to what Windows does.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/windows_api.h"

namespace {

bool runWithoutSoundDevice() {
    const char* value = std::getenv("VELMAR_NO_SOUND_DEVICE");
    return value != nullptr && std::string(value) == "1";
}

WAVEFORMATEX monoFormat() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 22050;
    format.nAvgBytesPerSec = 44100;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    return format;
}

class WaveOut : public testing::Test {
protected:
    void SetUp() override {
        if (runWithoutSoundDevice()) GTEST_SKIP() << "no sound device in this run";
        const WAVEFORMATEX format = monoFormat();
        ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        header.lpData = reinterpret_cast<LPSTR>(data.data());
        header.dwBufferLength = static_cast<DWORD>(sizeof data);
    }
    void TearDown() override {
        if (device == nullptr) return;
        waveOutReset(device);
        waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR));
        waveOutClose(device);
    }

    // Polls the done flag as the mixer does, for at most about 0.3 s.
    bool waitUntilDone() {
        for (int i = 0; i < 30 && (header.dwFlags & WHDR_DONE) == 0; ++i) Sleep(10);
        return (header.dwFlags & WHDR_DONE) != 0;
    }

    HWAVEOUT device = nullptr;
    std::array<std::int16_t, 256> data{};
    WAVEHDR header{};
};

TEST_F(WaveOut, HeaderFlagsThroughOneBuffer) {
    EXPECT_EQ(waveOutWrite(device, &header, sizeof(WAVEHDR)), WAVERR_UNPREPARED);
    ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(header.dwFlags, WHDR_PREPARED);
    ASSERT_EQ(waveOutWrite(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_NE(header.dwFlags & WHDR_PREPARED, 0u);
    EXPECT_TRUE(waitUntilDone());
    EXPECT_EQ(header.dwFlags & WHDR_INQUEUE, 0u);
    // A done buffer can be written again; the write clears the done flag.
    ASSERT_EQ(waveOutWrite(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_TRUE(waitUntilDone());
    EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(header.dwFlags & WHDR_PREPARED, 0u);
}

TEST_F(WaveOut, ResetHandsEveryBufferBack) {
    // Eight buffers' worth of sound in one header, so that it is still playing when reset.
    std::array<std::int16_t, 2048> longData{};
    header.lpData = reinterpret_cast<LPSTR>(longData.data());
    header.dwBufferLength = static_cast<DWORD>(sizeof longData);
    ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(header.dwFlags & WHDR_DONE, 0u);
    EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    EXPECT_NE(header.dwFlags & WHDR_DONE, 0u);
    EXPECT_EQ(header.dwFlags & WHDR_INQUEUE, 0u);
    EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    device = nullptr;
}

}  // namespace
