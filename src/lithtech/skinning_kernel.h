#pragma once
// The vector skinning kernel, written once over a lane type: 4 lanes of SSE2 (skinning.cpp) or 8
// of AVX2 (skinning_avx2.cpp). Each lane is one vertex and does skinPiece's scalar operations in
// their order, so every path gives the scalar result to the bit. Internal linkage only: each file
// that includes this compiles its own copy for its own instruction set.

#include <cstddef>
#include <cstdint>

#include "lithtech/model.h"
#include "lithtech/skinning.h"

namespace trevik {

// The AVX2 instance (skinning_avx2.cpp); call only where the processor has AVX2.
void skinBlocksAvx2(const SkinningBlock* blocks, std::size_t blockCount, const SkinningSlot* slots,
                    const Transform* pose, SkinnedVertex* out);

namespace {

// The pose entry at a slot's byte offset.
inline const Transform& entry(const Transform* pose, std::uint32_t offset) {
    return *reinterpret_cast<const Transform*>(reinterpret_cast<const char*>(pose) + offset);
}

// V supplies: type F (W floats), set1, load (W floats), add, sub, mul, div, sqrt, greaterMask,
// andMask, gatherBones (the W lanes' pose entries, component-wise) and scatter (lanes to out).
template <typename V>
struct SkinningLanes {
    using F = typename V::F;

    // quatRotate, component-wise.
    static void rotate(F qx, F qy, F qz, F qw, F vx, F vy, F vz, F& rx, F& ry, F& rz) {
        const F two = V::set1(2.0f);
        const F tx = V::mul(two, V::sub(V::mul(qy, vz), V::mul(qz, vy)));
        const F ty = V::mul(two, V::sub(V::mul(qz, vx), V::mul(qx, vz)));
        const F tz = V::mul(two, V::sub(V::mul(qx, vy), V::mul(qy, vx)));
        rx = V::add(V::add(vx, V::mul(qw, tx)), V::sub(V::mul(qy, tz), V::mul(qz, ty)));
        ry = V::add(V::add(vy, V::mul(qw, ty)), V::sub(V::mul(qz, tx), V::mul(qx, tz)));
        rz = V::add(V::add(vz, V::mul(qw, tz)), V::sub(V::mul(qx, ty), V::mul(qy, tx)));
    }

    // The sums of one group of lanes, waiting to be normalised and stored.
    struct Sums {
        F px, py, pz, nx, ny, nz;
        const std::uint32_t* vertex;  // the group's vertex indices
        std::size_t lanes;            // how many of them are the block's own
    };

    // The sums of lanes `first` .. first + V::width - 1 of one block of `count` influences.
    template <std::uint32_t count>
    static void sumLanes(const SkinningBlock& block, const SkinningSlot* slots, const Transform* pose,
                         std::size_t first, Sums& sums) {
        F px = V::set1(0.0f), py = px, pz = px, nx = px, ny = px, nz = px;
        for (std::uint32_t k = 0; k < count; ++k) {
            const SkinningSlot& slot = slots[block.firstSlot + k];
            F qx, qy, qz, qw, tx, ty, tz;
            V::gatherBones(pose, slot.boneOffset + first, qx, qy, qz, qw, tx, ty, tz);
            // The weighted translation first, so that the translation's registers are free again.
            const F w = V::load(slot.weight + first);
            tx = V::mul(tx, w);
            ty = V::mul(ty, w);
            tz = V::mul(tz, w);
            F rx, ry, rz;
            rotate(qx, qy, qz, qw, V::load(slot.offset[0] + first), V::load(slot.offset[1] + first),
                   V::load(slot.offset[2] + first), rx, ry, rz);
            px = V::add(px, V::add(rx, tx));
            py = V::add(py, V::add(ry, ty));
            pz = V::add(pz, V::add(rz, tz));
            rotate(qx, qy, qz, qw, V::load(slot.normal[0] + first), V::load(slot.normal[1] + first),
                   V::load(slot.normal[2] + first), rx, ry, rz);
            nx = V::add(nx, rx);
            ny = V::add(ny, ry);
            nz = V::add(nz, rz);
        }
        const std::size_t lanes = block.laneCount - first;
        sums = {px, py, pz, nx, ny, nz, block.vertex + first, lanes < V::width ? lanes : V::width};
    }

    // Inlined: as a call it would take the sums through memory once more.
    __attribute__((always_inline)) static void finish(const Sums& sums, SkinnedVertex* out) {
        // normalized(): the zero vector unless the length exceeds 1e-5 (a NaN length fails too).
        const F length = V::sqrt(
            V::add(V::add(V::mul(sums.nx, sums.nx), V::mul(sums.ny, sums.ny)), V::mul(sums.nz, sums.nz)));
        const F keep = V::greaterMask(length, V::set1(1e-5f));
        const F r = V::div(V::set1(1.0f), length);
        const F nx = V::andMask(V::mul(sums.nx, r), keep);
        const F ny = V::andMask(V::mul(sums.ny, r), keep);
        const F nz = V::andMask(V::mul(sums.nz, r), keep);
        V::scatter(out, sums.vertex, sums.lanes, sums.px, sums.py, sums.pz, nx, ny, nz);
    }

    // Two groups' sums in turn: each group is finished after the next one's sums, so that its
    // square root and division, long in latency, run beside those instead of stalling them.
    struct Pending {
        Sums sums[2];
        std::size_t next = 0;  // the entry the next group's sums go into; the other one waits
    };

    template <std::uint32_t count>
    static void skinBlock(const SkinningBlock& block, const SkinningSlot* slots, const Transform* pose,
                          SkinnedVertex* out, Pending& pending) {
        for (std::size_t first = 0; first < block.laneCount; first += V::width) {
            sumLanes<count>(block, slots, pose, first, pending.sums[pending.next]);
            pending.next ^= 1;
            const Sums& waiting = pending.sums[pending.next];
            if (waiting.lanes != 0) finish(waiting, out);
        }
    }

    // Raw pointers only: no inline library code compiled for AVX2 may leave its file.
    static void skin(const SkinningBlock* blocks, std::size_t blockCount, const SkinningSlot* slots,
                     const Transform* pose, SkinnedVertex* out) {
        Pending pending;
        pending.sums[0].lanes = pending.sums[1].lanes = 0;
        for (std::size_t b = 0; b < blockCount; ++b) {
            const SkinningBlock& block = blocks[b];
            switch (block.influenceCount) {
                case 1: skinBlock<1>(block, slots, pose, out, pending); break;
                case 2: skinBlock<2>(block, slots, pose, out, pending); break;
                case 3: skinBlock<3>(block, slots, pose, out, pending); break;
                default: skinBlock<4>(block, slots, pose, out, pending); break;
            }
        }
        const Sums& last = pending.sums[pending.next ^ 1];
        if (last.lanes != 0) finish(last, out);
    }
};

}  // namespace
}  // namespace trevik
