#pragma once
// The simulated waveOut device (declarations arrive with the sound output).
