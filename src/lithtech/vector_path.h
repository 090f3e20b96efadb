#pragma once
// Which vector instructions the per-frame kernels (pose, blend, skinning, sound mixing) use. SSE2
// is what every processor the game runs on has; AVX2 is taken where the processor and the system
// support it. Every path gives the same bits: the kernels work on several bones, vertices or samples
// at once, each with the scalar code's operations in the scalar code's order.

namespace trevik {

enum class VectorPath { sse2, avx2 };

// The best path this processor and system support (CPUID, and the system saving the AVX state).
VectorPath bestVectorPath();
// The path in use; bestVectorPath() until setVectorPath changes it.
VectorPath vectorPath();
// Chooses a path (the tests run every path there is); false, changing nothing, when unsupported.
bool setVectorPath(VectorPath path);

}  // namespace trevik
