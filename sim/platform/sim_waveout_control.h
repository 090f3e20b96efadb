#pragma once
// Control and inspection of the simulated waveOut device, for tests.
//
// The simulated machine has one output device, opened by at most one handle at a time (a second
// waveOutOpen gets MMSYSERR_ALLOCATED). It takes only CALLBACK_NULL (anything else is
// MMSYSERR_INVALFLAG) and a consistent PCM format (else WAVERR_BADFORMAT). Written buffers play
// back to back in simulated time at the format's rate: a buffer written while the device is idle
// starts at the current clock, one written behind others starts where the last one ends. When the
// clock (nowMs) reaches a buffer's end, the device appends the buffer's samples to the played
// stream, clears WHDR_INQUEUE and sets WHDR_DONE, exactly as the real driver would from its own
// thread. waveOutReset plays the samples of the current buffer up to the clock, drops the rest and
// marks every queued buffer done. The reset of the simulated platform closes the device and clears
// the record, the failures and the counters.

#include <cstdint>
#include <vector>

#include "platform/windows_api.h"

namespace trevik::sim {

// The next `count` calls of waveOutOpen fail with `error`; count < 0: every call until the reset
// (a machine without a sound device).
void failWaveOutOpen(MMRESULT error = MMSYSERR_BADDEVICEID, int count = 1);
// Call number `n` (1 = the next call) of waveOutPrepareHeader / waveOutWrite from now on fails with
// `error` and changes nothing. One pending failure per function; a new one replaces it.
void failWaveOutPrepare(int n, MMRESULT error = MMSYSERR_NOMEM);
void failWaveOutWrite(int n, MMRESULT error = MMSYSERR_NOMEM);

// Whether a handle is open, and the format it was opened with.
bool waveOutIsOpen();
WAVEFORMATEX waveOutFormat();

// Every sample played since the reset, in order, as 16-bit values (the device's bytes read as
// little-endian 16-bit words, whatever the format).
std::vector<std::int16_t> waveOutPlayed();
// Whether played samples are kept (default true); a benchmark that plays for minutes turns it off.
void setWaveOutRecording(bool keep);
// Buffers written and not yet done.
int waveOutQueued();

// How often each function was called since the reset, failed calls included.
struct WaveOutCalls {
    int open = 0;
    int close = 0;
    int prepare = 0;
    int unprepare = 0;
    int write = 0;
    int reset = 0;
};
WaveOutCalls waveOutCalls();

// Called by the simulated clock whenever it changes: completes the buffers whose end has passed.
void waveOutClockChanged();

}  // namespace trevik::sim
