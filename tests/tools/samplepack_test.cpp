// velmar-samplepack: the same bytes on every run, accepted by the validator, and complete: every
// viewmodel identifies as its weapon and moves in every animation, every sound is there, the HUD
// atlas has art in its rectangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "lithtech/asset_reading.h"
#include "lithtech/dtx.h"
#include "lithtech/model.h"
#include "lithtech/skinning.h"
#include "render/drawing_fixture.h"
#include "render/image_files.h"
#include "support/sample_pack.h"
#include "support/temp_dir.h"
#include "tools/tool_runner.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {
namespace {

namespace fs = std::filesystem;

// Runs the pack generator as a separate process and checks its output from three sides: raw bytes
// and the validator's verdict, the contents as the project's own loaders read them, and the
// picture the renderer draws. The content tests read one pack on disk, which their fixture writes
// before the first of them and drops after the last. The picture test goes another way: one loaded
// renderer draws each weapon on a fresh software device, and the resulting pixels are kept so that
// the weapons can be compared in pairs at the end.
std::map<std::string, std::string> packContents(const fs::path& root) {
    std::map<std::string, std::string> files;
    // Keys are paths relative to the root with forward slashes, so packs in different folders can
    // be compared. The sorted map also removes the directory iteration order, which is
    // unspecified.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).generic_string()] = test::readTextFile(entry.path());
    return files;
}

TEST(SamplePack, TwoRunsWriteTheSameBytesAndTheValidatorAcceptsThem) {
    const test::TempDir first, second;
    ASSERT_EQ(test::runTool("velmar-samplepack", {(first.path() / "Velmar").string()}).status, 0);
    ASSERT_EQ(test::runTool("velmar-samplepack", {(second.path() / "Velmar").string()}).status, 0);
    const auto a = packContents(first.path() / "Velmar");
    const auto b = packContents(second.path() / "Velmar");
    // Equality alone would also hold for two packs that lack the same file, so the count is pinned
    // too: one file per viewmodel, image and sound, and nothing extra.
    EXPECT_EQ(a.size(), weaponCount + std::size(imageFiles) + soundCount);
    // Compared inside EXPECT_TRUE so that a failure does not print the binary contents of both
    // maps, as EXPECT_EQ would.
    EXPECT_TRUE(a == b);

    const test::ToolResult check = test::runTool("velmar-check", {(first.path() / "Velmar").string()});
    EXPECT_EQ(check.status, 0);
    ASSERT_FALSE(check.lines.empty());
    EXPECT_EQ(check.lines.back(), "pack ok");
}

// The tests share this one pack, so they may only read it; a test that changed a file would affect
// those run after it.
class SamplePackContents : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        test::writeSamplePack(dir_->path());
    }
    static void TearDownTestSuite() {
        // Resetting the pointer matters when the suite runs again in the same process, as with
        // gtest's repeat option: setup then starts from null.
        delete dir_;
        dir_ = nullptr;
    }
    static fs::path root() { return dir_->path(); }

    // Loads from disk on each call and returns a model of its own, so a test can keep it without
    // affecting another.
    static LithTechModel viewmodel(WeaponIndex w) {
        LithTechModel model;
        model.load(root() / viewmodelPaths[w]);
        return model;
    }

private:
    static test::TempDir* dir_;
};

test::TempDir* SamplePackContents::dir_ = nullptr;

bool hasPiece(const LithTechModel& model, const std::string& name) {
    return std::any_of(model.pieces.begin(), model.pieces.end(), [&](const ModelPiece& p) { return p.name == name; });
}

TEST_F(SamplePackContents, ViewmodelsCarryTheBonesSocketsAndPiecesThePluginUses) {
    // What is expected of one weapon. The names are compared exactly, including case, and
    // switchedPieces lists pieces that must be present, not the full set.
    struct Case {
        const char* root;
        const char* selector;  // nullptr: no selector bone
        std::vector<std::string> switchedPieces;
    };
    const std::vector<std::string> magazine{"clip0", "clip1", "topbullet"};
    // Takes its list by value, so each row gets its own copy with the three magazine pieces
    // appended.
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), magazine.begin(), magazine.end());
        return more;
    };
    // Rows are in WeaponIndex order, and the loop below pairs them by position. A new weapon needs
    // its row at the same index: a row left out at the end would compile, but with a null root
    // name.
    const Case cases[weaponCount] = {
        {"j_M4", "j_safety", magazine},
        {"ak47_b", "j_safety", magazine},
        {"J_P90", "joint2", with({"bHandL_zTex1"})},
        {"m240_b", "j_safety",
         with({"bull1", "bull2", "bull3", "bull4", "bull5", "bull6", "bull7", "bull8", "bull9", "bull10"})},
        {"beretta_b", "safety_b", magazine},
        {"j_paraord", "j_safety", with({"silencer"})},
        {"DesertEagle_b", "j_safety", magazine},
        {"mp5pdw", "j_safety", with({"clip2"})},
        {"j_UMP", "j_safety", with({"taclight"})},
        {"LAW_b", "j_safety", {}},
        {"hk69a1_b", "j_safety", {}},
        {"j_AW", "j_safety", with({"scope0"})},
        {"psg1", "j_safety", magazine},
        {"j_Spas", "j_Safety", magazine},
        {"j_USAS", "j_safety", magazine},
        {"remington_b", "safe_b", {}},
        {"fragg_b", nullptr, {}},
        {"knifebone", nullptr, {}},
    };
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        SCOPED_TRACE(std::string(weaponKeys[w]));
        const Case& c = cases[w];
        const LithTechModel model = viewmodel(w);
        // The node count doubles as the "not found" value: a bone or socket index equal to it
        // means the model has none, and a smaller one is a real node.
        const auto nodeCount = static_cast<std::uint32_t>(model.nodes.size());
        EXPECT_EQ(model.nodes[model.weaponBone].name, c.root);
        if (c.selector == nullptr) {
            EXPECT_EQ(model.selectorBone, nodeCount);
        } else {
            // An assertion rather than an expectation, because the next line indexes the nodes
            // with this value.
            ASSERT_LT(model.selectorBone, nodeCount);
            EXPECT_EQ(model.nodes[model.selectorBone].name, c.selector);
        }
        EXPECT_EQ(model.fitsHands, w == 0);
        // Every gun has its muzzle and ejection sockets; the grenade and the knife have neither.
        EXPECT_EQ(model.muzzleSocket.node < nodeCount, w <= 15);
        EXPECT_EQ(model.caseSocket.node < nodeCount, w <= 15);
        for (const std::string& piece : c.switchedPieces) EXPECT_TRUE(hasPiece(model, piece)) << piece;
        EXPECT_FALSE(hasPiece(model, "laser"));
        EXPECT_FALSE(hasPiece(model, "cHand_low"));
        // Collects the distinct texture indices over all pieces. The set must be exactly 0 and 1,
        // so both are used and no piece refers to a third.
        std::set<std::uint16_t> textures;
        for (const ModelPiece& piece : model.pieces) textures.insert(piece.texture);
        EXPECT_EQ(textures, (std::set<std::uint16_t>{0, 1}));
    }
    // The P14's muzzle is the end of its silencer, further forward than its plain "barrel_tip".
    const LithTechModel p14 = viewmodel(5);
    EXPECT_GT(p14.muzzleSocket.position.z, 3.0f);
}

// Later previews draw these models: every animation must move something by a visible amount.
TEST_F(SamplePackContents, EveryAnimationMovesTheModel) {
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        const LithTechModel model = viewmodel(w);
        std::vector<Transform> pose;
        std::vector<SkinnedVertex> skinned;
        // Gives the vertices of all pieces in one list, in piece order, so that index i is the
        // same vertex at every time. The positions are copied out because the skinned buffer is
        // reused for the next piece.
        const auto positions = [&](const Animation& animation, float timeMs) {
            model.pose(animation.name, timeMs, 0, pose);
            std::vector<Vec3> out;
            for (const ModelPiece& piece : model.pieces) {
                skinPiece(piece, pose, skinned);
                for (const SkinnedVertex& vertex : skinned) out.push_back(vertex.position);
            }
            return out;
        };
        for (const Animation& animation : model.animations) {
            const float end = static_cast<float>(animation.keyTimes.back());
            // The start is the reference for the other samples. A clip that ends where it began
            // shows its movement only in between, and one that moves briefly and settles may show
            // it only early: for a 1000 ms clip the samples are at 0, 500, 150 and 1000 ms.
            const std::vector<Vec3> times[] = {positions(animation, 0), positions(animation, end / 2),
                                               positions(animation, end * 0.15f), positions(animation, end)};
            float largest = 0;
            for (const auto& at : times)
                for (std::size_t i = 0; i < at.size(); ++i) {
                    const Vec3 d = at[i] - times[0][i];
                    largest = std::max(largest, std::sqrt(dot(d, d)));
                }
            // One vertex that moves more than 0.05 model units at one of the sampled times is
            // enough.
            EXPECT_GT(largest, 0.05f) << weaponKeys[w] << " " << animation.name;
        }
    }
}

TEST_F(SamplePackContents, EverySoundLoadsAndAllThreeRatesAreUsed) {
    const SoundBank bank = loadSoundBank(root() / "sounds");
    // The bank must be in the order of soundNames, since both are read with the same index.
    for (std::size_t i = 0; i < soundCount; ++i) {
        EXPECT_EQ(bank[i].name, soundNames[i]);
        EXPECT_FALSE(bank[i].samples.empty()) << soundNames[i];
    }
    std::set<std::uint32_t> rates;
    for (const std::string_view name : soundNames) {
        const std::vector<std::uint8_t> file = readAsset(soundPath(root() / "sounds", name), mediumAssetLimit);
        ASSERT_GE(file.size(), 28u);
        // In the usual WAV header, bytes 24 to 27 hold the sample rate, low byte first, hence the
        // minimum of 28 bytes above. 44100 is stored as 44 AC 00 00 in hex: 0x44 + 0xAC * 256 = 68
        // + 44032. The top byte is cast before its shift so that it cannot reach the sign bit of
        // an int.
        rates.insert(file[24] | file[25] << 8 | file[26] << 16 | static_cast<std::uint32_t>(file[27]) << 24);
    }
    EXPECT_EQ(rates, (std::set<std::uint32_t>{18000, 22050, 44100}));
}

TEST_F(SamplePackContents, TexturesMixTheFormatsAndTheAtlasRectanglesHoldArt) {
    std::set<DtxFormat> formats;
    for (const ImageFile& file : imageFiles) {
        if (file.kind != ImageFileKind::texture) continue;
        const std::vector<std::uint8_t> image = readAsset(root() / file.path, file.limit);
        // The image is checked before its header is interpreted on the next line.
        checkDtx(image);
        formats.insert(dtxHeader(image).format);
    }
    EXPECT_EQ(formats, (std::set<DtxFormat>{DtxFormat::bgra, DtxFormat::bc1, DtxFormat::bc3}));

    const std::vector<std::uint8_t> atlas = readAsset(root() / hudAtlasFile, mediumAssetLimit);
    // The texel arithmetic below needs four bytes per texel. In a block-compressed format it would
    // read unrelated bytes, so the test stops here.
    ASSERT_EQ(dtxHeader(atlas).format, DtxFormat::bgra);
    // Counts texels whose alpha is exactly 255 in an atlas 512 texels wide; partly transparent
    // ones do not count. Texel (63, 147) has its alpha at (147 * 512 + 63) * 4 + 3 = 301311 bytes
    // past the header. Bounds are not checked, so a rectangle must lie inside the atlas.
    const auto opaqueTexels = [&](int x, int y, int w, int h) {
        int count = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                count += atlas[dtxHeaderSize + (static_cast<std::size_t>(j) * 512 + i) * 4 + 3] == 255;
        return count;
    };
    // Position and size in atlas texels. The values are literals, so a change of the atlas layout
    // has to be repeated here.
    struct Rect {
        int x, y, w, h;
    } const rects[] = {
        // oracle digits, ':', '-', other
        {63, 147, 7, 13},
        {72, 147, 7, 13},
        {81, 147, 7, 13},
        {90, 147, 7, 13},
        {99, 147, 7, 13},
        {108, 147, 7, 13},
        {117, 147, 7, 13},
        {126, 147, 7, 13},
        {135, 147, 7, 13},
        {144, 147, 7, 13},
        {153, 147, 4, 13},
        {159, 147, 5, 13},
        {166, 147, 6, 13},
        // generis digits
        {422, 123, 14, 15},
        {438, 123, 8, 15},
        {448, 123, 13, 15},
        {463, 123, 13, 15},
        {478, 123, 12, 15},
        {492, 123, 13, 15},
        {2, 147, 14, 15},
        {18, 147, 12, 15},
        {32, 147, 14, 15},
        {48, 147, 13, 15},
        // labels, icons, strip, plain texel, panels
        {180, 123, 36, 18},
        {218, 123, 153, 18},
        {285, 164, 21, 8},
        {308, 164, 64, 8},
        {239, 164, 44, 8},
        {374, 164, 2, 2},
        {2, 184, 45, 16},
        {373, 123, 47, 15},
        {84, 184, 64, 64},
        {312, 93, 176, 22},
        {2, 123, 176, 22},
        {2, 2, 96, 89},
        {2, 93, 205, 28},
        {209, 93, 101, 27},
        {284, 2, 101, 43},
        {100, 2, 182, 46},
        // weapon labels
        {174, 147, 71, 12},
        {247, 147, 71, 12},
        {320, 147, 69, 12},
        {391, 147, 71, 12},
        {2, 164, 59, 12},
        {63, 164, 17, 12},
        {82, 164, 17, 12},
        {101, 164, 43, 12},
        {146, 164, 43, 12},
        {191, 164, 46, 12},
        {49, 184, 33, 12},
    };
    for (const Rect& r : rects) EXPECT_GT(opaqueTexels(r.x, r.y, r.w, r.h), 0) << r.x << "," << r.y;
    // Glyph rectangles are not filled solid: the shape is what makes them readable.
    EXPECT_LT(opaqueTexels(63, 147, 7, 13), 7 * 13);
}

// What a player sees of each viewmodel at rest with the default placement, drawn by the plug-in's
// renderer: the hands on screen (skin-coloured pixels in at least 0.5 % of the picture), and a
// silhouette of its own (the pixels the viewmodel covers differ from every other weapon's in at
// least 1 % of the picture; the pistols, seen from behind, differ least: the M9 from the P14 by
// about 2 %, through the silencer).
TEST(SamplePackPictures, EveryWeaponShowsItsOwnSilhouetteHeldByVisibleHands) {
    const auto renderer = test::loadedRenderer();
    std::vector<std::vector<bool>> silhouettes;
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        SCOPED_TRACE(std::string(weaponKeys[w]));
        sim::SimDevice* device = sim::SimDevice::create({.width = 160, .height = 120});
        // The background must be filled before the frame is drawn, because coverage is later
        // judged by difference from this colour.
        test::clearGamePicture(device);
        test::FrameInputs in = test::restingFrame(w);
        in.settings.orsaHud = false;  // the plain HUD, whose colours are none of the skin's
        in.settings.showHudStats = false;
        EXPECT_TRUE(test::drawFrame(*renderer, device, in));
        std::vector<bool> covered;
        std::size_t skin = 0;
        for (const D3DCOLOR p : test::backBufferPixels(*device)) {
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Alpha is forced to opaque so that only the colour decides. HUD pixels count as
            // covered too, but those that are the same for two weapons cancel out in the
            // comparison.
            covered.push_back((p | 0xFF000000u) != test::gamePictureColour);
            // The differences between channels keep out greys and pale browns that fit the ranges:
            // (180, 125, 95) counts, while (150, 120, 100) does not, since red exceeds green by
            // only 30.
            skin += r >= 140 && r <= 205 && g >= 100 && g <= 150 && b >= 75 && b <= 118 && r - g >= 40 && g - b >= 20;
        }
        EXPECT_GT(skin, 160u * 120 / 200) << "hands hardly visible";
        silhouettes.push_back(std::move(covered));
        // The renderer outlives each device, so it has to let go of this one before the device is
        // destroyed and the next is made.
        renderer->releaseDevice();
        sim::SimDevice::destroy(device);
    }
    // Starting b after a visits each pair once and never compares a weapon with itself: 18 weapons
    // give 153 pairs.
    for (WeaponIndex a = 0; a < weaponCount; ++a)
        for (WeaponIndex b = a + 1; b < weaponCount; ++b) {
            std::size_t differing = 0;
            for (std::size_t i = 0; i < silhouettes[a].size(); ++i) differing += silhouettes[a][i] != silhouettes[b][i];
            // With 160 * 120 = 19200 pixels the limit is 192, so at least 193 must be covered by
            // one weapon and not by the other.
            EXPECT_GT(differing, silhouettes[a].size() / 100) << weaponKeys[a] << " and " << weaponKeys[b];
        }
}

}  // namespace
}  // namespace trevik
