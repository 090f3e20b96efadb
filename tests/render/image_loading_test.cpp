// M4Renderer::loadImages over the sample pack and broken copies of it: which file lands where, what
// is optional, the message for each broken file, that a failed load keeps what was there, and that
// velmar-check DIR says the same about each file.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "lithtech/dtx.h"
#include "lithtech/rigid_models.h"
#include "render/image_files.h"
#include "render/m4_renderer.h"
#include "support/abc_writer.h"
#include "support/dtx_writer.h"
#include "support/error_of.h"
#include "support/renderer_access.h"
#include "support/sample_pack.h"
#include "support/temp_dir.h"
#include "tools/tool_runner.h"

namespace trevik {
namespace {

namespace fs = std::filesystem;
using Access = M4RendererTestAccess;
using Bytes = std::vector<std::uint8_t>;

// Each wide character is cut to one char, so the result is right only for plain ASCII paths. It
// serves the trace labels and the line expected from velmar-check.
std::string narrow(std::wstring_view text) { return {text.begin(), text.end()}; }

Bytes readBytes(const fs::path& path) {
    const std::string text = test::readTextFile(path);
    return {text.begin(), text.end()};
}

void writeBytes(const fs::path& path, const Bytes& bytes) { test::writeFile(path, bytes.data(), bytes.size()); }

// Everything loadImages fills, as sizes and leading bytes, to tell two loads apart.
std::vector<std::size_t> contentsOf(M4Renderer& renderer) {
    std::vector<std::size_t> sizes;
    // Each image adds exactly two entries, even when empty (0, 0), so the same position always
    // stands for the same image and two lists can be compared directly. The second entry is the
    // first byte after the header, which tells apart images of equal size. An image that is not
    // empty must be longer than dtxHeaderSize for that read.
    const auto image = [&](const DtxImage& bytes) {
        sizes.push_back(bytes.size());
        sizes.push_back(bytes.empty() ? 0 : bytes[dtxHeaderSize]);
    };
    image(Access::weaponImage(renderer));
    image(Access::handsImage(renderer));
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        image(Access::weaponImage(renderer, w));
        image(Access::flashImage(renderer, w));
    }
    image(Access::hudImage(renderer));
    image(Access::scopeImage(renderer));
    image(Access::shellImage(renderer));
    for (int i = 0; i < 2; ++i) {
        image(Access::flashSpriteImage(renderer, i));
        image(Access::softFlashImage(renderer, i));
        // Meshes and models count by their number of elements alone: two meshes of equal length
        // with different coordinates look the same here.
        sizes.push_back(Access::flashMesh(renderer, i).main.size());
        sizes.push_back(Access::flashMesh(renderer, i).side.size());
        sizes.push_back(Access::weaponFlashMesh(renderer, i).main.size());
    }
    sizes.push_back(Access::grenadeModel(renderer).size());
    sizes.push_back(Access::shotgunShellModel(renderer).size());
    return sizes;
}

// The sample pack is written once and shared by the whole suite, so a test that removes or breaks
// files must do it in its own TempDir copy. The renderer is a plain member: GoogleTest builds a
// new fixture for each test, so each starts with one that has loaded nothing.
class LoadImages : public testing::Test {
protected:
    static void SetUpTestSuite() {
        pack = new test::TempDir;
        // The pointer must be set before this call, because root() reads it.
        test::writeSamplePack(root());
    }
    static void TearDownTestSuite() {
        delete pack;
        pack = nullptr;
    }
    static fs::path root() { return pack->path() / "Velmar"; }

    // Static because the suite's set-up and tear-down run without a fixture object; it is valid
    // only between those two.
    static test::TempDir* pack;
    M4Renderer renderer;
};
test::TempDir* LoadImages::pack = nullptr;

TEST_F(LoadImages, TheSamplePackFillsEveryImageMeshAndModel) {
    renderer.loadImages(root());
    EXPECT_EQ(Access::weaponImage(renderer), readBytes(root() / "weapons/M4A1/V_M4CARBINE.DTX"));
    EXPECT_EQ(Access::handsImage(renderer), readBytes(root() / "weapons/shared/VA_TYPEB0.DTX"));
    EXPECT_TRUE(Access::weaponImage(renderer, m4a1Index).empty());  // the M4A1 uses weaponImage
    // The slot must hold the file at the same position in weaponTextureFiles, so two weapons that
    // swapped textures would show.
    for (WeaponIndex w = 1; w < weaponCount; ++w)
        EXPECT_EQ(Access::weaponImage(renderer, w), readBytes(root() / weaponTextureFiles[w])) << w;
    // An empty name in weaponFlashFiles means the weapon has no flash texture of its own, and its
    // slot must stay empty. Only presence is compared here; the P90's bytes are compared below.
    for (WeaponIndex w = 0; w < weaponCount; ++w)
        EXPECT_EQ(Access::flashImage(renderer, w).empty(), weaponFlashFiles[w].empty()) << w;
    EXPECT_EQ(Access::flashImage(renderer, p90Index), readBytes(root() / "effects/flash/WMF_P900.DTX"));
    EXPECT_EQ(Access::hudImage(renderer), readBytes(root() / "hud/OrsaHud.DTX"));
    EXPECT_EQ(Access::scopeImage(renderer), readBytes(root() / "hud/SCOPE01.DTX"));
    EXPECT_EQ(Access::shellImage(renderer), readBytes(root() / "effects/models/SHELL01.DTX"));
    // Slots count from 0 and file names from 1, so slot 1 holds the "02" file.
    EXPECT_EQ(Access::flashSpriteImage(renderer, 1), readBytes(root() / "effects/flash/MUZZLEFLASH02.DTX"));
    EXPECT_EQ(Access::softFlashImage(renderer, 1), readBytes(root() / "effects/flash/SOFTFLASH02.DTX"));
    EXPECT_FALSE(Access::shotgunShellModel(renderer).empty());
    EXPECT_FALSE(Access::grenadeModel(renderer).empty());

    // The flash models twice: remapped for the sprites, with the file's coordinates for the weapons'
    // own flash textures.
    for (int i = 0; i < 2; ++i) {
        const fs::path model = root() / (i == 0 ? flashModelFile : flashSpikesModelFile);
        // The expected meshes are read straight from the same file, once per coordinate mode:
        // false for the sprites' mesh, true for the weapons' own. The renderer must keep both
        // results apart.
        const MuzzleMesh remapped = readMuzzleMesh(model, false);
        const MuzzleMesh asStored = readMuzzleMesh(model, true);
        // The comparisons below read the first vertex, so an empty mesh has to stop the test here.
        ASSERT_FALSE(remapped.main.empty());
        EXPECT_EQ(Access::flashMesh(renderer, i).main.size(), remapped.main.size());
        EXPECT_EQ(Access::flashMesh(renderer, i).main[0].u, remapped.main[0].u);
        EXPECT_EQ(Access::weaponFlashMesh(renderer, i).main.size(), asStored.main.size());
        EXPECT_EQ(Access::weaponFlashMesh(renderer, i).main[0].u, asStored.main[0].u);
    }
}

TEST_F(LoadImages, TheGrenadeIsMappedOntoItsCornerOfTheHk69Texture) {
    const test::TempDir dir;
    // These two textures are required, and without them the load would end in an error before the
    // grenade could be looked at.
    for (const ImageFile* file : {&image_file::m4a1Texture, &image_file::handsTexture})
        writeBytes(dir / file->path, readBytes(root() / file->path));
    // The first vertex sits on the point that the mapping moves to (0.752, 0.0063), so it shows
    // the offset alone. The second, at (1, 1), shows the scale as well. The third completes the
    // triangle and only its presence is checked.
    test::writeAbc(dir / "effects/models/W_69A1SHELL.ABC",
                   test::rigidModel({{.u = 0.013537f, .v = 0.286097f}, {.u = 1.0f, .v = 1.0f}, {.u = 0.0f, .v = 0.0f}}));
    renderer.loadImages(dir.path());
    const std::vector<RigidVertex>& grenade = Access::grenadeModel(renderer);
    ASSERT_EQ(grenade.size(), 3u);
    EXPECT_NEAR(grenade[0].u, 0.752f, 1e-6f);
    EXPECT_NEAR(grenade[0].v, 0.0063f, 1e-6f);
    // The distance from the first vertex is scaled, then added to the corner: 0.986463 x 0.5703 =
    // 0.5626, so u becomes about 1.3146. For v, 0.713903 x 0.6577 = 0.4696 gives about 0.4759.
    EXPECT_NEAR(grenade[1].u, 0.752f + (1.0f - 0.013537f) * 0.5703181108f, 1e-6f);
    EXPECT_NEAR(grenade[1].v, 0.0063f + (1.0f - 0.286097f) * 0.6577238152f, 1e-6f);
    // Everything optional is absent from this pack, and that is no error.
    EXPECT_TRUE(Access::hudImage(renderer).empty());
    EXPECT_TRUE(Access::flashMesh(renderer, 0).main.empty());
    EXPECT_TRUE(Access::weaponImage(renderer, ak47Index).empty());
}

// Each case takes files out of a fresh copy of the pack. The load must still succeed, and the
// case's check then looks at what stayed empty and what was filled regardless.
TEST_F(LoadImages, OptionalFilesAndTheFlashSet) {
    struct Case {
        const char* what;
        std::vector<const char*> removed;
        std::function<void(M4Renderer&)> check;
    };
    const Case cases[] = {
        {"a weapon texture", {"weapons/AK47/V_AK47.DTX"},
         [](M4Renderer& r) {
             EXPECT_TRUE(Access::weaponImage(r, ak47Index).empty());
             EXPECT_FALSE(Access::weaponImage(r, p90Index).empty());
         }},
        {"the second sprite: no flash sprites, and no second read of the flash models",
         {"effects/flash/MUZZLEFLASH02.DTX"},
         [](M4Renderer& r) {
             // Losing one sprite empties both slots, although the first sprite's file is still
             // there. The weapons' meshes stay empty too, even though a weapon's own flash texture
             // is loaded.
             for (int i = 0; i < 2; ++i) {
                 EXPECT_TRUE(Access::flashMesh(r, i).main.empty());
                 EXPECT_TRUE(Access::weaponFlashMesh(r, i).main.empty());
                 EXPECT_TRUE(Access::flashSpriteImage(r, i).empty());
             }
             EXPECT_FALSE(Access::flashImage(r, ak47Index).empty());
         }},
        {"the five-spike model", {"effects/flash/MUZZLEFLASH_5SPIKES.ABC"},
         [](M4Renderer& r) {
             // The two models are independent: without the second file, slot 1 is empty in both
             // sets of meshes and slot 0 is filled in both.
             EXPECT_FALSE(Access::flashMesh(r, 0).main.empty());
             EXPECT_TRUE(Access::flashMesh(r, 1).main.empty());
             EXPECT_FALSE(Access::weaponFlashMesh(r, 0).main.empty());
             EXPECT_TRUE(Access::weaponFlashMesh(r, 1).main.empty());
         }},
        {"the AK47's and the P90's flash: the Desert Eagle's alone reads no model again",
         {"effects/flash/WMF_AK0.DTX", "effects/flash/WMF_P900.DTX"},
         [](M4Renderer& r) {
             EXPECT_FALSE(Access::flashImage(r, desertEagleIndex).empty());
             EXPECT_FALSE(Access::flashMesh(r, 0).main.empty());
             // The sprites' meshes are there, so the model files were readable; only the second
             // set, with the file's own coordinates, is left out.
             EXPECT_TRUE(Access::weaponFlashMesh(r, 0).main.empty());
         }},
        {"the HUD atlas, scope, shell texture and models",
         {"hud/OrsaHud.DTX", "hud/SCOPE01.DTX", "effects/models/SHELL01.DTX", "effects/models/V_SHOT.ABC",
          "effects/models/W_69A1SHELL.ABC"},
         [](M4Renderer& r) {
             EXPECT_TRUE(Access::hudImage(r).empty());
             EXPECT_TRUE(Access::scopeImage(r).empty());
             EXPECT_TRUE(Access::shellImage(r).empty());
             EXPECT_TRUE(Access::shotgunShellModel(r).empty());
             EXPECT_TRUE(Access::grenadeModel(r).empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        fs::copy(root(), dir.path(), fs::copy_options::recursive);
        // fs::remove returns false for a file that does not exist, so a mistyped path fails here
        // instead of testing an unbroken pack.
        for (const char* file : c.removed) ASSERT_TRUE(fs::remove(dir / file));
        // A new renderer for each case, so that nothing loaded by an earlier case can pass for
        // this one's result.
        M4Renderer loaded;
        ASSERT_EQ(test::errorOf([&] { loaded.loadImages(dir.path()); }), "(no error)");
        c.check(loaded);
    }
}

// The message a loader gives for the bytes of one file of the list.
std::string loaderMessage(const ImageFile& file, const Bytes& bytes) {
    switch (file.kind) {
        case ImageFileKind::texture: return test::errorOf([&] { checkDtx(bytes); });
        case ImageFileKind::rigidModel: return test::errorOf([&] { readRigidModelFromMemory(bytes); });
        case ImageFileKind::muzzleFlashModel: return test::errorOf([&] { readMuzzleMeshFromMemory(bytes, false); });
    }
    // Reached only by a kind outside the three above, each of which returns from its own case.
    return {};
}

// One file is broken at a time, in three ways, and put back before the next. The expected text
// comes from the loader itself, run on the same bytes, so the test holds no copy of each message,
// only that of a missing required file.
TEST_F(LoadImages, EachBrokenFileGivesItsMessageHereAndInThePackCheckAndLoadsNothing) {
    const test::TempDir dir;
    fs::copy(root(), dir.path(), fs::copy_options::recursive);
    const Bytes textureInPlaceOfAModel = readBytes(root() / "effects/models/SHELL01.DTX");
    const Bytes modelInPlaceOfATexture = readBytes(root() / "effects/models/V_SHOT.ABC");

    // What the renderer held before: a pack with the two required textures only, so that a load
    // that kept anything of the broken pack would show.
    M4Renderer renderer;
    {
        const test::TempDir minimal;
        for (const ImageFile* file : {&image_file::m4a1Texture, &image_file::handsTexture}) {
            const Bytes bytes = test::dtxImage({.width = 8, .height = 8});
            writeBytes(minimal / file->path, bytes);
        }
        renderer.loadImages(minimal.path());
    }
    // Taken once: every refused load below must leave the renderer equal to this.
    const std::vector<std::size_t> before = contentsOf(renderer);

    const std::string unopenable = "Could not open asset or asset size is invalid: ";
    for (const ImageFile& file : imageFiles) {
        const fs::path path = dir / file.path;
        const std::string relative = narrow(file.path);
        const Bytes intact = readBytes(path);
        struct Breakage {
            const char* what;
            std::optional<Bytes> bytes;  // none: the file is removed
        };
        // A texture loses only its last byte, a model its second half: of 1001 bytes, 500 go and
        // 501 stay. The wrong kind is an intact file of the other sort, so its content is at fault
        // and not its length.
        const Breakage breakages[] = {
            {"missing", std::nullopt},
            {"truncated", Bytes(intact.begin(), intact.end() - static_cast<std::ptrdiff_t>(
                                                              file.kind == ImageFileKind::texture ? 1 : intact.size() / 2))},
            {"of the wrong kind", file.kind == ImageFileKind::texture ? modelInPlaceOfATexture : textureInPlaceOfAModel},
        };
        for (const Breakage& breakage : breakages) {
            SCOPED_TRACE(relative + " " + breakage.what);
            // This stays as it is only for a missing file that is not required.
            std::string expected = "(no error)";
            if (breakage.bytes) {
                writeBytes(path, *breakage.bytes);
                expected = loaderMessage(file, *breakage.bytes);
                // If the loader accepted the broken bytes, the case would fall into the branch for
                // successful loads and prove nothing.
                ASSERT_NE(expected, "(no error)");
            } else {
                fs::remove(path);
                if (file.rule == ImageFileRule::required) expected = unopenable + path.filename().string();
            }
            if (expected == "(no error)") {
                // A successful load would replace what the shared renderer holds and spoil the
                // comparison with "before" in later rounds, so it goes to a separate one.
                M4Renderer loaded;
                EXPECT_EQ(test::errorOf([&] { loaded.loadImages(dir.path()); }), expected);
            } else {
                EXPECT_EQ(test::errorOf([&] { renderer.loadImages(dir.path()); }), expected);
                EXPECT_EQ(contentsOf(renderer), before);
                // The validator reports the same file with the same message.
                const test::ToolResult check = test::runTool("velmar-check", {dir.path().string()});
                // Exactly one such line: the file must be neither passed over nor reported twice.
                EXPECT_EQ(std::count(check.lines.begin(), check.lines.end(), "error " + relative + ": " + expected), 1);
            }
            // Also brings back a removed file, so the next breakage starts from a whole pack.
            writeBytes(path, intact);
        }
    }
    // Shows that every file was restored, and that a renderer which refused all those loads can
    // still take a good one.
    EXPECT_EQ(test::errorOf([&] { renderer.loadImages(dir.path()); }), "(no error)");
}

TEST_F(LoadImages, BothRequiredTexturesAreReadBeforeEitherIsChecked) {
    const test::TempDir dir;
    fs::copy(root(), dir.path(), fs::copy_options::recursive);
    // The first texture is present but bad and the second is missing. The message names the
    // missing one, so the content of the first had not been checked by then.
    test::writeDtx(dir / "weapons/M4A1/V_M4CARBINE.DTX", {.format = 5});
    fs::remove(dir / "weapons/shared/VA_TYPEB0.DTX");
    EXPECT_EQ(test::errorOf([&] { renderer.loadImages(dir.path()); }),
              "Could not open asset or asset size is invalid: VA_TYPEB0.DTX");
    // A HUD atlas of the wrong size is refused; so is a texture above its limit.
    fs::copy(root() / "weapons/shared/VA_TYPEB0.DTX", dir / "weapons/shared/VA_TYPEB0.DTX");
    // The bad texture is still in place, and fs::copy reports an error for an existing target
    // unless told to overwrite it.
    fs::copy(root() / "weapons/M4A1/V_M4CARBINE.DTX", dir / "weapons/M4A1/V_M4CARBINE.DTX",
             fs::copy_options::overwrite_existing);
    test::writeDtx(dir / "hud/OrsaHud.DTX", {.width = 256, .height = 256});
    EXPECT_EQ(test::errorOf([&] { renderer.loadImages(dir.path()); }), "Orsa HUD atlas dimensions do not match");
    // The atlas is made good again so that the scope is the only file at fault in the next load.
    fs::copy(root() / "hud/OrsaHud.DTX", dir / "hud/OrsaHud.DTX", fs::copy_options::overwrite_existing);
    // A file above its limit gets the same message as one that cannot be opened.
    test::writeDtx(dir / "hud/SCOPE01.DTX", {.width = 512, .height = 256});
    EXPECT_EQ(test::errorOf([&] { renderer.loadImages(dir.path()); }),
              "Could not open asset or asset size is invalid: SCOPE01.DTX");
}

}  // namespace
}  // namespace trevik
