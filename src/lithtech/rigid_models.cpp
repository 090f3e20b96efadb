/*
 * Turns single-joint model files into flat triangle lists, three vertices per triangle with no
 * index buffer. Both kinds of file go through one shared reader, which checks the header, reads
 * the one node and returns the kept pieces; each corner then looks up its vertex and is written
 * out in file order. Projectiles keep a normal per vertex, while muzzle flashes are split into two
 * lists and may have their texture coordinates remapped. Bad input throws before any list is
 * returned.
 */
#include "lithtech/rigid_models.h"

#include <algorithm>
#include <stdexcept>

#include "lithtech/asset_reading.h"
#include "lithtech/model.h"
#include "lithtech/sections.h"

namespace trevik {
namespace {

// What differs between the two file kinds. With `singlePiece` the count must be exactly 1 and
// bytes after that piece are tolerated; without it, 1 to 64 pieces are accepted and trailing bytes
// throw.
struct SingleJointFormat {
    std::int32_t version;
    const char* wrongVersion;
    const char* wrongBoneCount;
    std::uint32_t skipAfterTexture;
    bool singlePiece;
};

constexpr SingleJointFormat projectileFormat{108, "Expected a LithTech ABC version 108 projectile",
                                             "Expected a single-joint projectile", 20, true};
constexpr SingleJointFormat muzzleFlashFormat{106, "Expected a LithTech ABC version 106 muzzle flash",
                                              "Expected a single-joint muzzle flash model", 16, false};

// The kept pieces of a single-joint model; "scope0" and "silencer" are dropped like the rest.
std::vector<ModelPiece> readSingleJoint(const std::vector<std::uint8_t>& file, const SingleJointFormat& format) {
    const std::vector<LithTechSection> sections = readSections(file);
    SectionCursor header(requireSection(file, sections, "Header"));
    if (header.i32() != format.version) throw std::runtime_error(format.wrongVersion);
    header.skip(8);
    if (header.u32() != 1) throw std::runtime_error(format.wrongBoneCount);
    // Passing 1 also forces the node's child count to 0, since readNodes rejects more children
    // than nodes remaining.
    const std::vector<SkeletonNode> nodes = readNodes(requireSection(file, sections, "Nodes"), 1);
    return readPieces(requireSection(file, sections, "Pieces"), nodes, format.skipAfterTexture, false,
                      format.singlePiece, false);
}

// Which of the flash texture's three images a triangle uses, and the mapping onto it.
enum class FlashImage { left, middle, right };

// Stretches one image's range of u to 0..1: left 0.237 / 0.474, middle (1.36 - 1) / 0.72 and right
// (1.87 - 1.74) / 0.26 all give 0.5. The clamp catches corners just outside their range, such as u
// = 1.73 on the right, which would come out negative.
MuzzleVertex remapped(const ModelVertex& vertex, const TriangleCorner& corner, FlashImage image) {
    float u = corner.u;
    float v = corner.v;
    switch (image) {
        case FlashImage::left:
            // The left image is also stretched vertically in the file's layout.
            u = u / 0.474f;
            v = (v + 0.432f) / 1.864f;
            break;
        case FlashImage::right:
            u = (u - 1.74f) / 0.26f;
            break;
        case FlashImage::middle:
            u = (u - 1.0f) / 0.72f;
            break;
    }
    return {vertex.position, std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)};
}

}  // namespace

std::vector<RigidVertex> readRigidModel(const std::filesystem::path& path) {
    return readRigidModelFromMemory(readAsset(path, smallAssetLimit));
}

std::vector<RigidVertex> readRigidModelFromMemory(const std::vector<std::uint8_t>& file) {
    const std::vector<ModelPiece> pieces = readSingleJoint(file, projectileFormat);
    std::vector<RigidVertex> vertices;
    for (const ModelPiece& piece : pieces) {
        for (const TriangleCorner& corner : piece.corners) {
            // The index needs no check here, because readPiece rejects corners beyond the vertex
            // count. Every influence names the only bone, so the first one gives the direction; a
            // weight near zero yields a (0, 0, 0) normal.
            const ModelVertex& vertex = piece.vertices[corner.vertex];
            // The stored normal is weighted; normalising takes the weight out again.
            vertices.push_back({vertex.position, normalized(vertex.influences[0].normal), corner.u, corner.v});
        }
    }
    return vertices;
}

MuzzleMesh readMuzzleMesh(const std::filesystem::path& path, bool keepUv) {
    return readMuzzleMeshFromMemory(readAsset(path, smallAssetLimit), keepUv);
}

MuzzleMesh readMuzzleMeshFromMemory(const std::vector<std::uint8_t>& file, bool keepUv) {
    const std::vector<ModelPiece> pieces = readSingleJoint(file, muzzleFlashFormat);
    MuzzleMesh mesh;
    for (const ModelPiece& piece : pieces) {
        for (std::size_t t = 0; t + 3 <= piece.corners.size(); t += 3) {
            const TriangleCorner* corners = piece.corners.data() + t;
            const bool allHigh = corners[0].u >= 1.73f && corners[1].u >= 1.73f && corners[2].u >= 1.73f;
            const bool allLow = corners[0].u < 0.65f && corners[1].u < 0.65f && corners[2].u < 0.65f;
            // The image is chosen per triangle from the stored u, so its corners share one
            // mapping. Mixed triangles count as middle: with u of 0.6, 0.7 and 0.6, all three
            // clamp to 0.
            const FlashImage image = allLow ? FlashImage::left : allHigh ? FlashImage::right : FlashImage::middle;
            // The split applies even with `keepUv`; left and middle triangles share `main`.
            std::vector<MuzzleVertex>& list = allHigh ? mesh.side : mesh.main;
            for (int c = 0; c < 3; ++c) {
                const ModelVertex& vertex = piece.vertices[corners[c].vertex];
                list.push_back(keepUv ? MuzzleVertex{vertex.position, corners[c].u, corners[c].v}
                                      : remapped(vertex, corners[c], image));
            }
        }
    }
    return mesh;
}

}  // namespace trevik
