// velmar-pack: `needs` against the clip table; glTF viewmodels and effect models, PNG textures and
// WAV sounds converted and read back through the plug-in's own loaders (poses, skinned vertices,
// sockets, texels, samples); every class of bad input refused with its message, exit status 2 and
// no file left; a manifest built into a pack that passes validation.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "audio/sound_bank.h"
#include "audio/wav.h"
#include "gltf.h"
#include "gltf_export.h"
#include "model_conversion.h"
#include "stb_libraries.h"
#include "lithtech/dtx.h"
#include "lithtech/model.h"
#include "lithtech/rigid_models.h"
#include "lithtech/skinning.h"
#include "sim/platform/sim_device_objects.h"
#include "render/image_files.h"
#include "support/dtx_writer.h"
#include "support/sample_pack.h"
#include "support/temp_dir.h"
#include "support/wav_writer.h"
#include "tools/tool_runner.h"
#include "weapons/viewmodels.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {
namespace {

namespace fs = std::filesystem;
using pack::GltfLayout;

// What one run of a command-line tool left behind. A status of -1 means the process did not end by
// exiting, so it can match neither the 0 nor the 2 the tests expect.
struct PackRun {
    int status = -1;
    std::string out, err;
};

// Reads in binary so no byte is translated. A file that cannot be opened gives an empty string
// instead of an error, so a missing output shows up later as a failed size or content check.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// velmar-pack with these arguments, stdout and stderr captured.
PackRun runPack(const test::TempDir& dir, const std::vector<std::string>& arguments) {
    // The command goes through the shell, so the tool's path and the arguments are put in single
    // quotes, inside which the shell takes spaces, dollar signs and backslashes literally.
    std::string command = "'" + test::toolPath("velmar-pack").string() + "'";
    for (const std::string& a : arguments) {
        command += " '";
        // A single quote cannot stand inside single quotes, so it closes the quoted part, adds an
        // escaped quote and opens a new part: it's becomes 'it'\''s'.
        for (const char c : a) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    // Successive runs in one directory overwrite the same two files. The texts are copied into the
    // returned PackRun, so an earlier result stays valid after a later run.
    const fs::path out = dir / "run.out", err = dir / "run.err";
    command += " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    PackRun run;
    // std::system returns a wait status and not the exit code. On Linux an exit with 2 comes back
    // as 512, from which WEXITSTATUS takes the 2.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readAll(out);
    run.err = readAll(err);
    return run;
}

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    test::writeFile(path, bytes.data(), bytes.size());
}

// Goes through readAll, so a missing file gives an empty vector. Each char is converted modulo
// 256, which turns a char of -1 back into the byte 0xFF.
std::vector<std::uint8_t> bytesOf(const fs::path& path) {
    const std::string text = readAll(path);
    return {text.begin(), text.end()};
}

// tests/pack/fixtures (its README says where each came from).
fs::path fixture(const std::string& name) { return fs::path(__FILE__).parent_path() / "fixtures" / name; }

// Nothing of an output is left: neither the file nor its partial copy.
void expectNoOutput(const fs::path& out) {
    EXPECT_FALSE(fs::exists(out)) << out;
    // The suffix is added to the whole name, so out.ABC is looked for as out.ABC.partial and not
    // as out.partial.
    EXPECT_FALSE(fs::exists(fs::path(out.string() + ".partial"))) << out;
}

// ---------------------------------------------------------------------------------------------
// needs

TEST(PackNeeds, EveryWeaponListsItsRequirementsInTheFixedFormsWithTheClipTableLengths) {
    const test::TempDir dir;
    // The accepted line forms: a kind, a role in lower case and a name; the fixed words "material
    // hands"; or an animation with its length in milliseconds, such as "animation deploy1 1350".
    // regex_match has to cover the whole line, so trailing text fails too.
    const std::regex form("(bone|socket|piece|handfit) [a-z-]+ [A-Za-z0-9_]+|material hands|animation [A-Za-z0-9_]+ [0-9]+");
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        SCOPED_TRACE(std::string(weaponKeys[w]));
        const PackRun run = runPack(dir, {"needs", std::string(weaponKeys[w])});
        ASSERT_EQ(run.status, 0);
        std::vector<std::string> lines;
        std::set<std::string> animations;
        // Cuts the output at its newlines and leaves them out of the lines. Empty output gives no
        // lines, which the count of "material hands" below then reports.
        for (std::size_t start = 0; start < run.out.size();) {
            const std::size_t end = run.out.find('\n', start);
            lines.push_back(run.out.substr(start, end - start));
            start = end + 1;
        }
        for (const std::string& line : lines) {
            EXPECT_TRUE(std::regex_match(line, form)) << line;
            if (line.starts_with("animation ")) animations.insert(line);
        }
        // Built from the clip table as the very lines the tool should print. Sets are used because
        // several clips may play one animation, which then counts once; comparing whole sets
        // catches a line too many as well as one missing.
        std::set<std::string> expected;
        for (const ActionClip* clip : clipTimingList[w])
            expected.insert("animation " + std::string(clip->animation) + " " + std::to_string(clip->durationMs));
        EXPECT_EQ(animations, expected);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "material hands"), 1);
        // These counts pin which weapons have the optional parts: weapon 0 alone asks for hand
        // fits, two of them, and the weapons with an index below 16 ask for two sockets each, the
        // rest for none.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("handfit "); }),
                  w == 0 ? 2 : 0);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("socket "); }),
                  w < 16 ? 2 : 0);
    }
    EXPECT_EQ(runPack(dir, {"needs", "m4a1"}).status, 0);  // the key in any case
    const PackRun unknown = runPack(dir, {"needs", "Bazooka"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("velmar-pack: Bazooka: not a weapon"), std::string::npos);
    // A command without its argument and an unknown command end with status 2, like bad input,
    // while asking for help counts as success.
    EXPECT_EQ(runPack(dir, {"needs"}).status, 2);
    EXPECT_EQ(runPack(dir, {"frobnicate"}).status, 2);
    EXPECT_EQ(runPack(dir, {"--help"}).status, 0);
}

// docs/authoring.md's table is generated from the clip table; this fails when it has drifted.
TEST(PackNeeds, TheGuidesAnimationTableIsTheClipTables) {
    const test::TempDir dir;
    // Three steps up from tests/pack/pack_tool_test.cpp lead to the root of the source tree, so
    // the test needs the sources at the path they were compiled from.
    const fs::path guide = fs::path(__FILE__).parent_path().parent_path().parent_path() / "docs" / "authoring.md";
    const std::string text = test::readTextFile(guide);
    // The marker includes its own newline, so the text after it starts with the first line of the
    // table. Changing the wording here means changing it in the guide and in whatever writes the
    // guide.
    const std::string begin = "<!-- animation table: generated by velmar-pack animation-table; scripts/build.sh rewrites it -->\n";
    const std::size_t from = text.find(begin), to = text.find("<!-- end of animation table -->");
    // Both markers must be found before the substring is taken, because npos in the arithmetic
    // below would give a meaningless range.
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const PackRun run = runPack(dir, {"animation-table"});
    ASSERT_EQ(run.status, 0);
    // Compares the text between the markers byte for byte with the tool's output, so a difference
    // in spacing or in the last newline fails as well.
    EXPECT_EQ(text.substr(from + begin.size(), to - from - begin.size()), run.out)
        << "docs/authoring.md's animation table differs from velmar-pack animation-table; run "
           "scripts/update-animation-table.sh build/linux/velmar-pack";
}

// ---------------------------------------------------------------------------------------------
// model

void expectNear(Vec3 a, Vec3 b, float tolerance, const std::string& what) {
    // Each axis is checked on its own, so the tolerance bounds a component and not the distance. A
    // tolerance of 0 asks for equal values, which the still-pose check relies on.
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// The same model to the eye: every animation posed at its keys and between them, every piece
// skinned in those poses, the sockets placed.
void expectSameViewmodel(const LithTechModel& direct, const LithTechModel& packed) {
    // The counts are fatal checks because the loops index both models with the direct model's
    // sizes. A fatal check leaves this helper alone; the calling test goes on after it.
    ASSERT_EQ(packed.nodes.size(), direct.nodes.size());
    for (std::size_t i = 0; i < direct.nodes.size(); ++i) {
        EXPECT_EQ(packed.nodes[i].name, direct.nodes[i].name);
        EXPECT_EQ(packed.nodes[i].parent, direct.nodes[i].parent);
    }
    ASSERT_EQ(packed.pieces.size(), direct.pieces.size());
    for (std::size_t p = 0; p < direct.pieces.size(); ++p) {
        EXPECT_EQ(packed.pieces[p].name, direct.pieces[p].name);
        EXPECT_EQ(packed.pieces[p].texture, direct.pieces[p].texture);
        // The corner count has to agree because corners are compared pairwise further down. The
        // vertex counts are left out on purpose, as the two models may divide their vertices
        // differently.
        EXPECT_EQ(packed.pieces[p].corners.size(), direct.pieces[p].corners.size());
    }
    // Comparing the nodes here is what notices a socket that went missing on one side; the muzzle
    // comparison below is skipped when either model has none.
    EXPECT_EQ(packed.muzzleSocket.node, direct.muzzleSocket.node);
    EXPECT_EQ(packed.caseSocket.node, direct.caseSocket.node);
    ASSERT_EQ(packed.animations.size(), direct.animations.size());
    std::vector<Transform> a, b;
    std::vector<SkinnedVertex> sa, sb;
    for (const Animation& animation : direct.animations) {
        SCOPED_TRACE(animation.name);
        EXPECT_EQ(packed.duration(animation.name), direct.duration(animation.name));
        const float end = static_cast<float>(animation.keyTimes.back());
        // Samples the start, a point inside and the end. For 1350 ms the middle one is 499.5 ms,
        // which tests interpolation as well as stored keys. An animation with a single key at 0 is
        // sampled three times at the same moment.
        for (const float t : {0.0f, end * 0.37f, end}) {
            direct.pose(animation.name, t, 0, a);
            packed.pose(animation.name, t, 0, b);
            for (std::size_t i = 0; i < a.size(); ++i) expectNear(a[i].translation, b[i].translation, 2e-4f, direct.nodes[i].name);
            Transform ma{}, mb{};
            if (direct.muzzleTransform(a, ma) && packed.muzzleTransform(b, mb))
                expectNear(ma.translation, mb.translation, 2e-4f, "muzzle");
            // Corners index the skinned vertices; the glTF file splits vertices by texture coordinates.
            for (std::size_t p = 0; p < direct.pieces.size(); ++p) {
                // Each model is skinned with its own pose, so an error in the bones, the weights
                // or the bind pose would show in the vertices.
                skinPiece(direct.pieces[p], a, sa);
                skinPiece(packed.pieces[p], b, sb);
                // Looking at a seventh of the corners saves time. Since 7 is not a multiple of 3,
                // the samples 0, 7 and 14 fall on the first, second and third corner of their
                // triangles, so no corner position is left out.
                for (std::size_t c = 0; c < direct.pieces[p].corners.size(); c += 7) {
                    const TriangleCorner& ca = direct.pieces[p].corners[c];
                    const TriangleCorner& cb = packed.pieces[p].corners[c];
                    // Texture coordinates must come through unchanged, so they are compared
                    // exactly, while positions and normals have been through a change of space and
                    // get a tolerance.
                    EXPECT_EQ(ca.u, cb.u);
                    expectNear(sa[ca.vertex].position, sb[cb.vertex].position, 5e-4f, direct.pieces[p].name);
                    expectNear(sa[ca.vertex].normal, sb[cb.vertex].normal, 1e-3f, direct.pieces[p].name);
                }
            }
        }
    }
}

// Loads an ABC image straight from memory. The tests use it for the reference model, which thereby
// never passes through the command-line tool or its output file.
LithTechModel loadedImage(const std::vector<std::uint8_t>& image) {
    LithTechModel model;
    model.loadFromMemory(image);
    return model;
}

// One weapon with a hand fit, one with two muzzle sockets, one without sockets; each glTF layout.
TEST(PackModel, SampleViewmodelsRoundTripThroughGltfInEveryLayout) {
    const test::TempDir dir;
    const struct {
        WeaponIndex weapon;
        GltfLayout layout;
        const char* name;
    } cases[] = {{0, GltfLayout::embedded, "m4.gltf"}, {5, GltfLayout::binary, "p14.glb"}, {17, GltfLayout::external, "knife.gltf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::AbcModel description = test::sampleViewmodel(c.weapon);
        // The second argument names the socket that is exported as the muzzle. Weapon 5 has two to
        // choose from and takes barrel_tip2.
        const pack::GltfFile file = pack::viewmodelGltf(description, c.weapon == 5 ? "barrel_tip2" : "barrel_tip", c.layout, "knife.bin");
        writeBytes(dir / c.name, file.bytes);
        // In the external layout the vertex and key data lie in a second file, which has to stand
        // beside the .gltf under the name given to the exporter, here knife.bin. The other two
        // layouts carry the data themselves.
        if (c.layout == GltfLayout::external) writeBytes(dir / "knife.bin", file.buffer);
        const fs::path out = dir / (std::string(c.name) + ".ABC");
        const PackRun run = runPack(dir, {"model", std::string(weaponKeys[c.weapon]), (dir / c.name).string(), out.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(fs::exists(fs::path(out.string() + ".partial")));
        // The reference comes from the same description without the detour through glTF, so a
        // difference between the two models is due to the export or the conversion.
        const LithTechModel direct = loadedImage(test::abcImage(description));
        LithTechModel packed;
        packed.load(out);
        expectSameViewmodel(direct, packed);
        // The lengths are also held against the weapon's clip table, as matching the reference
        // alone would not show that they suit the weapon.
        EXPECT_TRUE(clipTimingProblems(packed, clipTimingList[c.weapon]).empty());
        if (c.weapon == 0) {
            ASSERT_TRUE(packed.fitsHands);
            expectNear(packed.hands[0].restOffset, direct.hands[0].restOffset, 2e-4f, "left hand");
        }
    }
}

// The animation options: renames (one source to two names), retiming and filling, and the errors
// they mend, each naming the animation, both lengths and the fix.
TEST(PackModel, AnimationsAreRenamedRetimedOrFilledOnlyWhenAsked) {
    const test::TempDir dir;
    test::AbcModel model = test::sampleViewmodel(1);  // AK47
    // Looks an animation up by its present name. The callers dereference the result, so the name
    // must exist; the search is made anew each time because a rename or an erase changes what an
    // earlier result would point to.
    const auto named = [&](const std::string& name) {
        return std::find_if(model.animations.begin(), model.animations.end(),
                            [&](const test::AbcAnimation& a) { return a.name == name; });
    };
    // The source is given three separate errors: deploy1 goes under another name, stow0 is gone
    // and deploy0 lasts twice as long as needed.
    named("deploy1")->name = "Draw";                               // 1350 ms
    model.animations.erase(named("stow0"));                        // 709 ms, missing
    for (std::uint32_t& t : named("deploy0")->keyTimes) t = t * 2;  // 959 ms becomes 1918
    writeBytes(dir / "ak.gltf", pack::viewmodelGltf(model, "barrel_tip", GltfLayout::embedded).bytes);
    const std::string source = (dir / "ak.gltf").string(), out = (dir / "ak.ABC").string();
    const std::string prefix = "velmar-pack: " + source + ": ";

    // The tool stops at the first error it meets, so the cases mend one after another. Renaming
    // Draw brings out the length of deploy0, retiming that brings out the missing stow0, and with
    // --fill the conversion succeeds. The fourth case renames from a name the file does not have.
    const struct {
        std::vector<std::string> options;
        std::string message;  // empty: converts
    } cases[] = {
        {{}, "The animation deploy1 is missing; AK47 needs it 1350 ms long: add it, rename one with --anim SRC=deploy1, or give --fill for a still pose"},
        {{"--anim", "Draw=deploy1"}, "The animation deploy0 lasts 1918 ms; AK47 needs it 959 ms long: make it 959 ms long, or give --retime to scale its keys"},
        {{"--anim", "Draw=deploy1", "--retime"}, "The animation stow0 is missing; AK47 needs it 709 ms long"},
        {{"--anim", "Nothing=deploy1"}, "--anim names the animation \"Nothing\", which the file does not have"},
        {{"--anim", "Draw=deploy1,idle1", "--retime", "--fill"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"model", "AK47", source, out};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const PackRun run = runPack(dir, arguments);
        // The text is searched for and not compared whole, so a case may give just the start of a
        // long message. The source path in front of it is part of what is checked.
        if (!c.message.empty()) {
            EXPECT_EQ(run.status, 2) << c.message;
            EXPECT_NE(run.err.find(prefix + c.message), std::string::npos) << run.err;
            expectNoOutput(out);
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        // What the tool changed on request is still reported on stderr although the run succeeds,
        // so a mistaken rename or length does not pass unnoticed.
        EXPECT_NE(run.err.find("warning: animation stow0 is missing: filled with the still bind pose, 709 ms"), std::string::npos);
        EXPECT_NE(run.err.find("warning: animation deploy0 retimed from 1918 to 959 ms"), std::string::npos);
        LithTechModel packed;
        packed.load(out);
        // An empty list means each clip of the weapon found its animation at the length the table
        // gives, including the filled and the retimed one.
        EXPECT_TRUE(clipTimingProblems(packed, clipTimingList[1]).empty());
        EXPECT_EQ(packed.duration("idle1"), 1350u);  // the second name of the renamed source
        // The filled animation holds the bind pose: the same at its start and end.
        std::vector<Transform> start, end;
        packed.pose("stow0", 0, 0, start);
        packed.pose("stow0", 709, 0, end);
        for (std::size_t i = 0; i < start.size(); ++i) expectNear(start[i].translation, end[i].translation, 0, "still");
    }
}

// Every class of broken viewmodel source: its message, exit status 2, no file.
TEST(PackModel, BrokenSourcesAreRefusedWithTheirMessageAndLeaveNoFile) {
    const test::TempDir dir;
    const test::AbcModel good = test::sampleViewmodel(1);
    // The embedded layout puts the whole model into one JSON text, so the broken variants below
    // can be made by replacing pieces of a string.
    const auto gltfText = [](const test::AbcModel& m) {
        const std::vector<std::uint8_t> bytes = pack::viewmodelGltf(m, "barrel_tip", GltfLayout::embedded).bytes;
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string text = gltfText(good);
    test::AbcModel noSockets = good;
    noSockets.sockets->erase(noSockets.sockets->begin());  // "barrel_tip": no muzzle node
    test::AbcModel wrongLength = good;
    // Ten milliseconds more on the last key lengthens the animation, as its length is the time of
    // that key. No --retime is given, so the difference is an error.
    wrongLength.animations[0].keyTimes.back() += 10;
    const std::string wrongName = wrongLength.animations[0].name;
    std::vector<std::uint8_t> glb = pack::viewmodelGltf(good, "barrel_tip", GltfLayout::binary).bytes;
    // Bytes 4 to 7 of a GLB header hold the version with the low byte first, so this one byte
    // turns 2 into 1. The four bytes before it still mark the file as a GLB.
    glb[4] = 1;  // GLB version 1
    std::string lyingLength = text;
    // Puts a 9 in front of the existing digits, so a length of 640 would become 9640. The last
    // byteLength in the text is the one of the buffer, which now claims more than it holds.
    lyingLength.replace(lyingLength.rfind("\"byteLength\": "), 14, "\"byteLength\": 9");
    std::string scaled = text;
    // Turns the first translation channel into a scale channel. The first one belongs to the first
    // animation and the first node, which is why the expected message names those two.
    scaled.replace(scaled.find("\"path\": \"translation\""), 21, "\"path\": \"scale\"");
    // A count far beyond any integer, and a fraction (the fuzzer's find: the JSON library's cast of
    // such a number to an integer is undefined).
    std::string hugeCount = text;
    // The old number becomes the value of an extra key "x", so the text remains valid JSON and the
    // refusal is about the count and not about the syntax.
    hugeCount.replace(hugeCount.find("\"count\": "), 9, "\"count\": 7.7e74, \"x\": ");
    std::string fraction = text;
    // The same trick with an index: the fraction takes its place and the old value moves to the
    // key "x".
    fraction.replace(fraction.find("\"bufferView\": "), 14, "\"bufferView\": 0.5, \"x\": ");

    const struct {
        const char* name;
        std::string contents;
        std::string message;
    } cases[] = {
        {"cut.gltf", text.substr(0, text.size() / 2), "Broken glTF: parse error"},
        {"noskin.gltf", [] {
             // The third sample effect is a rigid model, a well-formed glTF file without a skin.
             const auto b = pack::rigidGltf(test::sampleEffectModels()[2].model, GltfLayout::embedded).bytes;
             return std::string(b.begin(), b.end());
         }(), "The file has no skin: parent the meshes to an armature and export with skinning"},
        {"nomuzzle.gltf", gltfText(noSockets), "The model has no node named muzzle under a joint"},
        {"length.gltf", gltfText(wrongLength), "The animation " + wrongName + " lasts"},
        {"v1.glb", std::string(glb.begin(), glb.end()), "Broken glTF: GLB version 1 is not 2"},
        {"lying.gltf", lyingLength, "Broken glTF: buffer 0 is shorter than its byteLength"},
        {"scaled.gltf", scaled, "Animation " + good.animations[0].name + " scales the node " + good.nodes[0].name + "; viewmodel bones cannot scale"},
        {"notjson.gltf", "{\"asset\": {\"version\": \"1.0\"}}", "Broken glTF: glTF version 1.0 is not 2.x"},
        {"hugecount.gltf", hugeCount, "Broken glTF: an index, count, size or type code is not a whole number"},
        {"fraction.gltf", fraction, "Broken glTF: an index, count, size or type code is not a whole number"},
        {"missing.gltf", "", "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = dir / c.name;
        // Empty contents mean that the source is not written at all, which makes the last case a
        // missing file.
        if (!c.contents.empty()) test::writeTextFile(source, c.contents);
        const fs::path out = dir / "out.ABC";
        const PackRun run = runPack(dir, {"model", "AK47", source.string(), out.string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("velmar-pack: " + source.string() + ": " + c.message), std::string::npos) << run.err;
        expectNoOutput(out);
    }
    // An existing output is left as it was.
    test::writeTextFile(dir / "keep.ABC", "old");
    // cut.gltf is still in the directory from the loop above. The output is replaced after a
    // successful conversion and not before, so the old contents must survive this failure.
    EXPECT_EQ(runPack(dir, {"model", "AK47", (dir / "cut.gltf").string(), (dir / "keep.ABC").string()}).status, 2);
    EXPECT_EQ(readAll(dir / "keep.ABC"), "old");
}

// A public model nobody here wrote (Khronos's SimpleSkin, CC0): two joints, a strip of ten
// vertices, one rotation animation. As it stands it is refused as a knife (its joints have no
// names); named, it converts, and a joint's pose and a skinned vertex at a time between two keys
// match what the glTF definition gives, computed here by hand.
TEST(PackModel, APublicSkinnedModelConvertsAsItsDefinitionSays) {
    const test::TempDir dir;
    const fs::path source = fixture("SimpleSkin.gltf");
    // With --fill the many animations a knife needs and this file lacks are no reason to refuse
    // it, which leaves the unnamed joint as the error to report.
    const PackRun refused = runPack(dir, {"model", "Knife", source.string(), (dir / "k.ABC").string(), "--fill"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("The skeleton has no joint named knifebone: name the weapon's root bone knifebone"),
              std::string::npos) << refused.err;
    expectNoOutput(dir / "k.ABC");

    // The file is read in-process so that its joints can be named in memory and the fixture stays
    // as published. Nodes 1 and 2 are the joints; the size checks guard the indexing.
    pack::GltfAsset asset = pack::readGltf(source);
    ASSERT_EQ(asset.nodes.size(), 3u);
    ASSERT_EQ(asset.animations.size(), 1u);
    asset.nodes[1].name = "knifebone";
    asset.nodes[2].name = "tip";
    pack::ModelOptions options;
    options.fill = true;
    // The file's one animation becomes idle0, and the fill option stands in for the others.
    // Without --retime it keeps its own length of 5500 ms.
    options.renames[asset.animations[0].name] = {"idle0"};
    std::vector<std::string> warnings;
    const LithTechModel model = loadedImage(test::abcImage(pack::viewmodelFromGltf(asset, 17, options, warnings)));
    EXPECT_EQ(model.duration("idle0"), 5500u);
    // At 250 ms the tip is halfway from 0 to 45 degrees about z: 22.5 degrees, slerped.
    const double angle = 22.5 * 3.14159265358979 / 180, units = 1 / 0.065;
    std::vector<Transform> pose;
    model.pose("idle0", 250, 0, pose);
    ASSERT_EQ(pose.size(), 2u);
    expectNear(pose[1].translation, {0, static_cast<float>(units), 0}, 1e-4f, "tip");
    // Mirrored into the model's left-handed space, the turn about z goes the other way.
    EXPECT_NEAR(pose[1].rotation.z, -std::sin(angle / 2), 2e-3);
    // A quaternion holds half of the turn: for 22.5 degrees that is 11.25, so z is about -0.195
    // and w about 0.981.
    EXPECT_NEAR(pose[1].rotation.w, std::cos(angle / 2), 2e-3);
    // Vertex 9, (0.5, 2, 0), wholly on the tip: turned about the tip's origin (0, 1, 0).
    std::vector<SkinnedVertex> skinned;
    skinPiece(model.pieces.at(0), pose, skinned);
    // Relative to the tip's origin the vertex is (0.5, 1). The turn takes it to (0.079, 1.115),
    // adding the origin gives y = 2.115, and x changes sign for the mirrored space. In model units
    // that is about (-1.219, 32.542).
    const Vec3 expected{static_cast<float>(-(0.5 * std::cos(angle) - 1.0 * std::sin(angle)) * units),
                        static_cast<float>((0.5 * std::sin(angle) + 1.0 * std::cos(angle) + 1.0) * units), 0};
    bool found = false;
    // The vertex is searched for by its position because its index in the converted piece need not
    // be the one in the source.
    for (const SkinnedVertex& v : skinned)
        if (std::fabs(v.position.x - expected.x) < 0.05f && std::fabs(v.position.y - expected.y) < 0.05f) found = true;
    EXPECT_TRUE(found) << "no vertex at " << expected.x << ", " << expected.y;
}

TEST(PackRigid, EffectModelsRoundTripAndAKindIsRequired) {
    const test::TempDir dir;
    const std::vector<test::SampleEffectModel> effects = test::sampleEffectModels();  // flash, flash5, shell, grenade
    // Runs parallel to the sample effects: entry i is the kind passed to the tool for model i, so
    // the two orders have to agree.
    const char* kinds[] = {"flash", "flash5", "shell", "grenade"};
    for (std::size_t i = 0; i < effects.size(); ++i) {
        SCOPED_TRACE(kinds[i]);
        writeBytes(dir / "fx.glb", pack::rigidGltf(effects[i].model, GltfLayout::binary).bytes);
        const fs::path out = dir / "fx.ABC";
        ASSERT_EQ(runPack(dir, {"rigid", kinds[i], (dir / "fx.glb").string(), out.string()}).status, 0);
        const std::vector<std::uint8_t> direct = test::abcImage(effects[i].model);
        // The two flash kinds are read as muzzle meshes with a main and a side part, the shell and
        // the grenade as plain rigid models. Vertices are compared index by index, so the
        // conversion also has to keep their order.
        if (i < 2) {
            const MuzzleMesh a = readMuzzleMeshFromMemory(direct, true), b = readMuzzleMesh(out, true);
            ASSERT_EQ(a.main.size(), b.main.size());
            ASSERT_EQ(a.side.size(), b.side.size());
            for (std::size_t v = 0; v < a.main.size(); ++v) {
                expectNear(a.main[v].position, b.main[v].position, 2e-5f, "flash");
                EXPECT_EQ(a.main[v].u, b.main[v].u);
            }
        } else {
            const std::vector<RigidVertex> a = readRigidModelFromMemory(direct), b = readRigidModel(out);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t v = 0; v < a.size(); ++v) {
                expectNear(a[v].position, b[v].position, 2e-5f, "rigid");
                expectNear(a[v].normal, b[v].normal, 1e-5f, "rigid");
            }
        }
    }
    // fx.glb is the grenade left by the last round and converts well under its own kind, so the
    // unknown kind is what is refused here.
    EXPECT_EQ(runPack(dir, {"rigid", "rocket", (dir / "fx.glb").string(), (dir / "r.ABC").string()}).status, 2);
    expectNoOutput(dir / "r.ABC");
}

// ---------------------------------------------------------------------------------------------
// texture

// Texel (x, y) of level 0 as 0xAARRGGBB, decoded by the software device's own block decoder.
std::uint32_t texel(const std::vector<std::uint8_t>& dtx, std::uint32_t x, std::uint32_t y) {
    // Copies the texture into the simulated device's pixel record for each call and lets its
    // decoder read one texel, so block formats and plain pixels are compared through the same
    // function.
    const DtxHeader header = dtxHeader(dtx);
    sim::SimPixels pixels;
    pixels.width = header.width;
    pixels.height = header.height;
    pixels.format = header.format == DtxFormat::bgra ? D3DFMT_A8R8G8B8 : header.format == DtxFormat::bc1 ? D3DFMT_DXT1 : D3DFMT_DXT5;
    // Bytes in a row of pixels, or in a row of 4 x 4 blocks with the width rounded up to whole
    // blocks. At a width of 128 that is 512 for plain pixels, 32 * 8 = 256 for BC1 and 32 * 16 =
    // 512 for BC3.
    pixels.pitch = header.format == DtxFormat::bgra ? header.width * 4 : (header.width + 3) / 4 * (header.format == DtxFormat::bc1 ? 8 : 16);
    // Takes everything after the header. Smaller levels follow level 0, so their bytes come along
    // but are not reached by a read within width and height.
    pixels.bytes.assign(dtx.begin() + dtxHeaderSize, dtx.end());
    return pixels.read(x, y);
}

// A smooth photograph-like image (gradients and soft shapes), with or without alpha.
test::Canvas photo(std::uint32_t w, std::uint32_t h, bool alpha) {
    test::Canvas canvas(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const double fx = x / double(w), fy = y / double(h);
            // Clamps to 0..1 and rounds to the nearest code: 0.5 gives 127.5 + 0.5 = 128.
            const auto channel = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
            const std::uint32_t r = channel(0.5 + 0.4 * std::sin(fx * 5 + fy * 2));
            const std::uint32_t g = channel(fy * 0.8 + 0.1 * std::cos(fx * 9));
            const std::uint32_t b = channel(0.3 + 0.5 * fx * fy);
            // Alpha falls from 255 in the left column to 2 in the last one of a 128-wide picture,
            // since 1 / 128 * 255 + 0.5 cuts to 2. No texel is fully transparent.
            const std::uint32_t a = alpha ? channel(1 - fx) : 255;
            canvas.set(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), a << 24 | r << 16 | g << 8 | b);
        }
    return canvas;
}

// The picture as the image file a modder's editor writes: "png" (the project's writer), or through
// stb_image_write a JPEG (quality 95, opaque), an RLE TGA (with alpha) or a 24-bit BMP (opaque).
std::vector<std::uint8_t> imageFileOf(const test::Canvas& canvas, std::string_view container) {
    if (container == "png") return pack::pngOfBgra(canvas.width, canvas.height, canvas.bgra);
    // TGA is the one stb format here that is written with alpha. For JPEG and BMP the alpha is
    // dropped, so their pictures must be opaque to compare equal later.
    const int channels = container == "tga" ? 4 : 3;
    std::vector<std::uint8_t> pixels;
    for (std::size_t i = 0; i < canvas.bgra.size(); i += 4) {
        // The canvas stores blue first, while stb_image_write expects red first, so the colour
        // bytes are turned round.
        pixels.insert(pixels.end(), {canvas.bgra[i + 2], canvas.bgra[i + 1], canvas.bgra[i]});
        if (channels == 4) pixels.push_back(canvas.bgra[i + 3]);
    }
    std::vector<std::uint8_t> out;
    // stb hands the file over in pieces, so each call appends. The lambda captures nothing, as it
    // has to convert to a plain function pointer; the vector comes in through the context pointer.
    const auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    const int w = static_cast<int>(canvas.width), h = static_cast<int>(canvas.height);
    if (container == "jpg") stbi_write_jpg_to_func(append, &out, w, h, channels, pixels.data(), 95);
    if (container == "tga") stbi_write_tga_to_func(append, &out, w, h, channels, pixels.data());
    if (container == "bmp") stbi_write_bmp_to_func(append, &out, w, h, channels, pixels.data());
    return out;
}

TEST(PackTexture, PngJpegTgaAndBmpBecomeEveryLevelInTheChosenFormatCloseToTheirSource) {
    const test::TempDir dir;
    // The container comes last and defaults to png, so most rows leave it out. Eight levels are
    // the full chain of 128 x 64: widths 128, 64, 32, 16, 8, 4, 2 and 1.
    const struct {
        bool alpha;
        std::vector<std::string> options;
        DtxFormat format;
        double minPsnr;  // over the colour channels of level 0; 0 for exact
        std::uint16_t levels;
        const char* container = "png";
    } cases[] = {
        {false, {}, DtxFormat::bc1, 35, 8, "jpg"},
        {false, {}, DtxFormat::bc1, 35, 8},
        {true, {}, DtxFormat::bc3, 35, 8},
        {true, {"--format", "bgra", "--no-mips"}, DtxFormat::bgra, 0, 1},
        {true, {"--format", "bgra", "--no-mips"}, DtxFormat::bgra, 0, 1, "tga"},
        {false, {"--format", "bgra", "--no-mips"}, DtxFormat::bgra, 0, 1, "bmp"},
        {false, {"--format", "bc3", "--mip-filter", "gamma"}, DtxFormat::bc3, 35, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.container);
        const test::Canvas source = photo(128, 64, c.alpha);
        const fs::path in = dir / (std::string("in.") + c.container);
        writeBytes(in, imageFileOf(source, c.container));
        std::vector<std::string> arguments{"texture", in.string(), (dir / "out.DTX").string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(runPack(dir, arguments).status, 0);
        const std::vector<std::uint8_t> dtx = bytesOf(dir / "out.DTX");
        checkDtx(dtx);
        const DtxHeader header = dtxHeader(dtx);
        EXPECT_EQ(header.format, c.format);
        EXPECT_EQ(header.levels, c.levels);
        // The header plus the bytes of the expected levels must be the whole file, so a missing
        // level or trailing bytes fail here.
        EXPECT_EQ(dtx.size(), dtxHeaderSize + test::dtxPixelBytes(static_cast<std::uint8_t>(c.format), 128, 64, c.levels));
        double squared = 0;
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 128; ++x) {
                const std::uint32_t got = texel(dtx, x, y);
                const std::uint8_t* want = &source.bgra[(y * 128 + x) * 4];
                // Steps through blue, green and red on both sides: shifting 0xAARRGGBB by 8 * k
                // yields blue first, the same order as the canvas bytes.
                for (int k = 0; k < 3; ++k) {
                    const double d = double((got >> (8 * k)) & 0xFF) - want[k];
                    squared += d * d;
                }
                // Alpha is compared for plain pixels and BC3. Plain pixels must match exactly, and
                // BC3 may be off by up to 6 codes.
                if (c.format != DtxFormat::bc1) {
                    EXPECT_NEAR(double(got >> 24), want[3], c.minPsnr == 0 ? 0 : 6);
                }
            }
        const double mse = squared / (128 * 64 * 3);
        // The exact cases are checked on the error itself, because the decibel formula divides by
        // it. For the others 35 dB allows a mean squared error of about 20.6, or some 4.5 codes.
        if (c.minPsnr == 0) EXPECT_EQ(mse, 0);
        else EXPECT_GE(10 * std::log10(255.0 * 255.0 / mse), c.minPsnr);
    }
}

// Mip levels average in linear light: black and white stripes become the sRGB code of half the
// light (188), not half the code (128).
TEST(PackTexture, LevelsAreAveragedInLinearLight) {
    const test::TempDir dir;
    // Four by four pixels whose columns alternate between black and white, so each 2 x 2 group
    // averaged for level 1 holds equal numbers of both.
    test::Canvas stripes(4, 4);
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 4; ++x) stripes.set(x, y, x % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    writeBytes(dir / "s.png", pack::pngOfBgra(4, 4, stripes.bgra));
    ASSERT_EQ(runPack(dir, {"texture", (dir / "s.png").string(), (dir / "s.DTX").string(), "--format", "bgra"}).status, 0);
    const std::vector<std::uint8_t> dtx = bytesOf(dir / "s.DTX");
    // Level 0 takes 4 * 4 * 4 = 64 bytes in this format, so level 1 begins 64 bytes after the
    // header.
    EXPECT_EQ(dtx[dtxHeaderSize + 64], 188);  // level 1, first texel, blue
    ASSERT_EQ(runPack(dir, {"texture", (dir / "s.png").string(), (dir / "g.DTX").string(), "--format", "bgra",
                            "--mip-filter", "gamma"}).status, 0);
    // With the gamma filter the codes themselves are averaged: 127.5, rounded to 128.
    EXPECT_EQ(bytesOf(dir / "g.DTX")[dtxHeaderSize + 64], 128);
}

// A PNG as libpng decodes it with its plain transforms (palette and grey expanded, 16 bits cut to
// 8, alpha added where there is none, BGR order), the stored values taken as they are: like the
// tool, it applies no gAMA correction (the PngSuite images declare a gamma of 1.0).
struct PngSource {
    std::string bytes;
    std::size_t at = 0;
};

// libpng expects a read callback to deliver the full size or not to return. png_error jumps back
// to the setjmp in libpngBgra, so the copy is not reached when too few bytes are left.
void readPngBytes(png_structp png, png_bytep out, png_size_t size) {
    PngSource& source = *static_cast<PngSource*>(png_get_io_ptr(png));
    if (size > source.bytes.size() - source.at) png_error(png, "cut short");
    std::memcpy(out, source.bytes.data() + source.at, size);
    source.at += size;
}

std::vector<std::uint8_t> libpngBgra(const fs::path& path) {
    PngSource source{readAll(path)};
    std::vector<std::uint8_t> out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp returns a second time, with a value other than zero, when libpng reports an error.
    // The empty result then fails the caller's size check.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, &source, readPngBytes);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // Lets png_read_image combine the passes of an interlaced file such as ibasn0g08.png into
    // whole rows.
    png_set_interlace_handling(png);
    // Has to come after the transforms and before the rows are read, so that libpng lays the rows
    // out with four bytes to a pixel, as the buffer below assumes.
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    out.resize(std::size_t{width} * height * 4);
    std::vector<png_bytep> rows(height);
    // The row pointers lead into the output buffer, so that buffer must have its final size before
    // this and must not grow until the image is read.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.data() + std::size_t{y} * width * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

// Public PNG test images nobody here wrote (PngSuite): every colour type decodes to what libpng,
// an independent decoder, makes of it; images with alpha become BC3 by default, opaque ones BC1.
TEST(PackTexture, PngSuiteImagesMatchLibpngsDecode) {
    const test::TempDir dir;
    const struct {
        const char* name;
        bool alpha;
    } cases[] = {{"basn6a08.png", true}, {"basn3p08.png", false}, {"ibasn0g08.png", false},
                 {"basn4a08.png", true}, {"basn2c08.png", false}, {"basn0g16.png", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> expected = libpngBgra(fixture(c.name));
        ASSERT_EQ(expected.size(), 32u * 32 * 4);
        // Plain pixels without mips lose nothing, so the bytes after the header can be compared
        // directly with libpng's.
        ASSERT_EQ(runPack(dir, {"texture", fixture(c.name).string(), (dir / "exact.DTX").string(), "--format", "bgra",
                                "--no-mips"}).status, 0);
        const std::vector<std::uint8_t> dtx = bytesOf(dir / "exact.DTX");
        ASSERT_EQ(dtx.size(), dtxHeaderSize + expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), dtx.begin() + dtxHeaderSize));
        // The second conversion gives no format, which leaves the choice between BC1 and BC3 to
        // the tool.
        ASSERT_EQ(runPack(dir, {"texture", fixture(c.name).string(), (dir / "auto.DTX").string()}).status, 0);
        EXPECT_EQ(dtxHeader(bytesOf(dir / "auto.DTX")).format, c.alpha ? DtxFormat::bc3 : DtxFormat::bc1);
        EXPECT_EQ(dtxHeader(bytesOf(dir / "auto.DTX")).levels, 6);  // 32 x 32 down to 1 x 1
    }
}

TEST(PackTexture, SizesTheLoaderOrDirect3DRefusesAreRefusedWithWhatToResizeTo) {
    const test::TempDir dir;
    // Each row breaks one rule: 4100 and 4 are both multiples of 4, so just the side limit
    // applies; 30 rounds up to 32 for whole blocks; and 256 x 256 is an ordinary size that is
    // refused because the output is named OrsaHud.DTX.
    const struct {
        std::uint32_t w, h;
        std::vector<std::string> options;
        std::string out;
        std::string message;
    } cases[] = {
        {4100, 4, {"--format", "bgra"}, "big.DTX", "The image is 4100 x 4; a texture side is at most 4096: resize it to 4096 x 4 or less"},
        {30, 30, {}, "odd.DTX", "The image is 30 x 30; Direct3D 9 needs the sides of a BC1/BC3 texture in multiples of 4: resize it to 32 x 32, or give --format bgra"},
        {256, 256, {}, "OrsaHud.DTX", "The HUD atlas is 256 x 256; it must be exactly 512 x 256: resize the canvas to 512 x 256"},
    };
    for (const auto& c : cases) {
        const test::Canvas image(c.w, c.h, 0xFF808080u);
        writeBytes(dir / "in.png", pack::pngOfBgra(c.w, c.h, image.bgra));
        std::vector<std::string> arguments{"texture", (dir / "in.png").string(), (dir / c.out).string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const PackRun run = runPack(dir, arguments);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find("velmar-pack: " + (dir / "in.png").string() + ": " + c.message), std::string::npos) << run.err;
        expectNoOutput(dir / c.out);
    }
    test::writeTextFile(dir / "text.png", "not a picture");
    // The name ends in .png but the contents are plain text, so the extension alone does not get a
    // file accepted.
    const PackRun run = runPack(dir, {"texture", (dir / "text.png").string(), (dir / "t.DTX").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("Not a readable PNG, TGA, JPEG or BMP image"), std::string::npos);
    expectNoOutput(dir / "t.DTX");
}

// ---------------------------------------------------------------------------------------------
// sound

// A WAV "fmt " + "data" image of raw sample bytes.
std::vector<std::uint8_t> wavOf(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                const std::vector<std::uint8_t>& data) {
    // The format chunk takes the rate first and the tag last, unlike this function's own
    // parameters. The tags used in these tests are 1 for PCM, 3 for float and 6 for A-law.
    test::WavChunk format = test::formatChunk(rate, channels, bits, tag);
    return test::riffImage({format, test::rawChunk("data", data)});
}

// A 1 kHz sine at half scale, `seconds` long, in every channel, as `bits`-bit PCM or float.
std::vector<std::uint8_t> sineData(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, bool floats, double seconds) {
    std::vector<std::uint8_t> out;
    const auto frames = static_cast<std::size_t>(rate * seconds);
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = 0.5 * std::sin(2 * 3.14159265358979 * 1000.0 * i / rate);
        for (std::uint16_t c = 0; c < channels; ++c) {
            if (floats) {
                const float f = static_cast<float>(v);
                const auto* p = reinterpret_cast<const std::uint8_t*>(&f);
                out.insert(out.end(), p, p + 4);
            } else if (bits == 8) {
                // Samples of 8 bits are unsigned in a WAV file with silence at 128, so the peaks
                // of the half-scale sine are 128 + 64 = 192 and 128 - 64 = 64.
                out.push_back(static_cast<std::uint8_t>(std::lround(v * 127) + 128));
            } else {
                // Scales to the largest positive value of the width: at 16 bits 0.5 * 32767 rounds
                // to 16384. The shift is done in 64 bits so that a width of 32 does not overflow.
                const auto s = static_cast<std::int32_t>(std::llround(v * static_cast<double>((std::int64_t{1} << (bits - 1)) - 1)));
                // Writes the low byte first and as many bytes as the width needs, so 24-bit
                // samples take three.
                for (int b = 0; b < bits / 8; ++b) out.push_back(static_cast<std::uint8_t>(s >> (8 * b)));
            }
        }
    }
    return out;
}

TEST(PackSound, AnyPcmOrFloatWavBecomesMono16BitAtTheRateAskedKeepingItsLevel) {
    const test::TempDir dir;
    // Covers 8, 16, 24 and 32-bit PCM and 32-bit float, one, two and six channels, and rates going
    // up, going down and staying the same.
    const struct {
        std::uint16_t tag, channels, bits;
        std::uint32_t rate, outRate;
    } cases[] = {
        {1, 2, 16, 48000, 22050}, {1, 1, 24, 96000, 44100}, {3, 6, 32, 44100, 18000}, {1, 1, 8, 11025, 22050},
        {1, 1, 32, 22050, 22050},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.channels) + " channels, " + std::to_string(c.rate));
        writeBytes(dir / "in.wav", wavOf(c.tag, c.channels, c.rate, c.bits, sineData(c.rate, c.channels, c.bits, c.tag == 3, 0.5)));
        const PackRun run = runPack(dir, {"sound", (dir / "in.wav").string(), (dir / "out.wav").string(), "--rate",
                                          std::to_string(c.outRate)});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::uint8_t> wav = bytesOf(dir / "out.wav");
        // Holds for an even file size, so that what follows the 44-byte header divides into whole
        // 16-bit samples.
        ASSERT_EQ(wav.size(), 44 + 2 * ((wav.size() - 44) / 2));
        EXPECT_EQ(wav[22], 1);  // mono
        EXPECT_EQ(wav[24] | wav[25] << 8 | wav[26] << 16, static_cast<int>(c.outRate));
        EXPECT_FALSE(loadWavImage(wav).empty());  // the plug-in's loader takes it
        const std::size_t samples = (wav.size() - 44) / 2;
        // Half a second in must be half a second out: 11025 samples at 22050 Hz. Two samples are
        // allowed for rounding in the resampling.
        EXPECT_NEAR(double(samples), c.outRate * 0.5, 2);
        // The level away from the edges: a half-scale sine's RMS is 0.3536 of full scale.
        double sum = 0;
        std::size_t n = 0;
        // Leaves out the first and the last tenth, where a resampler has samples on one side only
        // and the level may dip.
        for (std::size_t i = samples / 10; i < samples * 9 / 10; ++i, ++n) {
            const double v = static_cast<std::int16_t>(wav[44 + 2 * i] | wav[45 + 2 * i] << 8) / 32768.0;
            sum += v * v;
        }
        // A sine with a peak of 0.5 has an RMS of 0.5 / sqrt(2) = 0.3536. The channels all carry
        // the same sine, so mixing them down by averaging keeps that level while adding them up
        // would not.
        EXPECT_NEAR(std::sqrt(sum / n), 0.3536, 0.004);
    }
    // Mono 16-bit at the output rate is kept sample for sample, without dither.
    test::WavDescription plain{.sampleRate = 22050, .samples = {0, 1, -1, 32767, -32768, 1234}};
    writeBytes(dir / "plain.wav", test::wavImage(plain));
    ASSERT_EQ(runPack(dir, {"sound", (dir / "plain.wav").string(), (dir / "same.wav").string()}).status, 0);
    EXPECT_EQ(bytesOf(dir / "same.wav"), test::wavImage(plain));
}

TEST(PackSound, BrokenOrOverlongSoundsAreRefusedWithTheirMessageAndLeaveNoFile) {
    const test::TempDir dir;
    std::vector<std::uint8_t> cut = wavOf(1, 1, 22050, 16, sineData(22050, 1, 16, false, 0.1));
    // Takes 100 bytes off the end while the data chunk still states its old size, which is where
    // the number in the expected message comes from.
    cut.resize(cut.size() - 100);
    // Four float samples, two of them beyond full scale at 1.5 and -1.5, which gives the count in
    // the clipping warning.
    const std::vector<std::uint8_t> loud = wavOf(3, 1, 22050, 32, [] {
        std::vector<std::uint8_t> d;
        for (const float f : {0.0f, 1.5f, -1.5f, 0.5f}) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(&f);
            d.insert(d.end(), p, p + 4);
        }
        return d;
    }());
    // The long sound holds 44100 * 2 * 12 = 1058400 bytes, over the 1048576 of 1 MiB. Less a
    // 44-byte header that leaves room for 11.888 s, which the message cuts to 11.88 so that the
    // advice fits.
    const struct {
        const char* name;
        std::vector<std::uint8_t> contents;
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {"cut.wav", cut, {}, "The WAV file's data chunk is cut short: 100 bytes are missing; export the file again"},
        {"long.wav", wavOf(1, 1, 44100, 16, std::vector<std::uint8_t>(44100 * 2 * 12, 0)), {"--rate", "44100"},
         "The sound lasts 12.00 s; at 44100 Hz that is over the 1 MiB a sound file may hold: shorten it to 11.88 s or less, or use a lower --rate"},
        {"alaw.wav", wavOf(6, 1, 8000, 8, {1, 2, 3, 4}), {}, "The WAV file holds format 6 at 8 bits"},
        {"text.ogg", {'O', 'g', 'g', 'S', 0, 0}, {}, "Not a readable OGG Vorbis file"},
        {"data.bin", {1, 2, 3, 4, 5}, {}, "Not a WAV, FLAC or OGG Vorbis file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / c.name, c.contents);
        std::vector<std::string> arguments{"sound", (dir / c.name).string(), (dir / "out.wav").string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const PackRun run = runPack(dir, arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("velmar-pack: " + (dir / c.name).string() + ": " + c.message), std::string::npos) << run.err;
        expectNoOutput(dir / "out.wav");
    }
    // A level over full scale is written clipped, and said.
    writeBytes(dir / "loud.wav", loud);
    // Clipping is a warning and not an error, so the status is 0 and the file is kept.
    const PackRun run = runPack(dir, {"sound", (dir / "loud.wav").string(), (dir / "loud-out.wav").string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("warning: 2 samples clipped at full scale"), std::string::npos) << run.err;
    // The same file has just been converted, so the rate of 48000 is what is refused here.
    EXPECT_EQ(runPack(dir, {"sound", (dir / "loud.wav").string(), (dir / "x.wav").string(), "--rate", "48000"}).status, 2);
}


// Reads 16-bit samples, low byte first, from behind a 44-byte header, which is the layout the tool
// writes. The bound of i + 1 skips an odd last byte.
std::vector<std::int16_t> samplesOf(const std::vector<std::uint8_t>& wav) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2) out.push_back(static_cast<std::int16_t>(wav[i] | wav[i + 1] << 8));
    return out;
}

TEST(PackSound, FlacDecodesLosslesslyAndVorbisCloseToItsSource) {
    const test::TempDir dir;
    // The same tone in three containers goes through the same conversion, so the WAV result can
    // serve as the reference for the other two.
    for (const char* type : {"wav", "flac", "ogg"}) {
        const PackRun run = runPack(dir, {"sound", fixture(std::string("tone-44100-stereo.") + type).string(),
                                          (dir / (std::string(type) + ".wav")).string()});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const std::vector<std::uint8_t> wav = bytesOf(dir / "wav.wav");
    EXPECT_EQ(bytesOf(dir / "flac.wav"), wav);  // the same samples, so the same bytes
    const std::vector<std::int16_t> a = samplesOf(wav), b = samplesOf(bytesOf(dir / "ogg.wav"));
    // Both sounds must have the same length, and sample i is compared with sample i, so a decoder
    // that shifts the sound in time would count as noise.
    ASSERT_EQ(a.size(), b.size());
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        signal += double(a[i]) * a[i];
        noise += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    }
    // The ratio of the energies in decibels: 20 dB means that the difference carries less than a
    // hundredth of the signal's energy.
    EXPECT_GT(10 * std::log10(signal / noise), 20.0);
}

// ---------------------------------------------------------------------------------------------
// build

TEST(PackBuild, TheSamplePackSourcesBuildIntoAValidatedPackAndABadManifestLeavesNothing) {
    const test::TempDir dir;
    // The sample pack tool writes a finished pack and, with --sources, the editable files and the
    // pack.ini they are built from. The tests below work on that source directory.
    ASSERT_EQ(test::runTool("velmar-samplepack", {(dir / "direct").string(), "--sources", (dir / "src").string()}).status, 0);
    const PackRun run = runPack(dir, {"build", (dir / "src" / "pack.ini").string(), (dir / "out").string(), "--no-preview"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("pack ok"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out" / "Velmar.partial"));
    std::size_t files = 0;
    // Adds 1 for a regular file and 0 for a directory, over all levels of the pack.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir / "out" / "Velmar")) files += entry.is_regular_file();
    // The pack holds one model per weapon, one file per image and one per sound, so a stray file
    // left by the build is noticed as well as a missing one.
    EXPECT_EQ(files, weaponCount + std::size(imageFiles) + soundCount);
    EXPECT_EQ(test::runTool("velmar-check", {(dir / "out" / "Velmar").string()}).status, 0);
    // The sounds came from 48 kHz stereo and are mono at the sample pack's own rates.
    const std::vector<std::uint8_t> shot = bytesOf(soundPath(dir / "out" / "Velmar" / "sounds", "CarbineFire_Shot.wav"));
    // The size is a fatal check because the header bytes are indexed right after it, and bytesOf
    // gives an empty vector for a missing file.
    ASSERT_GT(shot.size(), 44u);
    EXPECT_EQ(shot[22], 1);
    EXPECT_EQ(shot[24] | shot[25] << 8, 22050);

    // A manifest whose last file cannot be made: nothing of the new pack, the old one kept.
    std::string manifest = test::readTextFile(dir / "src" / "pack.ini");
    // Each text takes the place of the manifest from the entry for CarbineClip_Out.wav onwards: a
    // source that does not exist, a sound name the plug-in does not know and a section for an
    // unknown weapon.
    const struct {
        std::string extra;
        std::string message;
    } cases[] = {
        {"CarbineClip_Out.wav = sounds/missing.wav\n", "src/sounds/missing.wav: No such file"},
        {"Unknown.wav = sounds/CarbineClip_Out.wav\n", "\"Unknown.wav\" is not one of the plug-in's sound names"},
        {"[Bazooka]\nmodel = x.gltf\n", "unknown section [Bazooka]"},
    };
    for (const auto& c : cases) {
        test::writeTextFile(dir / "src" / "bad.ini", manifest.substr(0, manifest.find("CarbineClip_Out.wav =")) + c.extra);
        // Builds into the directory that already holds the good pack, so a failure has something
        // to damage.
        const PackRun bad = runPack(dir, {"build", (dir / "src" / "bad.ini").string(), (dir / "out").string(), "--no-preview"});
        EXPECT_EQ(bad.status, 2) << c.message;
        EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
        EXPECT_FALSE(fs::exists(dir / "out" / "Velmar.partial"));
        // Checking the old pack again after each failure shows that it is still complete and
        // valid, and not merely present.
        EXPECT_EQ(test::runTool("velmar-check", {(dir / "out" / "Velmar").string()}).status, 0);
    }
    // A pack that fails validation (no M4A1 model) is not put in place either.
    test::writeTextFile(dir / "src" / "nom4.ini", "[hands]\ntexture = textures/VA_TYPEB0.png\n");
    // Uses a directory without an earlier pack, so finding no Velmar there proves that the invalid
    // one was not put in place.
    const PackRun invalid = runPack(dir, {"build", (dir / "src" / "nom4.ini").string(), (dir / "fresh").string(), "--no-preview"});
    EXPECT_EQ(invalid.status, 2);
    EXPECT_NE(invalid.err.find("the pack fails validation"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "fresh" / "Velmar"));
    EXPECT_FALSE(fs::exists(dir / "fresh" / "Velmar.partial"));
}

}  // namespace
}  // namespace trevik
