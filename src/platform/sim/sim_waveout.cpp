// The simulated waveOut device (filled in with the sound output).

namespace trevik::sim {
void resetWaveOut() {}
}  // namespace trevik::sim
