#include "render/image_loading.h"

#include <stdexcept>

#include "lithtech/asset_reading.h"
#include "lithtech/dtx.h"
#include "render/m4_renderer.h"

namespace trevik {

bool imageFilePresent(const std::filesystem::path& root, const ImageFile& file) {
    return std::filesystem::is_regular_file(root / file.path);
}

bool flashSetComplete(const std::filesystem::path& root) {
    return imageFilePresent(root, image_file::flashModel) && imageFilePresent(root, image_file::flashSprites[0]) &&
           imageFilePresent(root, image_file::flashSprites[1]);
}

bool imageFileIsRead(const std::filesystem::path& root, const ImageFile& file) {
    switch (file.rule) {
        case ImageFileRule::required: return true;
        case ImageFileRule::optional:
        case ImageFileRule::hudAtlas: return imageFilePresent(root, file);
        case ImageFileRule::flashSet: return flashSetComplete(root);
        case ImageFileRule::flashSetExtra: return flashSetComplete(root) && imageFilePresent(root, file);
    }
    return false;
}

std::vector<std::uint8_t> readTextureFile(const std::filesystem::path& root, const ImageFile& file) {
    return readAsset(root / file.path, file.limit);
}

void checkTextureFile(const std::vector<std::uint8_t>& image, const ImageFile& file) {
    checkDtx(image);
    if (file.rule != ImageFileRule::hudAtlas) return;
    const DtxHeader header = dtxHeader(image);
    if (header.width != hudAtlasWidth || header.height != hudAtlasHeight)
        throw std::runtime_error("Orsa HUD atlas dimensions do not match");
}

ImageFileContents readImageFile(const std::filesystem::path& root, const ImageFile& file) {
    ImageFileContents contents;
    switch (file.kind) {
        case ImageFileKind::texture:
            contents.image = readTextureFile(root, file);
            checkTextureFile(contents.image, file);
            break;
        case ImageFileKind::rigidModel: contents.rigidModel = readRigidModel(root / file.path); break;
        case ImageFileKind::muzzleFlashModel: contents.muzzleMesh = readMuzzleMesh(root / file.path, false); break;
    }
    return contents;
}

void mapGrenadeTextureCoordinates(std::vector<RigidVertex>& vertices) {
    for (RigidVertex& vertex : vertices) {
        vertex.u = 0.752f + (vertex.u - 0.013537f) * 0.5703181108f;
        vertex.v = 0.0063f + (vertex.v - 0.286097f) * 0.6577238152f;
    }
}

namespace {

void readTextureIfUsed(const std::filesystem::path& root, const ImageFile& file, DtxImage& image) {
    if (imageFileIsRead(root, file)) image = readImageFile(root, file).image;
}

void readRigidModelIfUsed(const std::filesystem::path& root, const ImageFile& file, std::vector<RigidVertex>& model) {
    if (imageFileIsRead(root, file)) model = readImageFile(root, file).rigidModel;
}

}  // namespace

void M4Renderer::loadImages(const std::filesystem::path& root) {
    // Everything is read into a renderer of its own first: a pack that fails half-way leaves this
    // one exactly as it was, never with some images of the new pack and some of the old.
    M4Renderer loaded;

    // The two textures without which no viewmodel can be drawn: both read, then both checked.
    loaded.weaponImage = readTextureFile(root, image_file::m4a1Texture);
    loaded.handsImage = readTextureFile(root, image_file::handsTexture);
    checkTextureFile(loaded.weaponImage, image_file::m4a1Texture);
    checkTextureFile(loaded.handsImage, image_file::handsTexture);

    // The other weapons' textures by WeaponIndex; the M4A1's entry stays empty (weaponImage).
    for (WeaponIndex index = 1; index < weaponCount; ++index)
        readTextureIfUsed(root, image_file::weaponTextures[index], loaded.weaponImages[index]);
    readTextureIfUsed(root, image_file::scopeTexture, loaded.scopeImage);

    readRigidModelIfUsed(root, image_file::grenadeModel, loaded.grenadeModel);
    mapGrenadeTextureCoordinates(loaded.grenadeModel);
    readTextureIfUsed(root, image_file::hudAtlas, loaded.hudImage);
    readRigidModelIfUsed(root, image_file::shotgunShellModel, loaded.shotgunShellModel);
    readTextureIfUsed(root, image_file::shellTexture, loaded.shellImage);

    // The flash sprites: the model (and its five-spike variant) with each triangle on its own
    // image, and both sprite textures, read and then checked.
    if (flashSetComplete(root)) {
        loaded.flashMeshes[0] = readImageFile(root, image_file::flashModel).muzzleMesh;
        if (imageFileIsRead(root, image_file::flashSpikesModel))
            loaded.flashMeshes[1] = readImageFile(root, image_file::flashSpikesModel).muzzleMesh;
        loaded.flashSpriteImages[0] = readTextureFile(root, image_file::flashSprites[0]);
        loaded.flashSpriteImages[1] = readTextureFile(root, image_file::flashSprites[1]);
        checkTextureFile(loaded.flashSpriteImages[0], image_file::flashSprites[0]);
        checkTextureFile(loaded.flashSpriteImages[1], image_file::flashSprites[1]);
    }
    readTextureIfUsed(root, image_file::softFlashes[0], loaded.softFlashImages[0]);
    readTextureIfUsed(root, image_file::softFlashes[1], loaded.softFlashImages[1]);
    for (std::size_t k = 0; k < image_file::weaponFlashes.size(); ++k)
        readTextureIfUsed(root, image_file::weaponFlashes[k], loaded.flashImages[image_file::weaponFlashWeapons[k]]);

    // The AK47's and the P90's flash textures are laid out like the flash model's own coordinates:
    // those weapons draw the same models once more, unmapped. The Desert Eagle's texture is drawn
    // as sprites and needs no such read.
    if ((!loaded.flashImages[ak47Index].empty() || !loaded.flashImages[p90Index].empty()) &&
        !loaded.flashMeshes[0].main.empty()) {
        loaded.weaponFlashMeshes[0] = readMuzzleMesh(root / image_file::flashModel.path, true);
        if (!loaded.flashMeshes[1].main.empty())
            loaded.weaponFlashMeshes[1] = readMuzzleMesh(root / image_file::flashSpikesModel.path, true);
    }

    adoptImages(loaded);
}

void M4Renderer::adoptImages(M4Renderer& loaded) {
    // Textures made from the images held so far would no longer match them: the next prepare
    // builds them anew from these.
    releaseDevice();
    weaponImage = std::move(loaded.weaponImage);
    handsImage = std::move(loaded.handsImage);
    weaponImages = std::move(loaded.weaponImages);
    flashImages = std::move(loaded.flashImages);
    weaponFlashMeshes = std::move(loaded.weaponFlashMeshes);
    hudImage = std::move(loaded.hudImage);
    scopeImage = std::move(loaded.scopeImage);
    shellImage = std::move(loaded.shellImage);
    shotgunShellModel = std::move(loaded.shotgunShellModel);
    flashMeshes = std::move(loaded.flashMeshes);
    flashSpriteImages = std::move(loaded.flashSpriteImages);
    softFlashImages = std::move(loaded.softFlashImages);
    grenadeModel = std::move(loaded.grenadeModel);
}

}  // namespace trevik
