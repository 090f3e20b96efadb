#include "lithtech/vector_path.h"

namespace trevik {
namespace {

VectorPath detectedPath() {
    __builtin_cpu_init();
    // GCC's check covers the OS side too: AVX2 counts only when XGETBV shows the YMM state saved.
    return __builtin_cpu_supports("avx2") ? VectorPath::avx2 : VectorPath::sse2;
}

VectorPath& chosenPath() {
    static VectorPath path = bestVectorPath();
    return path;
}

}  // namespace

VectorPath bestVectorPath() {
    static const VectorPath best = detectedPath();
    return best;
}

VectorPath vectorPath() { return chosenPath(); }

bool setVectorPath(VectorPath path) {
    if (path == VectorPath::avx2 && bestVectorPath() != VectorPath::avx2) return false;
    chosenPath() = path;
    return true;
}

}  // namespace trevik
