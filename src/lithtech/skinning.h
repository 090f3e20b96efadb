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
void skinPiece(const ModelPiece& piece, const std::vector<Transform>& pose, std::vector<SkinnedVertex>& out);

}  // namespace trevik
