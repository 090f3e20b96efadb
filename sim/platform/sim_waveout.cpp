// The simulated waveOut device: one output device that plays written buffers back to back in
// simulated time and records every sample it played.

#include <algorithm>

#include "platform/clock.h"
#include "sim/platform/sim_platform.h"
#include "sim/platform/sim_waveout_control.h"

namespace trevik::sim {
namespace {

// Any non-null value; there is only one device.
HWAVEOUT const deviceHandle = reinterpret_cast<HWAVEOUT>(static_cast<std::uintptr_t>(0x5A0001));

// The callback kinds live in these bits of waveOutOpen's flags.
constexpr DWORD callbackTypeMask = 0x00070000;

// A written buffer and where it plays on the device's time line, in sample frames since clock 0.
struct QueuedBuffer {
    // The caller's own header, not a copy: it and its data must stay alive until the buffer is
    // done, because the samples are read only then.
    WAVEHDR* header;
    std::uint64_t start;
    std::uint64_t end;
};

// A failure planned for the n-th call of a function (0 = none pending).
struct PlannedFailure {
    int countdown = 0;
    MMRESULT error = MMSYSERR_NOERROR;

    // With countdown 3, two calls pass and the third takes it to 0 and strikes. At 0 the first
    // test fails, so nothing strikes again until a new failure is planned.
    bool strikes() { return countdown > 0 && --countdown == 0; }
};

struct DeviceState {
    bool open = false;
    WAVEFORMATEX format{};
    std::vector<QueuedBuffer> queue;  // in play order; a vector, so that steady playing allocates nothing
    std::vector<std::uint8_t> played;
    bool recording = true;
    int openFailures = 0;
    MMRESULT openError = MMSYSERR_NOERROR;
    PlannedFailure prepareFailure;
    PlannedFailure writeFailure;
    WaveOutCalls calls;
};

DeviceState& device() {
    static DeviceState instance;
    return instance;
}

// Multiplies before dividing to keep the precision: 1500 ms at 22050 Hz is frame 33075. Working
// from the absolute clock keeps the rounding of single steps from adding up.
std::uint64_t framesAt(std::uint64_t ms) { return ms * device().format.nSamplesPerSec / 1000; }

std::uint64_t framesOf(const WAVEHDR& header) {
    // The format is all zero until the first open, hence the guard against dividing by zero. A
    // trailing part of a frame is not counted.
    return device().format.nBlockAlign == 0 ? 0 : header.dwBufferLength / device().format.nBlockAlign;
}

void record(const WAVEHDR& header, std::uint64_t frames) {
    if (!device().recording) return;
    // Never reads past the buffer, even if more frames are asked for than it holds.
    const std::uint64_t bytes = std::min<std::uint64_t>(frames * device().format.nBlockAlign, header.dwBufferLength);
    const auto* data = reinterpret_cast<const std::uint8_t*>(header.lpData);
    device().played.insert(device().played.end(), data, data + bytes);
}

void markDone(WAVEHDR& header) { header.dwFlags = (header.dwFlags & ~WHDR_INQUEUE) | WHDR_DONE; }

// What the driver's thread does on real Windows: hand back every buffer that has finished playing.
void completeFinishedBuffers() {
    // Buffers play in order, so the loop can stop at the first one that ends after the clock. A
    // buffer that ends exactly at the clock counts as finished.
    const std::uint64_t now = framesAt(trevik::nowMs());
    while (!device().queue.empty() && device().queue.front().end <= now) {
        const QueuedBuffer finished = device().queue.front();
        device().queue.erase(device().queue.begin());
        record(*finished.header, framesOf(*finished.header));
        markDone(*finished.header);
    }
}

// The handle value is the same for every open, so the open flag is what makes a handle invalid
// after waveOutClose.
bool isOurs(HWAVEOUT handle) { return device().open && handle == deviceHandle; }

bool consistentPcm(const WAVEFORMATEX& format) {
    if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (format.nChannels < 1 || format.nChannels > 2) return false;
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
    if (format.nSamplesPerSec < 1000 || format.nSamplesPerSec > 192000) return false;
    // For 16-bit stereo at 44100 Hz the block must be 2 * 16 / 8 = 4 bytes and the average rate
    // 176400 bytes per second.
    if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) return false;
    return format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign;
}

// The checks shared by the prepare, unprepare and write calls. They run before a planned failure
// is consulted, so a call rejected here does not use up its countdown.
MMRESULT checkHeaderCall(HWAVEOUT handle, const WAVEHDR* header, UINT headerSize) {
    if (!isOurs(handle)) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || headerSize < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

}  // namespace

void resetWaveOut() { device() = DeviceState{}; }

void failWaveOutOpen(MMRESULT error, int count) {
    device().openFailures = count;
    device().openError = error;
}

void failWaveOutPrepare(int n, MMRESULT error) { device().prepareFailure = {n, error}; }
void failWaveOutWrite(int n, MMRESULT error) { device().writeFailure = {n, error}; }

bool waveOutIsOpen() { return device().open; }
WAVEFORMATEX waveOutFormat() { return device().format; }

std::vector<std::int16_t> waveOutPlayed() {
    const std::vector<std::uint8_t>& bytes = device().played;
    // Two bytes make one sample, low byte first: 0x34, 0x12 becomes 0x1234. An odd last byte is
    // left out.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

void setWaveOutRecording(bool keep) { device().recording = keep; }

int waveOutQueued() { return static_cast<int>(device().queue.size()); }
WaveOutCalls waveOutCalls() { return device().calls; }

// Reads the clock through nowMs, so the new time must be stored before this is called.
void waveOutClockChanged() {
    if (device().open) completeFinishedBuffers();
}

}  // namespace trevik::sim

using namespace trevik::sim;

MMRESULT waveOutOpen(LPHWAVEOUT handle, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR,
                     DWORD flags) {
    DeviceState& state = device();
    ++state.calls.open;
    if (handle == nullptr || format == nullptr) return MMSYSERR_INVALPARAM;
    if (state.openFailures != 0) {
        // A negative count is never decremented, so the failure lasts until the reset or a new
        // failWaveOutOpen.
        if (state.openFailures > 0) --state.openFailures;
        return state.openError;
    }
    if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
    // Only polling is simulated: a callback would have to run on the driver's thread.
    if ((flags & callbackTypeMask) != CALLBACK_NULL || callback != 0) return MMSYSERR_INVALFLAG;
    if (!consistentPcm(*format)) return WAVERR_BADFORMAT;
    if (state.open) return MMSYSERR_ALLOCATED;
    state.open = true;
    state.format = *format;
    *handle = deviceHandle;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT handle) {
    DeviceState& state = device();
    ++state.calls.close;
    if (!isOurs(handle)) return MMSYSERR_INVALHANDLE;
    // Buffers that have played out by now are handed back first, so only one that is still
    // sounding or waiting keeps the device open.
    completeFinishedBuffers();
    if (!state.queue.empty()) return WAVERR_STILLPLAYING;
    // The format stays as it was, so waveOutFormat still tells the last one after closing.
    state.open = false;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT headerSize) {
    DeviceState& state = device();
    ++state.calls.prepare;
    if (const MMRESULT error = checkHeaderCall(handle, header, headerSize); error != MMSYSERR_NOERROR) return error;
    if (state.prepareFailure.strikes()) return state.prepareFailure.error;
    if (header->lpData == nullptr) return MMSYSERR_INVALPARAM;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT headerSize) {
    DeviceState& state = device();
    ++state.calls.unprepare;
    if (const MMRESULT error = checkHeaderCall(handle, header, headerSize); error != MMSYSERR_NOERROR) return error;
    completeFinishedBuffers();
    // The caller must wait for the buffer to finish or call waveOutReset first; until then the
    // header stays prepared.
    if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT handle, LPWAVEHDR header, UINT headerSize) {
    DeviceState& state = device();
    ++state.calls.write;
    if (const MMRESULT error = checkHeaderCall(handle, header, headerSize); error != MMSYSERR_NOERROR) return error;
    if (state.writeFailure.strikes()) return state.writeFailure.error;
    if ((header->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
    // Keeps one header from standing in the queue twice, where its flags could not describe both
    // places.
    if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
    completeFinishedBuffers();
    const std::uint64_t now = framesAt(trevik::nowMs());
    // At 44100 Hz a buffer of 4410 frames written at clock 0 plays over frames 0 to 4410. A second
    // one written at 50 ms (frame 2205) starts at 4410, not 2205, and ends at 8820.
    const std::uint64_t start = state.queue.empty() ? now : std::max(state.queue.back().end, now);
    // WHDR_DONE is cleared because a header may be written again after it has played, and a poller
    // would otherwise take the new round for finished.
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    state.queue.push_back({header, start, start + framesOf(*header)});
    // An empty buffer is done at once.
    completeFinishedBuffers();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT handle) {
    DeviceState& state = device();
    ++state.calls.reset;
    if (!isOurs(handle)) return MMSYSERR_INVALHANDLE;
    completeFinishedBuffers();
    // The buffer at the head has been heard up to the clock; everything after it is dropped.
    if (!state.queue.empty()) {
        const QueuedBuffer& current = state.queue.front();
        const std::uint64_t now = framesAt(trevik::nowMs());
        // If the buffer started at frame 0 and the clock is at 30 ms, 1323 frames are kept at
        // 44100 Hz. The test also keeps the unsigned difference from wrapping when the clock was
        // set back before the start.
        if (now > current.start) record(*current.header, now - current.start);
    }
    // Flags are set while the queue still holds the pointers; after the clear the device no longer
    // refers to any header.
    for (const QueuedBuffer& dropped : state.queue) markDone(*dropped.header);
    state.queue.clear();
    return MMSYSERR_NOERROR;
}

// Returns without real waiting. The clock change completes the buffers whose end has passed, so a
// loop that polls WHDR_DONE and sleeps makes progress.
void Sleep(DWORD milliseconds) { advanceClockMs(milliseconds); }
