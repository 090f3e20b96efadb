/*
 * Turns a parsed glTF asset into the plug-in's model, either a skinned viewmodel or a single
 * effect mesh. For a viewmodel the skin's joints are first put in depth-first order; vertices, key
 * frames and sockets are then expressed relative to those bones, so the skeleton has to be built
 * before the rest. Poses are worked out as world transforms in glTF space, made relative to the
 * parent joint, and only then mirrored and scaled into model space. Input that cannot be stored
 * raises std::runtime_error, while lesser problems go into the caller's list of warnings.
 */
#include "model_conversion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>

#include "weapon_needs.h"
#include "weapons/weapon_catalogue.h"

namespace trevik::pack {
namespace {

using test::AbcModel;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// ---------------------------------------------------------------------------------------------
// Rigid transforms in double precision, glTF space.

struct Rigid {
    Vec3d t{0, 0, 0};
    Quatd q{0, 0, 0, 1};
};

// Stores x, y, z, w with w last, as glTF does. The product a * b turns by b first and then by a,
// the order compose relies on.
Quatd qmul(const Quatd& a, const Quatd& b) {
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}
Quatd qconj(const Quatd& q) { return {-q[0], -q[1], -q[2], q[3]}; }
Quatd qnorm(Quatd q) {
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Written as !(n > ...) so that a NaN length fails as well; the second test catches an
    // infinite one.
    if (!(n > 1e-12) || !std::isfinite(n)) throw std::runtime_error("Broken glTF: a rotation has zero length");
    for (double& v : q) v /= n;
    return q;
}
Vec3d qrot(const Quatd& q, const Vec3d& v) {
    const Quatd p = qmul(qmul(q, {v[0], v[1], v[2], 0}), qconj(q));
    return {p[0], p[1], p[2]};
}
// Applies b first, then a, like a matrix product a * b. Normalising each product keeps rounding
// errors from growing.
Rigid compose(const Rigid& a, const Rigid& b) {
    const Vec3d r = qrot(a.q, b.t);
    return {{a.t[0] + r[0], a.t[1] + r[1], a.t[2] + r[2]}, qnorm(qmul(a.q, b.q))};
}
// Undoes the turn on the translation as well: p = R v + t gives v = R' p - R' t, so the new
// translation is -R' t. This needs a unit quaternion, for which the conjugate is the inverse.
Rigid inverse(const Rigid& a) {
    const Quatd c = qconj(a.q);
    const Vec3d r = qrot(c, a.t);
    return {{-r[0], -r[1], -r[2]}, c};
}
// Keeps translation and rotation and drops the scale. The translation of a world matrix already
// holds the scale of the nodes above, so an armature scaled by 0.01 still puts its joints at the
// right distances.
Rigid rigidOf(const Matrix4& m) {
    const Trs trs = decomposeMatrix(m);
    return {trs.translation, qnorm(trs.rotation)};
}

// Into model space: x mirrored, metres to model units. A rotation conjugated by the mirror keeps
// x and turns y and z.
Vec3 toModelPoint(const Vec3d& p, double units) {
    return {static_cast<float>(-p[0] * units), static_cast<float>(p[1] * units), static_cast<float>(p[2] * units)};
}
Vec3 toModelDirection(const Vec3d& d) {
    Vec3 v{static_cast<float>(-d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])};
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return n > 1e-8f ? v * (1.0f / n) : Vec3{0, 0, 1};
}
// Negates y and z of the rotation to match the mirrored x. A quarter turn about y, (0, 0.707, 0,
// 0.707), becomes (0, -0.707, 0, 0.707); a turn about x stays the same.
Transform toModel(const Rigid& r, double units) {
    return {toModelPoint(r.t, units),
            {static_cast<float>(r.q[0]), static_cast<float>(-r.q[1]), static_cast<float>(-r.q[2]), static_cast<float>(r.q[3])}};
}

// Writes the matrix row by row, with the turned axes as columns and the translation at the end of
// the first three rows. Matrix4 is laid out the other way, with its translation in elements 12 to
// 14.
test::AbcMatrix bindMatrix(const Transform& frame) {
    const Vec3 x = quatRotate(frame.rotation, {1, 0, 0});
    const Vec3 y = quatRotate(frame.rotation, {0, 1, 0});
    const Vec3 z = quatRotate(frame.rotation, {0, 0, 1});
    const Vec3 t = frame.translation;
    return {x.x, y.x, z.x, t.x, x.y, y.y, z.y, t.y, x.z, y.z, z.z, t.z, 0, 0, 0, 1};
}

// ---------------------------------------------------------------------------------------------
// Node poses: every node's local TRS, possibly animated, and the world matrices from them.

// Each node's world matrix, parents first; a loop rather than recursion, as a file may chain
// thousands of nodes.
std::vector<Matrix4> worldMatrices(const std::vector<GltfNode>& nodes) {
    std::vector<Matrix4> world(nodes.size());
    std::vector<char> done(nodes.size(), 0);
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Climbs until a finished node or the root, then the loop below works back down. If node 0
        // hangs under 1 and 1 under 2, the chain is 0, 1, 2 and the matrices are made in the order
        // 2, 1, 0. The parent links must not form a ring, or the climb would not end.
        for (std::int32_t at = static_cast<std::int32_t>(i); at >= 0 && !done[static_cast<std::size_t>(at)];
             at = nodes[static_cast<std::size_t>(at)].parent)
            chain.push_back(static_cast<std::size_t>(at));
        for (auto n = chain.rbegin(); n != chain.rend(); ++n) {
            const Matrix4 local = composeMatrix(nodes[*n].translation, nodes[*n].rotation, nodes[*n].scale);
            world[*n] = nodes[*n].parent < 0 ? local : multiply(world[static_cast<std::size_t>(nodes[*n].parent)], local);
            done[*n] = 1;
        }
        chain.clear();
    }
    return world;
}

// ---------------------------------------------------------------------------------------------
// Channel sampling.


std::vector<double> sampleChannel(const GltfChannel& channel, double time) {
    const std::size_t width = channel.path == GltfPath::rotation ? 4 : 3;
    const std::size_t keys = channel.times.size();
    const bool cubic = channel.interpolation == GltfInterpolation::cubicSpline;
    const auto value = [&](std::size_t k, std::size_t c) {
        // A cubic key stores in-tangent, value and out-tangent in turn, so the value is the middle
        // of three. For key 2 of a cubic translation the value starts at (2 * 3 + 1) * 3 = 21; for
        // a linear one at 6.
        return double{channel.values[(cubic ? k * 3 + 1 : k) * width + c]};
    };
    std::vector<double> out(width);
    // Finds the first key later than time. With keys at 0, 0.5, 1 and 2 and time 0.5, next is 2
    // and prev is 1, so s is 0 and the key's own value comes out.
    std::size_t next = static_cast<std::size_t>(std::upper_bound(channel.times.begin(), channel.times.end(), time) -
                                                channel.times.begin());
    // Holds the first value before the first key and the last value from the last key on; a STEP
    // channel holds the previous key throughout.
    if (next == 0 || next >= keys || channel.interpolation == GltfInterpolation::step) {
        const std::size_t k = next == 0 ? 0 : next - 1;
        for (std::size_t c = 0; c < width; ++c) out[c] = value(k, c);
        return out;
    }
    const std::size_t prev = next - 1;
    const double t0 = channel.times[prev], t1 = channel.times[next];
    const double dt = t1 - t0;
    const double s = dt > 0 ? (time - t0) / dt : 0.0;
    if (cubic) {
        // Hermite with the out-tangent of the previous key and the in-tangent of the next, scaled by dt.
        const double s2 = s * s, s3 = s2 * s;
        // At s = 0 the weight of p0 alone is 1 and at s = 1 that of p1 alone, so the curve meets
        // both keys. A rotation does not stay of unit length in between, so sampledAnimation
        // normalises it.
        for (std::size_t c = 0; c < width; ++c) {
            const double p0 = value(prev, c), p1 = value(next, c);
            const double m0 = channel.values[(prev * 3 + 2) * width + c] * dt;
            const double m1 = channel.values[(next * 3 + 0) * width + c] * dt;
            out[c] = (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * p1 + (s3 - s2) * m1;
        }
    } else if (width == 4) {
        // Spherical interpolation the shorter way, as glTF defines LINEAR rotation.
        Quatd a{value(prev, 0), value(prev, 1), value(prev, 2), value(prev, 3)};
        Quatd b{value(next, 0), value(next, 1), value(next, 2), value(next, 3)};
        double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
        // q and -q are the same rotation, so flipping b when the dot product is negative picks the
        // nearer of the two without changing the key.
        if (d < 0) {
            for (double& v : b) v = -v;
            d = -d;
        }
        double wa = 1 - s, wb = s;
        // For nearly equal rotations sin(angle) gets close to 0 and the division would lose
        // precision or fail, so the plain linear weights stay. At 0.9995 the angle is about 0.032,
        // small enough that the two agree closely.
        if (d < 0.9995) {
            const double angle = std::acos(std::min(d, 1.0));
            wa = std::sin((1 - s) * angle) / std::sin(angle);
            wb = std::sin(s * angle) / std::sin(angle);
        }
        for (std::size_t c = 0; c < 4; ++c) out[c] = wa * a[c] + wb * b[c];
    } else {
        for (std::size_t c = 0; c < width; ++c) out[c] = value(prev, c) + (value(next, c) - value(prev, c)) * s;
    }
    return out;
}

// The key times of an animation in seconds: every LINEAR key, and 60 a second across STEP and
// CUBICSPLINE channels; from 0 on.
std::vector<double> keyTimesOf(const GltfAnimation& animation) {
    // A set sorts the times of the channels and merges equal ones. Starting it with 0 gives an
    // animation whose first key comes later, or which has no usable channel, a pose at 0 as well.
    std::set<double> times{0.0};
    for (const GltfChannel& channel : animation.channels) {
        if (channel.path == GltfPath::weights || channel.times.empty()) continue;
        // Far beyond any weapon action (the longest lasts seconds); key times in milliseconds
        // must fit the file's 32 bits.
        if (channel.times.back() > 600.0f)
            throw std::runtime_error("Animation " + animation.name + " runs past 10 minutes: shorten it");
        if (channel.interpolation == GltfInterpolation::linear) {
            times.insert(channel.times.begin(), channel.times.end());
        } else {
            const double end = channel.times.back();
            // The small subtraction keeps rounding from adding a step when end * 60 lands just
            // above a whole number. An end of 0.5 gives 30 steps; 0.51 gives 31, the last one
            // clamped from 0.5167 to 0.51.
            const int steps = static_cast<int>(std::ceil(end * 60.0 - 1e-9));
            for (int i = 0; i <= steps; ++i) times.insert(std::min(end, i / 60.0));
            times.insert(end);
        }
    }
    // Keys closer than half a millisecond fall on the same stored time.
    std::vector<double> out;
    // Compares the rounded milliseconds with those of the last kept key, so stored times rise
    // strictly. 0.0331 and 0.0334 both round to 33, and the first is kept.
    for (const double t : times)
        if (out.empty() || std::lround(t * 1000) != std::lround(out.back() * 1000)) out.push_back(t);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The skeleton.

struct Skeleton {
    std::vector<std::uint32_t> gltfNodeOf;       // ABC node -> glTF node
    std::vector<std::int32_t> abcOfJoint;        // skin joint index -> ABC node
    std::vector<std::int32_t> abcOfNode;         // glTF node -> ABC node, -1 when not a joint
    std::vector<test::AbcBone> bones;            // depth first
    std::vector<Rigid> bind;                     // ABC node -> bind transform (glTF space)
};

// The nearest ancestor of `node` that is a joint, -1 when there is none.
std::int32_t jointAncestor(const GltfAsset& asset, const std::vector<std::int32_t>& abcOfNode, std::uint32_t node) {
    // Starts at the parent, so the node itself is not considered. Both -2 and a final number mark
    // a joint, and the result is a glTF node index, not an ABC one.
    for (std::int32_t at = asset.nodes[node].parent; at >= 0; at = asset.nodes[static_cast<std::size_t>(at)].parent)
        if (abcOfNode[static_cast<std::size_t>(at)] >= 0 || abcOfNode[static_cast<std::size_t>(at)] == -2) return at;
    return -1;
}

Skeleton buildSkeleton(const GltfAsset& asset, const GltfSkin& skin) {
    if (skin.joints.empty()) throw std::runtime_error("The skin has no joints");
    if (skin.joints.size() > 256)
        throw std::runtime_error("The skin has " + std::to_string(skin.joints.size()) +
                                 " joints; a viewmodel holds at most 256 bones");
    Skeleton s;
    // Mark the joints (-2) so that each can find its parent joint through non-joint nodes.
    s.abcOfNode.assign(asset.nodes.size(), -1);
    for (const std::uint32_t j : skin.joints) {
        if (s.abcOfNode[j] == -2) throw std::runtime_error("The skin lists the node " + asset.nodes[j].name + " twice");
        s.abcOfNode[j] = -2;
    }
    std::vector<std::int32_t> parentJoint(asset.nodes.size(), -1);
    for (const std::uint32_t j : skin.joints) parentJoint[j] = jointAncestor(asset, s.abcOfNode, j);
    // Depth first from the roots, each joint's children in the skin's order, so that every parent
    // comes before its children and every subtree is contiguous.
    std::function<void(std::uint32_t, std::int32_t)> visit = [&](std::uint32_t joint, std::int32_t parent) {
        // The size before the push is this joint's index. With B and C under A and D under B, the
        // order becomes A, B, D, C with parents -1, 0, 1, 0.
        const std::int32_t index = static_cast<std::int32_t>(s.bones.size());
        s.abcOfNode[joint] = index;
        s.gltfNodeOf.push_back(joint);
        s.bones.push_back({asset.nodes[joint].name, parent});
        for (const std::uint32_t child : skin.joints)
            if (parentJoint[child] == static_cast<std::int32_t>(joint)) visit(child, index);
    };
    for (const std::uint32_t j : skin.joints)
        if (parentJoint[j] < 0) visit(j, -1);
    s.abcOfJoint.resize(skin.joints.size());
    for (std::size_t j = 0; j < skin.joints.size(); ++j) s.abcOfJoint[j] = s.abcOfNode[skin.joints[j]];
    s.bind.resize(s.bones.size());
    // An inverse bind matrix takes mesh space to joint space, so its inverse is the joint's place
    // in the bind pose. The matrices follow the skin's order, hence the step through abcOfJoint.
    for (std::size_t j = 0; j < skin.joints.size(); ++j)
        s.bind[static_cast<std::size_t>(s.abcOfJoint[j])] = rigidOf(inverseAffine(skin.inverseBindMatrices[j]));
    return s;
}

// Each ABC node's transform relative to its parent joint (a root's relative to the model), in
// model space, from world transforms in glTF space.
std::vector<Transform> localFrames(const Skeleton& s, const std::vector<Rigid>& world, double units) {
    std::vector<Transform> out(s.bones.size());
    for (std::size_t i = 0; i < s.bones.size(); ++i) {
        const std::int32_t parent = s.bones[i].parent;
        // A joint at (1, 2, 0) under an unturned parent at (1, 0, 0) gives (0, 2, 0). Plain nodes
        // between two joints need no care, as their transforms are already part of the world ones.
        const Rigid local = parent < 0 ? world[i] : compose(inverse(world[static_cast<std::size_t>(parent)]), world[i]);
        out[i] = toModel(local, units);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Pieces.

struct InfluenceCount {
    std::size_t moreThanFour = 0;
};

test::AbcPiece pieceFromPrimitive(const GltfAsset& asset, const Skeleton& s, const GltfPrimitive& primitive,
                                  std::string name, double units, InfluenceCount& counts) {
    test::AbcPiece piece;
    piece.name = std::move(name);
    // A negative material index or one past the list leaves the default texture. Otherwise a name
    // with "hands" anywhere in it, in upper or lower case, selects texture 1.
    if (primitive.material >= 0 && static_cast<std::size_t>(primitive.material) < asset.materials.size() &&
        lower(asset.materials[static_cast<std::size_t>(primitive.material)]).find("hands") != std::string::npos)
        piece.texture = 1;
    if (primitive.positions.size() > 65535)
        throw std::runtime_error("The mesh part " + piece.name + " has " + std::to_string(primitive.positions.size()) +
                                 " vertices; a piece holds at most 65535: split the mesh");
    if (primitive.indices.size() / 3 > 65000)
        throw std::runtime_error("The mesh part " + piece.name + " has " + std::to_string(primitive.indices.size() / 3) +
                                 " triangles; a piece holds at most 65000: split the mesh");
    if (primitive.joints.empty())
        throw std::runtime_error("The mesh part " + piece.name + " has no JOINTS_0 and WEIGHTS_0: skin it to the armature");
    for (std::size_t v = 0; v < primitive.positions.size(); ++v) {
        const auto& p = primitive.positions[v];
        test::AbcVertex vertex;
        vertex.influences.clear();
        const Vec3 position = toModelPoint({p[0], p[1], p[2]}, units);
        vertex.position = position;
        vertex.normal = primitive.normals.empty()
                            ? Vec3{0, 0, 1}
                            : toModelDirection({primitive.normals[v][0], primitive.normals[v][1], primitive.normals[v][2]});
        // The four heaviest, renormalised.
        std::vector<std::pair<float, std::uint32_t>> weighted;
        // Looks at eight weights per vertex and skips the empty ones, so the joint number in an
        // unused slot does not matter.
        for (int k = 0; k < 8; ++k)
            if (primitive.weights[v][k] > 0) weighted.push_back({primitive.weights[v][k], primitive.joints[v][k]});
        // A stable sort keeps the file's order among equal weights, so which joint is dropped does
        // not depend on the library.
        std::stable_sort(weighted.begin(), weighted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (weighted.size() > 4) {
            ++counts.moreThanFour;
            weighted.resize(4);
        }
        // Dividing by the sum of the kept weights makes them add up to 1 again. Of 0.4, 0.3, 0.1,
        // 0.1, 0.1 the last goes, the total is 0.9, and the first becomes 0.444.
        float total = 0;
        for (const auto& w : weighted) total += w.first;
        if (weighted.empty() || !(total > 0))
            throw std::runtime_error("A vertex of " + piece.name + " has no joint weight: weight every vertex to a bone");
        for (const auto& [weight, joint] : weighted) {
            if (joint >= s.abcOfJoint.size())
                throw std::runtime_error("A vertex of " + piece.name + " names joint " + std::to_string(joint) +
                                         ", which the skin does not have");
            const std::uint32_t bone = static_cast<std::uint32_t>(s.abcOfJoint[joint]);
            const float w = weight / total;
            // The offset in the bone's bind frame, already carrying the weight, as the file stores it.
            const Transform bind = toModel(s.bind[bone], units);
            const Quat back{-bind.rotation.x, -bind.rotation.y, -bind.rotation.z, bind.rotation.w};
            // Turns the position into the bone's own axes. Adding up the turned offsets and
            // weighted bone translations over the influences then gives the vertex back in the
            // bind pose. An offset of (0, 4, 0) with weight 0.25 is stored as (0, 1, 0).
            const Vec3 local = quatRotate(back, position - bind.translation);
            vertex.influences.push_back({.bone = bone, .offset = local * w, .weight = w});
        }
        if (!primitive.uvs.empty()) {
            // Filled in the corners below.
        }
        piece.vertices.push_back(vertex);
    }
    // Texture coordinates go on the corners, three to a triangle, while positions stay shared. The
    // cast to 16 bits loses nothing for a valid index because of the vertex limit above.
    for (const std::uint32_t index : primitive.indices) {
        const float u = primitive.uvs.empty() ? 0.0f : primitive.uvs[index][0];
        const float v = primitive.uvs.empty() ? 0.0f : primitive.uvs[index][1];
        piece.corners.push_back({u, v, static_cast<std::uint16_t>(index)});
    }
    return piece;
}

// ---------------------------------------------------------------------------------------------
// Animations.

test::AbcAnimation sampledAnimation(const GltfAsset& asset, const Skeleton& s, const GltfAnimation& source,
                                    std::string name, double units) {
    // Scale channels within 0.0001 of 1 pass this test and are then skipped in the sampling, since
    // a frame has no place for scale.
    for (const GltfChannel& channel : source.channels)
        if (channel.path == GltfPath::scale)
            for (const float v : channel.values)
                if (std::fabs(v - 1.0f) > 1e-4f)
                    throw std::runtime_error("Animation " + source.name + " scales the node " +
                                             asset.nodes[channel.node].name +
                                             "; viewmodel bones cannot scale: apply the scale or remove the scale keys");
    test::AbcAnimation out;
    out.name = std::move(name);
    out.keyTimes.clear();  // the description starts with one key of its own
    const std::vector<double> times = keyTimesOf(source);
    if (times.size() > 2000)
        throw std::runtime_error("Animation " + source.name + " has " + std::to_string(times.size()) +
                                 " keys; at most 2000 are stored: bake it at fewer frames");
    // A copy of the nodes in their rest pose. The channels overwrite it at each key, so a node or
    // property without a channel keeps its rest value.
    std::vector<GltfNode> nodes = asset.nodes;
    for (const double time : times) {
        for (const GltfChannel& channel : source.channels) {
            if (channel.path == GltfPath::weights || channel.path == GltfPath::scale) continue;
            const std::vector<double> v = sampleChannel(channel, time);
            GltfNode& node = nodes[channel.node];
            if (channel.path == GltfPath::translation) node.translation = {v[0], v[1], v[2]};
            else node.rotation = qnorm({v[0], v[1], v[2], v[3]});
        }
        // The whole tree is worked out again for every key, because plain nodes between or above
        // joints may be animated too and move the joints with them.
        const std::vector<Matrix4> world = worldMatrices(nodes);
        std::vector<Rigid> jointWorld(s.bones.size());
        for (std::size_t i = 0; i < s.bones.size(); ++i) jointWorld[i] = rigidOf(world[s.gltfNodeOf[i]]);
        const std::vector<Transform> local = localFrames(s, jointWorld, units);
        // Frames lie key by key, one transform per bone in ABC order: bone i of key k is at k *
        // bones.size() + i.
        out.frames.insert(out.frames.end(), local.begin(), local.end());
        out.keyTimes.push_back(static_cast<std::uint32_t>(std::lround(time * 1000)));
    }
    return out;
}

test::AbcAnimation stillAnimation(const Skeleton& s, std::string name, std::uint32_t durationMs, double units) {
    test::AbcAnimation out;
    out.name = std::move(name);
    out.keyTimes = {0, durationMs};
    const std::vector<Transform> local = localFrames(s, s.bind, units);
    for (int k = 0; k < 2; ++k) out.frames.insert(out.frames.end(), local.begin(), local.end());
    return out;
}

void retime(test::AbcAnimation& animation, std::uint32_t durationMs) {
    const std::uint32_t last = animation.keyTimes.back();
    if (last == 0) {
        // A single pose: hold it for the required length.
        animation.keyTimes.push_back(durationMs);
        // keyTimes has already grown by one, hence the - 1. With one key and 30 bones this is 30 /
        // (2 - 1) = 30, the size of one pose.
        const std::size_t nodes = animation.frames.size() / (animation.keyTimes.size() - 1);
        animation.frames.insert(animation.frames.end(), animation.frames.end() - static_cast<std::ptrdiff_t>(nodes),
                                animation.frames.end());
        return;
    }
    // The last key lands on durationMs exactly: keys 0, 500, 1000 brought to 800 become 0, 400,
    // 800. last is a copy, so rewriting the final key does not disturb the division.
    for (std::uint32_t& t : animation.keyTimes)
        t = static_cast<std::uint32_t>(std::llround(static_cast<double>(t) * durationMs / last));
}

// The animations: the file's (renamed as asked), then the required ones checked, retimed or filled.
std::vector<test::AbcAnimation> buildAnimations(const GltfAsset& asset, const Skeleton& s, WeaponIndex weapon,
                                                const ModelOptions& options, double units,
                                                std::vector<std::string>& warnings) {
    for (const auto& rename : options.renames) {
        const std::string& from = rename.first;
        if (std::none_of(asset.animations.begin(), asset.animations.end(),
                         [&](const GltfAnimation& a) { return a.name == from; }))
            throw std::runtime_error("--anim names the animation \"" + from + "\", which the file does not have");
    }
    std::vector<test::AbcAnimation> out;
    for (const GltfAnimation& animation : asset.animations) {
        const auto renamed = options.renames.find(animation.name);
        // One source can become several animations: mapped to idle0 and idle1 it is stored twice,
        // and its own name is dropped unless the list holds it.
        const std::vector<std::string> names =
            renamed == options.renames.end() ? std::vector<std::string>{animation.name} : renamed->second;
        for (const std::string& name : names) {
            if (std::any_of(out.begin(), out.end(), [&](const test::AbcAnimation& a) { return a.name == name; }))
                throw std::runtime_error("Two animations are named \"" + name + "\": rename one with --anim");
            out.push_back(sampledAnimation(asset, s, animation, name, units));
        }
    }
    std::vector<RequiredAnimation> required = requiredAnimations(weapon);
    // The M4A1's hands are fitted from its "idle0" pose; any length does.
    const bool needsIdle = weapon == 0 && std::none_of(required.begin(), required.end(),
                                                       [](const RequiredAnimation& r) { return r.name == "idle0"; });
    for (const RequiredAnimation& need : required) {
        const auto found = std::find_if(out.begin(), out.end(), [&](const test::AbcAnimation& a) { return a.name == need.name; });
        const std::string ms = std::to_string(need.durationMs);
        if (found == out.end()) {
            if (!options.fill)
                throw std::runtime_error("The animation " + need.name + " is missing; " + std::string(weaponKeys[weapon]) +
                                         " needs it " + ms + " ms long: add it, rename one with --anim SRC=" + need.name +
                                         ", or give --fill for a still pose");
            warnings.push_back("animation " + need.name + " is missing: filled with the still bind pose, " + ms + " ms");
            out.push_back(stillAnimation(s, need.name, need.durationMs, units));
            continue;
        }
        // The last key time serves as the length, since sampling starts at 0. The match has to be
        // exact to the millisecond.
        const std::uint32_t actual = found->keyTimes.back();
        if (actual == need.durationMs) continue;
        if (!options.retime)
            throw std::runtime_error("The animation " + need.name + " lasts " + std::to_string(actual) + " ms; " +
                                     std::string(weaponKeys[weapon]) + " needs it " + ms +
                                     " ms long: make it " + ms + " ms long, or give --retime to scale its keys");
        warnings.push_back("animation " + need.name + " retimed from " + std::to_string(actual) + " to " + ms + " ms");
        retime(*found, need.durationMs);
    }
    if (needsIdle && std::none_of(out.begin(), out.end(), [](const test::AbcAnimation& a) { return a.name == "idle0"; })) {
        if (!options.fill)
            throw std::runtime_error("The animation idle0 is missing; the M4A1's hands are fitted from it: add it, "
                                     "rename one with --anim SRC=idle0, or give --fill for a still pose");
        warnings.push_back("animation idle0 is missing: filled with the still bind pose");
        out.push_back(stillAnimation(s, "idle0", 1000, units));
    }
    // Holds only for a weapon with no required animations and a file without any; --fill is not
    // asked for then.
    if (out.empty()) {
        warnings.push_back("the file has no animation: idle0 is the still bind pose");
        out.push_back(stillAnimation(s, "idle0", 1000, units));
    }
    if (out.size() > 128) throw std::runtime_error("The model has " + std::to_string(out.size()) +
                                                   " animations; at most 128 are stored");
    return out;
}

// ---------------------------------------------------------------------------------------------
// Sockets and required bones.

std::vector<test::AbcSocket> buildSockets(const GltfAsset& asset, const Skeleton& s, WeaponIndex weapon, double units) {
    std::vector<test::AbcSocket> sockets;
    if (!weaponHasSockets(weapon)) return sockets;
    const std::vector<Matrix4> rest = worldMatrices(asset.nodes);
    const auto socketFrom = [&](const std::string& wanted) -> std::optional<test::AbcSocket> {
        for (std::uint32_t n = 0; n < asset.nodes.size(); ++n) {
            // wanted must be in lower case, as just the node's name is lowered. The first node
            // that matches is used.
            if (lower(asset.nodes[n].name) != wanted) continue;
            std::int32_t joint = -1;
            // Stops at the nearest joint and may pass plain nodes on the way; their transforms
            // stay in the offset because it is taken from world transforms.
            for (std::int32_t at = asset.nodes[n].parent; at >= 0 && joint < 0; at = asset.nodes[static_cast<std::size_t>(at)].parent)
                if (s.abcOfNode[static_cast<std::size_t>(at)] >= 0) joint = at;
            if (joint < 0)
                throw std::runtime_error("The node " + asset.nodes[n].name + " is not under a joint: parent it to a bone");
            const Rigid local = compose(inverse(rigidOf(rest[static_cast<std::size_t>(joint)])), rigidOf(rest[n]));
            const Transform t = toModel(local, units);
            return test::AbcSocket{.node = static_cast<std::uint32_t>(s.abcOfNode[static_cast<std::size_t>(joint)]),
                                   .name = "",
                                   .rotation = t.rotation,
                                   .position = t.translation};
        }
        return std::nullopt;
    };
    const std::optional<test::AbcSocket> muzzle = socketFrom("muzzle");
    if (!muzzle) throw std::runtime_error("The model has no node named muzzle under a joint: add an empty named muzzle at the barrel's end");
    // A weapon may have several muzzle names; each gets its own socket at the same place.
    for (const std::string& name : muzzleSocketNames(weapon)) {
        sockets.push_back(*muzzle);
        sockets.back().name = name;
    }
    std::optional<test::AbcSocket> ejection = socketFrom("ejection");
    if (!ejection)
        throw std::runtime_error("The model has no node named ejection under a joint: add an empty named ejection at the ejection port");
    ejection->name = std::string(ejectionSocketName);
    sockets.push_back(*ejection);
    return sockets;
}

// Bone names must match exactly, case included, unlike the socket nodes. A missing hand-fit bone
// or weapon root stops the conversion, whereas another missing bone gives a warning.
void requireBones(const Skeleton& s, WeaponIndex weapon, std::vector<std::string>& warnings) {
    const auto has = [&](const std::string& name) {
        return std::any_of(s.bones.begin(), s.bones.end(), [&](const test::AbcBone& b) { return b.name == name; });
    };
    for (const NeededItem& item : weaponNeeds(weapon)) {
        if (item.kind == "handfit" && !has(item.name))
            throw std::runtime_error("The skeleton has no joint named " + item.name + ": the M4A1's " + item.role +
                                     " hand is fitted by it; name the " + item.role + " wrist bone " + item.name);
        if (item.kind != "bone" || has(item.name)) continue;
        if (item.role == "weapon")
            throw std::runtime_error("The skeleton has no joint named " + item.name + ": name the weapon's root bone " +
                                     item.name + " (see velmar-pack needs " + std::string(weaponKeys[weapon]) + ")");
        warnings.push_back("the skeleton has no joint named " + item.name + " (the " + item.role + " bone)");
    }
}

}  // namespace

// The same four words serve as detail in a manifest's entries. An unknown one gives nullopt,
// leaving the message to the caller.
std::optional<RigidKind> rigidKindByName(const std::string& name) {
    if (name == "shell") return RigidKind::shell;
    if (name == "grenade") return RigidKind::grenade;
    if (name == "flash") return RigidKind::flash;
    if (name == "flash5") return RigidKind::flash5;
    return std::nullopt;
}

AbcModel viewmodelFromGltf(const GltfAsset& asset, WeaponIndex weapon, const ModelOptions& options,
                           std::vector<std::string>& warnings) {
    if (asset.skins.empty()) throw std::runtime_error("The file has no skin: parent the meshes to an armature and export with skinning");
    if (asset.skins.size() > 1)
        throw std::runtime_error("The file has " + std::to_string(asset.skins.size()) + " skins; a viewmodel has one armature");
    if (!(options.scale > 0) || !std::isfinite(options.scale)) throw std::runtime_error("--scale must be a positive number");
    // One factor for bones, vertices, key frames and sockets keeps them fitting together; a
    // --scale of 2 doubles them alike.
    const double units = modelUnitsPerMetre * options.scale;
    const Skeleton s = buildSkeleton(asset, asset.skins[0]);
    requireBones(s, weapon, warnings);

    AbcModel model;
    model.nodes = test::skeleton(s.bones);
    // Puts the bind pose into the nodes. It relies on test::skeleton keeping the order of s.bones,
    // as s.bind is indexed the same way.
    for (std::size_t i = 0; i < model.nodes.size(); ++i) model.nodes[i].matrix = bindMatrix(toModel(s.bind[i], units));

    InfluenceCount counts;
    // Goes through nodes rather than meshes, as the skin belongs to the node; a mesh used by two
    // skinned nodes gives two sets of pieces. The node's own transform is not applied, since glTF
    // ignores it for skinned meshes.
    for (const GltfNode& node : asset.nodes) {
        if (node.mesh < 0) continue;
        const GltfMesh& mesh = asset.meshes[static_cast<std::size_t>(node.mesh)];
        if (node.skin != 0) {
            warnings.push_back("mesh " + mesh.name + " is not skinned and is left out");
            continue;
        }
        std::size_t triangleLists = 0;
        for (const GltfPrimitive& p : mesh.primitives) triangleLists += p.triangles ? 1 : 0;
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
            if (!mesh.primitives[p].triangles) continue;
            // The suffix is the primitive's place in the mesh, not a running count. For triangles,
            // lines, triangles the names end in _0 and _2; a single triangle list keeps the plain
            // mesh name.
            const std::string name = triangleLists > 1 ? mesh.name + "_" + std::to_string(p) : mesh.name;
            model.pieces.push_back(pieceFromPrimitive(asset, s, mesh.primitives[p], name, units, counts));
        }
    }
    if (model.pieces.empty()) throw std::runtime_error("The skin has no skinned triangle mesh");
    if (model.pieces.size() > 64)
        throw std::runtime_error("The model has " + std::to_string(model.pieces.size()) +
                                 " mesh parts; a viewmodel holds at most 64: join meshes that share a material");
    if (counts.moreThanFour > 0)
        warnings.push_back(std::to_string(counts.moreThanFour) +
                           " vertices had more than four joint weights: the four heaviest were kept, renormalised");
    model.animations = buildAnimations(asset, s, weapon, options, units, warnings);
    model.sockets = buildSockets(asset, s, weapon, units);
    return model;
}

// Uses the first node whose mesh yields a triangle and leaves out the ones after it. Skins and
// animations are not read.
AbcModel rigidFromGltf(const GltfAsset& asset, RigidKind kind, double scale) {
    if (!(scale > 0) || !std::isfinite(scale)) throw std::runtime_error("--scale must be a positive number");
    const double units = modelUnitsPerMetre * scale;
    const std::vector<Matrix4> world = worldMatrices(asset.nodes);
    for (std::size_t n = 0; n < asset.nodes.size(); ++n) {
        if (asset.nodes[n].mesh < 0) continue;
        const GltfMesh& mesh = asset.meshes[static_cast<std::size_t>(asset.nodes[n].mesh)];
        // The result has no separate node transform to carry this one, so it is baked into the
        // corners below. The matrix is stored column by column, with the translation in 12 to 14.
        const Matrix4& m = world[n];
        std::vector<test::AbcRigidCorner> corners;
        for (const GltfPrimitive& primitive : mesh.primitives) {
            if (!primitive.triangles) continue;
            // Each index makes a corner of its own, with no vertices shared: a cube of 12
            // triangles gives 36 corners.
            for (const std::uint32_t index : primitive.indices) {
                const auto& p = primitive.positions[index];
                const Vec3d world3{m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                                   m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                                   m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
                Vec3 normal{0, 0, 1};
                if (!primitive.normals.empty()) {
                    const auto& q = primitive.normals[index];
                    // Leaves out elements 12 to 14, as a direction is not moved by a translation;
                    // toModelDirection removes the length the scale gave it.
                    normal = toModelDirection({m[0] * q[0] + m[4] * q[1] + m[8] * q[2],
                                               m[1] * q[0] + m[5] * q[1] + m[9] * q[2],
                                               m[2] * q[0] + m[6] * q[1] + m[10] * q[2]});
                }
                corners.push_back({toModelPoint(world3, units), normal,
                                   primitive.uvs.empty() ? 0.0f : primitive.uvs[index][0],
                                   primitive.uvs.empty() ? 0.0f : primitive.uvs[index][1]});
            }
        }
        // A mesh without triangles, such as one of lines alone, does not end the search.
        if (corners.empty()) continue;
        if (corners.size() > 65535) throw std::runtime_error("The mesh " + mesh.name + " has more than 65535 corners; a model holds at most 65535 vertices");
        const bool flash = kind == RigidKind::flash || kind == RigidKind::flash5;
        return flash ? test::flashModel(corners, mesh.name) : test::rigidModel(corners, mesh.name);
    }
    throw std::runtime_error("The file has no triangle mesh");
}

}  // namespace trevik::pack
