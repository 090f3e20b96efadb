// velmar-check --model, --pose, --rigid, --flash: how the plug-in reads a LithTech model file, with
// its own loaders and limits, one item per line so that a modder can compare or diff the output.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.h"
#include "lithtech/model.h"
#include "lithtech/rigid_models.h"

namespace trevik::check {
namespace {

// Three numbers parted by single spaces. formatFloat rounds to the six significant digits of "%g",
// so 0.1234567 prints as 0.123457 and smaller differences do not show in a diff.
std::string text(Vec3 v) { return formatFloat(v.x) + " " + formatFloat(v.y) + " " + formatFloat(v.z); }

// Printed with w last, so the identity rotation reads "0 0 0 1".
std::string text(Quat q) {
    return formatFloat(q.x) + " " + formatFloat(q.y) + " " + formatFloat(q.z) + " " + formatFloat(q.w);
}

// A whole argument as a finite float, or nothing.
std::optional<float> parseFloat(const std::string& argument) {
    // strtof converts nothing in an empty string and leaves end on the terminator, which the check
    // below would take for a valid 0.
    if (argument.empty()) return std::nullopt;
    char* end = nullptr;
    // end stops at the first character that is not part of the number: for "1.5x" it points at the
    // "x", and the argument is refused.
    const float value = std::strtof(argument.c_str(), &end);
    // Overflow gives infinity and is refused; a value too small for a float is simply that small.
    if (*end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

void printSocket(const char* label, const LithTechModel::Socket& socket) {
    std::printf("%s %u %s %s\n", label, static_cast<unsigned>(socket.node), text(socket.position).c_str(),
                text(socket.rotation).c_str());
}

// Each list is preceded by its count, and items keep the order they have in the model, so the
// indices printed for nodes are their positions in model.nodes.
void printModel(const LithTechModel& model) {
    std::printf("nodes %zu\n", model.nodes.size());
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        std::printf("node %zu %s parent %d\n", i, model.nodes[i].name.c_str(), static_cast<int>(model.nodes[i].parent));
    std::printf("pieces %zu\n", model.pieces.size());
    // Three corners make one triangle: 36 corners are printed as 12 triangles.
    for (const ModelPiece& piece : model.pieces)
        std::printf("piece %s texture %u vertices %zu triangles %zu\n", piece.name.c_str(), unsigned{piece.texture},
                    piece.vertices.size(), piece.corners.size() / 3);
    std::printf("animations %zu\n", model.animations.size());
    // The duration is the time of the last key, so key times 0, 100 and 250 give 250. back() needs
    // at least one key in every animation.
    for (const Animation& animation : model.animations)
        std::printf("animation %s keys %zu duration %u\n", animation.name.c_str(), animation.keyTimes.size(),
                    static_cast<unsigned>(animation.keyTimes.back()));
    std::printf("weaponBone %u\n", static_cast<unsigned>(model.weaponBone));
    std::printf("selectorBone %u\n", static_cast<unsigned>(model.selectorBone));
    std::printf("selectorAxis %s\n", text(model.selectorAxis).c_str());
    printSocket("muzzleSocket", model.muzzleSocket);
    printSocket("caseSocket", model.caseSocket);
    std::printf("fitsHands %d\n", model.fitsHands ? 1 : 0);
}

}  // namespace

// Printing starts only once load has returned, so a file that fails gives the error line alone and
// status 1.
int runModel(const Arguments& arguments) {
    if (arguments.size() != 1) return usage("--model FILE");
    LithTechModel model;
    try {
        model.load(std::filesystem::path(arguments[0]));
    } catch (const std::runtime_error& error) {
        return loaderError(error.what());
    }
    printModel(model);
    return 0;
}

// All arguments are parsed before the file is opened, so a malformed option gives the usage status
// 2 even when the file is missing too.
int runPose(const Arguments& arguments) {
    const char* synopsis = "--pose FILE ANIMATION TIME [--selector DEGREES] [--fit-hands]";
    if (arguments.size() < 3) return usage(synopsis);
    const std::optional<float> time = parseFloat(arguments[2]);
    if (!time) return usage(synopsis);
    float selector = 0.0f;
    bool fitHands = false;
    // Options may come in either order, and a repeated --selector replaces the earlier angle.
    for (std::size_t i = 3; i < arguments.size(); ++i) {
        if (arguments[i] == "--fit-hands") {
            fitHands = true;
        } else if (arguments[i] == "--selector" && i + 1 < arguments.size()) {
            // The increment consumes the angle, so the loop does not read it as an option: with
            // --selector at index 3 and 30 at index 4, it goes on at 5. A --selector with nothing
            // after it falls through to the usage error.
            const std::optional<float> degrees = parseFloat(arguments[++i]);
            if (!degrees) return usage(synopsis);
            selector = *degrees;
        } else {
            return usage(synopsis);
        }
    }
    LithTechModel model;
    std::vector<Transform> pose;
    try {
        model.load(std::filesystem::path(arguments[0]));
        // Shares the try with load, so a runtime_error from posing is also reported as a loader
        // error with status 1.
        model.pose(arguments[1], *time, selector, pose);
    } catch (const std::runtime_error& error) {
        return loaderError(error.what());
    }
    // Works on the finished pose in place, so it has to come after model.pose and before the bones
    // are printed.
    if (fitHands) model.fitHands(pose);
    for (std::size_t i = 0; i < pose.size(); ++i)
        std::printf("bone %zu %s %s\n", i, text(pose[i].translation).c_str(), text(pose[i].rotation).c_str());
    return 0;
}

// Each vertex line holds eight numbers: position, normal, then u and v.
int runRigid(const Arguments& arguments) {
    if (arguments.size() != 1) return usage("--rigid FILE");
    std::vector<RigidVertex> vertices;
    try {
        vertices = readRigidModel(std::filesystem::path(arguments[0]));
    } catch (const std::runtime_error& error) {
        return loaderError(error.what());
    }
    std::printf("vertices %zu\n", vertices.size());
    for (const RigidVertex& vertex : vertices)
        std::printf("v %s %s %s %s\n", text(vertex.position).c_str(), text(vertex.normal).c_str(),
                    formatFloat(vertex.u).c_str(), formatFloat(vertex.v).c_str());
    return 0;
}

int runFlash(const Arguments& arguments) {
    // True only for exactly two arguments with the flag second. The next line can then accept a
    // lone FILE and refuse no arguments, a different second word, or a third argument.
    const bool keepUv = arguments.size() == 2 && arguments[1] == "--keep-uv";
    if (arguments.size() != 1 && !keepUv) return usage("--flash FILE [--keep-uv]");
    MuzzleMesh mesh;
    try {
        mesh = readMuzzleMesh(std::filesystem::path(arguments[0]), keepUv);
    } catch (const std::runtime_error& error) {
        return loaderError(error.what());
    }
    // Vertex lines do not name their list, so the count in the heading tells a reader where it
    // ends. An empty list still prints its heading, with 0.
    const auto printList = [](const char* label, const std::vector<MuzzleVertex>& list) {
        std::printf("%s %zu\n", label, list.size());
        for (const MuzzleVertex& vertex : list)
            std::printf("v %s %s %s\n", text(vertex.position).c_str(), formatFloat(vertex.u).c_str(),
                        formatFloat(vertex.v).c_str());
    };
    printList("main", mesh.main);
    printList("side", mesh.side);
    return 0;
}

}  // namespace trevik::check
