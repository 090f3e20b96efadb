#pragma once
// The texture and effect-model files the renderer loads from the asset folder, with the size limit
// and the rule each one is loaded by, in the order they are loaded. The renderer's image load takes
// the entries by name (image_file::), the pack validator (velmar-check DIR) walks the whole list, and
// both decide, read and check each file with the same functions (render/image_loading.h), so a pack
// the validator accepts is exactly a pack the renderer can load. Paths are relative to the asset
// root, forward slashes;
// each view is a whole string literal, so its data() is a terminated string for loadDtx.
// Standard library only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lithtech/asset_reading.h"
#include "common/weapon_index.h"

namespace trevik {

enum class ImageFileKind : std::uint8_t {
    texture,           // a DTX texture: readAsset under the limit, then checkDtx
    rigidModel,        // readRigidModel (its own 256 KiB limit)
    muzzleFlashModel,  // readMuzzleMesh (its own 256 KiB limit)
};

enum class ImageFileRule : std::uint8_t {
    required,       // a missing file fails the whole weapon-asset load
    optional,       // a missing file leaves its image or mesh empty; the renderer skips what needs it
    hudAtlas,       // optional; when present it must be hudAtlasWidth x hudAtlasHeight, because the
                    // atlas rectangles of the HUD are laid out for that size
    flashSet,       // read only when all three files of the muzzle-flash set are present: the flash
                    // sprites are drawn with both textures on the one model, never with a part of it
    flashSetExtra,  // optional, and read only when the muzzle-flash set is complete
};

struct ImageFile {
    std::wstring_view path;
    ImageFileKind kind = ImageFileKind::texture;
    std::uint32_t limit = 0;  // readAsset limit of a texture; the model readers apply their own
    ImageFileRule rule = ImageFileRule::optional;
};

inline constexpr std::uint16_t hudAtlasWidth = 512;
inline constexpr std::uint16_t hudAtlasHeight = 256;

// The weapon textures by WeaponIndex: each viewmodel's path with ".DTX". The M4A1's is required
// (it is also the renderer's fallback weapon texture); every other one is optional.
inline constexpr std::array<std::wstring_view, weaponCount> weaponTextureFiles{
    L"weapons/M4A1/V_M4CARBINE.DTX",
    L"weapons/AK47/V_AK47.DTX",
    L"weapons/P90/V_FNP90.DTX",
    L"weapons/M240G/V_M240G.DTX",
    L"weapons/M9/V_BERETTA92F.DTX",
    L"weapons/P14/V_PARAORDNANCE.DTX",
    L"weapons/DesertEagle/V_DESERTEAGLE.DTX",
    L"weapons/MP5K/V_MP5KPDW.DTX",
    L"weapons/UMP45/V_HKUMP45.DTX",
    L"weapons/LAW/V_LAW.DTX",
    L"weapons/HK69/V_69A1.DTX",
    L"weapons/AW50/V_AWM.DTX",
    L"weapons/PSG1/V_PSG1.DTX",
    L"weapons/SPAS15/V_SPAS15.DTX",
    L"weapons/USAS12/V_USAS12.DTX",
    L"weapons/M870/V_REMINGTON870.DTX",
    L"weapons/Grenade/V_FRAG.DTX",
    L"weapons/Knife/V_KNIFE.DTX",
};

inline constexpr std::wstring_view handsTextureFile = L"weapons/shared/VA_TYPEB0.DTX";
inline constexpr std::wstring_view scopeTextureFile = L"hud/SCOPE01.DTX";
inline constexpr std::wstring_view grenadeModelFile = L"effects/models/W_69A1SHELL.ABC";
inline constexpr std::wstring_view hudAtlasFile = L"hud/OrsaHud.DTX";
inline constexpr std::wstring_view shotgunShellModelFile = L"effects/models/V_SHOT.ABC";
inline constexpr std::wstring_view shellTextureFile = L"effects/models/SHELL01.DTX";
inline constexpr std::wstring_view flashModelFile = L"effects/flash/MUZZLEFLASH.ABC";
inline constexpr std::wstring_view flashSpikesModelFile = L"effects/flash/MUZZLEFLASH_5SPIKES.ABC";
inline constexpr std::array<std::wstring_view, 2> flashSpriteFiles{L"effects/flash/MUZZLEFLASH01.DTX",
                                                                   L"effects/flash/MUZZLEFLASH02.DTX"};
inline constexpr std::array<std::wstring_view, 2> softFlashFiles{L"effects/flash/SOFTFLASH01.DTX",
                                                                 L"effects/flash/SOFTFLASH02.DTX"};
// The per-weapon flash textures by WeaponIndex; empty where a weapon has none. The AK47's and the
// P90's make the renderer read the flash models a second time with their own texture coordinates.
inline constexpr std::array<std::wstring_view, weaponCount> weaponFlashFiles{
    L"",                                    // M4A1
    L"effects/flash/WMF_AK0.DTX",           // AK47
    L"effects/flash/WMF_P900.DTX",          // P90
    L"",                                    // M240G
    L"",                                    // M9
    L"",                                    // P14
    L"effects/flash/WMF_DESERTEAGLE0.DTX",  // DesertEagle
    L"",                                    // MP5K
    L"",                                    // UMP45
    L"",                                    // LAW
    L"",                                    // HK69
    L"",                                    // AW50
    L"",                                    // PSG1
    L"",                                    // SPAS15
    L"",                                    // USAS12
    L"",                                    // M870
    L"",                                    // Grenade
    L"",                                    // Knife
};

// The entries of the list by name, as the renderer's image load takes them.
namespace image_file {
inline constexpr ImageFile m4a1Texture{weaponTextureFiles[0], ImageFileKind::texture, weaponTextureLimit,
                                       ImageFileRule::required};
inline constexpr ImageFile handsTexture{handsTextureFile, ImageFileKind::texture, weaponTextureLimit,
                                        ImageFileRule::required};
// Entry 0 (the M4A1) is m4a1Texture; the others are optional.
inline constexpr std::array<ImageFile, weaponCount> weaponTextures = [] {
    std::array<ImageFile, weaponCount> files{};
    for (std::size_t index = 0; index < weaponCount; ++index)
        files[index] = {weaponTextureFiles[index], ImageFileKind::texture, weaponTextureLimit,
                        index == 0 ? ImageFileRule::required : ImageFileRule::optional};
    return files;
}();
inline constexpr ImageFile scopeTexture{scopeTextureFile, ImageFileKind::texture, smallAssetLimit,
                                        ImageFileRule::optional};
inline constexpr ImageFile grenadeModel{grenadeModelFile, ImageFileKind::rigidModel, smallAssetLimit,
                                        ImageFileRule::optional};
inline constexpr ImageFile hudAtlas{hudAtlasFile, ImageFileKind::texture, mediumAssetLimit, ImageFileRule::hudAtlas};
inline constexpr ImageFile shotgunShellModel{shotgunShellModelFile, ImageFileKind::rigidModel, smallAssetLimit,
                                             ImageFileRule::optional};
inline constexpr ImageFile shellTexture{shellTextureFile, ImageFileKind::texture, smallAssetLimit,
                                        ImageFileRule::optional};
inline constexpr ImageFile flashModel{flashModelFile, ImageFileKind::muzzleFlashModel, smallAssetLimit,
                                      ImageFileRule::flashSet};
inline constexpr ImageFile flashSpikesModel{flashSpikesModelFile, ImageFileKind::muzzleFlashModel, smallAssetLimit,
                                            ImageFileRule::flashSetExtra};
inline constexpr std::array<ImageFile, 2> flashSprites{{
    {flashSpriteFiles[0], ImageFileKind::texture, smallAssetLimit, ImageFileRule::flashSet},
    {flashSpriteFiles[1], ImageFileKind::texture, smallAssetLimit, ImageFileRule::flashSet},
}};
inline constexpr std::array<ImageFile, 2> softFlashes{{
    {softFlashFiles[0], ImageFileKind::texture, mediumAssetLimit, ImageFileRule::optional},
    {softFlashFiles[1], ImageFileKind::texture, mediumAssetLimit, ImageFileRule::optional},
}};
// The weapons that have a flash texture of their own, by WeaponIndex.
inline constexpr std::array<WeaponIndex, 3> weaponFlashWeapons{ak47Index, p90Index, desertEagleIndex};
inline constexpr std::array<ImageFile, 3> weaponFlashes{{
    {weaponFlashFiles[ak47Index], ImageFileKind::texture, smallAssetLimit, ImageFileRule::optional},
    {weaponFlashFiles[p90Index], ImageFileKind::texture, smallAssetLimit, ImageFileRule::optional},
    {weaponFlashFiles[desertEagleIndex], ImageFileKind::texture, smallAssetLimit, ImageFileRule::optional},
}};
}  // namespace image_file

// Every file, in load order. The second reads of the flash models (file coordinates kept) check
// nothing new and are not listed again.
inline constexpr ImageFile imageFiles[] = {
    image_file::m4a1Texture,
    image_file::handsTexture,
    image_file::weaponTextures[1],
    image_file::weaponTextures[2],
    image_file::weaponTextures[3],
    image_file::weaponTextures[4],
    image_file::weaponTextures[5],
    image_file::weaponTextures[6],
    image_file::weaponTextures[7],
    image_file::weaponTextures[8],
    image_file::weaponTextures[9],
    image_file::weaponTextures[10],
    image_file::weaponTextures[11],
    image_file::weaponTextures[12],
    image_file::weaponTextures[13],
    image_file::weaponTextures[14],
    image_file::weaponTextures[15],
    image_file::weaponTextures[16],
    image_file::weaponTextures[17],
    image_file::scopeTexture,
    image_file::grenadeModel,
    image_file::hudAtlas,
    image_file::shotgunShellModel,
    image_file::shellTexture,
    image_file::flashModel,
    image_file::flashSpikesModel,
    image_file::flashSprites[0],
    image_file::flashSprites[1],
    image_file::softFlashes[0],
    image_file::softFlashes[1],
    image_file::weaponFlashes[0],
    image_file::weaponFlashes[1],
    image_file::weaponFlashes[2],
};

}  // namespace trevik
