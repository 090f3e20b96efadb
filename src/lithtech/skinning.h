#pragma once
// Turning a model-space pose into what is drawn and attached: skinned vertices of one piece. The
// hand fitting and the socket transforms are members of LithTechModel (model.h), defined with this.

#include <vector>

#include "lithtech/math.h"
#include "lithtech/model.h"

namespace trevik {

// One skinned vertex, model space; out[i] belongs to piece.vertices[i], so the piece's corners
// index the output directly.
struct SkinnedVertex {
    Vec3 position;
    Vec3 normal;  // unit length, or (0, 0, 0) where the influences' normals cancel out
};

// Deforms `piece` by `pose` into `out`, resized to the piece's vertex count (no allocation once it
// has that size). `pose` must be a pose of the piece's model: every influence bone indexes it.
// Uses the piece's skinning layout when it was made for these vertices (several vertices at a
// time), and the vertex records one by one otherwise; the results are the same to the bit.
void skinPiece(const ModelPiece& piece, const std::vector<Transform>& pose, std::vector<SkinnedVertex>& out);

// Makes `piece.skinning` from its vertices (the loader does this for every piece it reads); call it
// again after changing them. A piece holding a vertex with no or more than 4 influences gets an
// empty layout and is skinned from its records.
void prepareSkinning(ModelPiece& piece);

// prepareSkinning vertex by vertex, for the loader to feed each vertex as it reads it. The open
// blocks' influences are kept here (a few KiB, in the cache), so the layout is made without reading
// the piece's records back. Nothing is allocated beyond the reserve for `vertexCapacity` vertices
// unless more are added.
class SkinningLayoutBuilder {
public:
    explicit SkinningLayoutBuilder(std::size_t vertexCapacity);
    // `vertex` is the piece's vertex `index`, just read; indices come in order from 0.
    void add(const ModelVertex& vertex, std::uint32_t index);
    // The same in two steps, for a reader that writes a vertex's influences (`count` of them, 1
    // to 4) where the builder keeps them, as it makes them: where they go, then that they are there.
    VertexInfluence* stage(std::uint32_t count) { return staged_[count][filled_[count]]; }
    void addStaged(std::uint32_t count, std::uint32_t index);
    // The layout of the `vertexCount` vertices added (empty when one had no or more than 4
    // influences).
    SkinningLayout finish(std::size_t vertexCount);

private:
    void appendBlock(std::uint32_t count, std::uint32_t laneCount);

    SkinningLayout layout_;
    // Per influence count, the block being filled: its vertices' indices and their influences.
    std::uint32_t open_[5][8] = {};
    VertexInfluence staged_[5][8][4];
    std::uint32_t filled_[5] = {};
    bool refused_ = false;
};

}  // namespace trevik
