/*
 * Simulates the game's characters as records in host memory, paired with a map keyed by record
 * address for what has no field there: skills, vehicle, running animations and head height.
 * Test-side functions set up a character, the per-frame steps (advanceAnimations, moveCharacters,
 * fadeGunFlashes, runKnifeAttack) change it over time, and the routines registered by
 * installCharacters answer the game calls from the same two places. A character has to be made by
 * createCharacter before functions that use characterOf accept it. Animation and vehicle records
 * belong to the character and are freed with it.
 */
#include "sim/game_character.h"

#include <algorithm>
#include <map>
#include <vector>

#include "game/game_interface.h"
#include "sim/game_camera.h"
#include "sim/game_platform.h"
#include "sim/game_weapons.h"
#include "sim/game_world.h"

namespace trevik::game {
namespace {

// Where the character's own sub-records sit in its allocation: its matrix and its model clump.
constexpr HostAddress ownMatrix = 0x7A0;     // 0x48 bytes: right, front, up, position
constexpr HostAddress ownClump = 0x800;      // 0x10 bytes
// The matrix ends at 0x7E8 and the clump at 0x810, so both lie inside this one allocation and go
// when it is freed.
constexpr std::uint32_t allocationSize = 0x900;
constexpr HostAddress matrixFront = 0x10;
constexpr HostAddress matrixUp = 0x20;
constexpr std::uint8_t onGroundBits = 0x1;
constexpr std::uint8_t pedEntityType = 3;
constexpr std::uint8_t vehicleEntityType = 2;
constexpr std::uint16_t cameraModeInCar = 18;
constexpr std::int32_t knifeType = 4;
constexpr float knifeAttackSeconds = 0.6f;

// Running animation records and the animations they point to (the fields are the game
// interface's).
constexpr std::uint32_t animationSize = 0x30;
constexpr std::uint32_t descriptionSize = 0x14;

// Holds the addresses of two host records. Copying the struct does not copy them, so they must be
// freed once, through freeAnimation, when the entry leaves the list.
struct Animation {
    std::string name;
    HostAddress record = 0;
    HostAddress description = 0;
};

// A nonzero vehicle is what marks the character as being inside one; the two "before" fields mean
// something only during that time.
struct Character {
    float headHeight = defaultHeadHeight;
    std::map<std::int32_t, std::int8_t> skills;
    HostAddress vehicle = 0;
    std::uint8_t slotBeforeVehicle = 0;
    std::uint16_t cameraModeBeforeVehicle = cameraModeFollowPed;
    std::vector<Animation> animations;
    std::uint32_t gunFlashResets = 0;
};

// The game's gun flash (CPed::DoGunFlash): a shot sets the alpha of the hand's flash to the blend
// start and its step to the start over the flash's frames; each frame takes a step off, and the
// alpha that reaches 0 is left at -1, at rest.
constexpr std::int16_t gunFlashBlendStart = 300;
// The step is 300 / 3 = 100, so successive frames take the alpha from 300 to 200, to 100, and then
// to rest at -1.
constexpr std::int16_t gunFlashFrames = 3;

// Each 32-bit write covers two neighbouring 16-bit fields: the low half sets the alpha to -1 and
// the high half sets its step to 0.
void restGunFlashes(HostAddress ped) {
    writeHost<std::uint32_t>(ped + pedGunFlashAlphaRight, 0xFFFF);
    writeHost<std::uint32_t>(ped + pedGunFlashAlphaLeft, 0xFFFF);
}

std::map<HostAddress, Character>& characters() {
    static std::map<HostAddress, Character> instance;
    return instance;
}

// For callers that need a live character: an unknown address is a fault, and the dereference below
// relies on gameFault not returning. Lookups that may miss search the map themselves.
Character& characterOf(HostAddress ped) {
    const auto found = characters().find(ped);
    if (found == characters().end()) gameFault("the simulated game has no character at " + hexAddress(ped));
    return found->second;
}

// The game's clip size of a weapon type at the standard skill.
std::int32_t clipSizeOf(std::int32_t weaponType) {
    const HostAddress info = weaponInfoRecord(weaponType, 1);
    // A type without an info record, or with a clip size of 0, counts as having a clip of 1, so
    // the result is at least 1.
    return info == 0 ? 1 : std::max<std::int32_t>(1, readHost<std::uint16_t>(info + weaponInfoClipSize));
}

void freeAnimation(const Animation& animation) {
    freeRecord(animation.record, animationSize);
    freeRecord(animation.description, descriptionSize);
}

// The game's player lookup: player index -1 (the player in focus) and 0 are the first player,
// 1 the second.
HostAddress findPed(std::int32_t player) {
    if (player == -1 || player == 0) return readHost<HostAddress>(firstPlayerInfo + playerInfoPed);
    if (player == 1) return readHost<HostAddress>(secondPlayerInfo + playerInfoPed);
    return 0;
}

}  // namespace

// Starts the character at full rest: visible, on the ground, facing +y, empty-handed and with no
// flash showing. It enters the scene last, once its fields are filled in.
HostAddress createCharacter(Vec3 at) {
    GameScope game;
    const HostAddress ped = allocateRecord(allocationSize);
    // Assigning a new value also clears any entry left under the same address.
    characters()[ped] = Character{};
    writeHost<HostAddress>(ped + pedMatrix, ped + ownMatrix);
    writeVec3(ped + ownMatrix, {1.0f, 0.0f, 0.0f});
    writeVec3(ped + ownMatrix + matrixFront, {0.0f, 1.0f, 0.0f});
    writeVec3(ped + ownMatrix + matrixUp, {0.0f, 0.0f, 1.0f});
    setPosition(ped, at);
    // The clump's address is a fixed offset from the character's, which is how the clump-animation
    // routine finds its way back to the owner.
    writeHost<HostAddress>(ped + pedClump, ped + ownClump);
    writeHost<std::uint8_t>(ped + ownClump, clumpObjectType);
    writeHost<std::uint32_t>(ped + pedRenderFlags, pedVisibleBit | 0x1);
    writeHost<std::uint8_t>(ped + entityType, pedEntityType);
    writeHost<float>(ped + pedHealth, 100.0f);
    writeHost<std::uint8_t>(ped + pedGroundFlags, onGroundBits);
    writeHost<std::int32_t>(ped + pedMoveState, 1);
    writeHost<std::uint8_t>(ped + pedCurrentSlot, noWeaponSlot);
    // Type 0 in the empty-handed slot keeps a stale weapon type from being read there, for example
    // by runKnifeAttack.
    writeHost<std::int32_t>(weaponSlot(ped, noWeaponSlot) + slotWeaponType, 0);
    restGunFlashes(ped);
    addCharacterToScene(ped);
    return ped;
}

HostAddress createPlayer(Vec3 at) {
    GameScope game;
    const HostAddress old = playerCharacter();
    const HostAddress ped = createCharacter(at);
    writeHost<HostAddress>(firstPlayerInfo + playerInfoPed, ped);
    // The old character goes only after the pointer names the new one, so removeCharacter finds no
    // match in the first player's info and leaves the new pointer alone.
    if (old != 0) removeCharacter(old);
    placeCameraBehind(ped);
    return ped;
}

HostAddress playerCharacter() { return readHost<HostAddress>(firstPlayerInfo + playerInfoPed); }

// The order matters: the reference into the map is valid only until the erase, so the animations
// and the vehicle must be freed before it.
void removeCharacter(HostAddress ped) {
    GameScope game;
    Character& character = characterOf(ped);
    for (const Animation& animation : character.animations) freeAnimation(animation);
    if (character.vehicle != 0) freeRecord(character.vehicle, 0x100);
    removeFromScene(ped);
    characters().erase(ped);
    freeRecord(ped, allocationSize);
    // Clears whichever player pointers named this character, so that none is left pointing at
    // freed memory. Only the address is compared; the record itself is no longer read.
    for (const HostAddress info : {firstPlayerInfo, secondPlayerInfo})
        if (readHost<HostAddress>(info + playerInfoPed) == ped) writeHost<HostAddress>(info + playerInfoPed, 0);
}

void setHealth(HostAddress ped, float value) {
    GameScope game;
    writeHost<float>(ped + pedHealth, value);
}

float health(HostAddress ped) { return readHost<float>(ped + pedHealth); }

// The position is kept both in the record and in its matrix. Writing one alone would let readers
// of the two disagree.
void setPosition(HostAddress ped, Vec3 at) {
    GameScope game;
    writeVec3(ped + pedPosition, at);
    writeVec3(ped + ownMatrix + matrixPosition, at);
}

// The matrix has precedence, and the record's own field serves only when the matrix pointer is
// null.
Vec3 position(HostAddress ped) {
    const HostAddress matrix = readHost<HostAddress>(ped + pedMatrix);
    return readVec3(matrix != 0 ? matrix + matrixPosition : ped + pedPosition);
}

void setCrouching(HostAddress ped, bool crouching) {
    GameScope game;
    const std::uint8_t stance = readHost<std::uint8_t>(ped + pedStanceFlags);
    // Only the crouching bit changes; the other stance flags in the byte are carried over.
    writeHost<std::uint8_t>(ped + pedStanceFlags,
                            crouching ? stance | pedCrouchingBit : stance & ~pedCrouchingBit);
}

void setHeadHeight(HostAddress ped, float height) { characterOf(ped).headHeight = height; }

void setOnFoot(HostAddress ped, bool onFoot) {
    GameScope game;
    writeHost<std::uint8_t>(ped + pedGroundFlags, onFoot ? onGroundBits : 0);
}

void setCharacterFlags(HostAddress ped, std::uint8_t flags) {
    GameScope game;
    writeHost<std::uint8_t>(ped + pedFlags, flags);
}

void setMoveState(HostAddress ped, std::int32_t state) {
    GameScope game;
    writeHost<std::int32_t>(ped + pedMoveState, state);
}

// Types outside the listed ranges, such as 0, 19 to 21 and 47 upwards, fall to slot 0.
std::uint32_t slotNumberOfType(std::int32_t weaponType) {
    if (weaponType >= 1 && weaponType <= 9) return 1;       // melee
    if (weaponType >= 10 && weaponType <= 15) return 10;    // gifts
    if (weaponType >= 16 && weaponType <= 18) return 8;     // thrown
    if (weaponType >= 22 && weaponType <= 24) return 2;     // handguns
    if (weaponType >= 25 && weaponType <= 27) return 3;     // shotguns
    if (weaponType == 28 || weaponType == 29 || weaponType == 32) return 4;  // sub-machine guns
    if (weaponType == 30 || weaponType == 31) return 5;     // assault rifles
    if (weaponType == 33 || weaponType == 34) return 6;     // rifles
    if (weaponType >= 35 && weaponType <= 38) return 7;     // heavy weapons
    if (weaponType == 39) return 8;
    if (weaponType == 40) return 12;
    if (weaponType >= 41 && weaponType <= 43) return 9;
    if (weaponType >= 44 && weaponType <= 46) return 11;
    return 0;
}

// Pure address arithmetic without a range check; heldSlot checks the number it reads from the
// record before calling this.
HostAddress weaponSlot(HostAddress ped, std::uint32_t number) {
    return ped + pedWeaponSlots + number * weaponSlotSize;
}

// A slot holds one type, so a different weapon of the same class replaces the old one and its
// ammunition is dropped, while the same type adds to it. With a clip size of 30, giving 20 rounds
// and then 50 leaves a total of 70 with 30 in the clip: the total includes the clip. The weapon is
// not taken in hand; holdWeapon does that.
HostAddress giveWeapon(HostAddress ped, std::int32_t weaponType, std::int32_t ammo) {
    GameScope game;
    const HostAddress slot = weaponSlot(ped, slotNumberOfType(weaponType));
    if (readHost<std::int32_t>(slot + slotWeaponType) != weaponType) {
        writeHost<std::int32_t>(slot + slotWeaponType, weaponType);
        writeHost<std::int32_t>(slot + slotTotalAmmo, 0);
        writeHost<std::int32_t>(slot + slotClipAmmo, 0);
    }
    const std::int32_t total = readHost<std::int32_t>(slot + slotTotalAmmo) + ammo;
    writeHost<std::int32_t>(slot + slotTotalAmmo, total);
    writeHost<std::int32_t>(slot + slotClipAmmo, std::min(total, clipSizeOf(weaponType)));
    writeHost<std::int32_t>(slot + slotState, weaponReady);
    return slot;
}

// Selects the slot of the type without looking at what it contains, so the weapon should have been
// given first.
void holdWeapon(HostAddress ped, std::int32_t weaponType) {
    GameScope game;
    writeHost<std::uint8_t>(ped + pedCurrentSlot, static_cast<std::uint8_t>(slotNumberOfType(weaponType)));
}

void holdNothing(HostAddress ped) {
    GameScope game;
    writeHost<std::uint8_t>(ped + pedCurrentSlot, noWeaponSlot);
}

HostAddress heldSlot(HostAddress ped) {
    const std::uint8_t number = readHost<std::uint8_t>(ped + pedCurrentSlot);
    return number < pedWeaponSlotCount ? weaponSlot(ped, number) : 0;
}

// Kept in the map, not in host memory; the weapon-skill routine reads it and answers 1 for a type
// that was not set.
void setWeaponSkill(HostAddress ped, std::int32_t weaponType, std::int8_t skill) {
    characterOf(ped).skills[weaponType] = skill;
}

void enterVehicle(HostAddress ped) {
    GameScope game;
    Character& character = characterOf(ped);
    // A second call must not run on, or it would save the empty hand and the in-car camera mode as
    // the state to return to.
    if (character.vehicle != 0) return;
    character.vehicle = allocateRecord(0x100);
    writeHost<std::uint8_t>(character.vehicle + entityType, vehicleEntityType);
    character.slotBeforeVehicle = readHost<std::uint8_t>(ped + pedCurrentSlot);
    // The mode is taken from the active camera, and leaveVehicle writes it to whichever camera is
    // active then, so the same one should be active at both moments.
    character.cameraModeBeforeVehicle = cameraMode();
    writeHost<std::uint8_t>(ped + pedCurrentSlot, noWeaponSlot);
    setCameraMode(cameraModeInCar);
}

void leaveVehicle(HostAddress ped) {
    GameScope game;
    Character& character = characterOf(ped);
    if (character.vehicle == 0) return;
    freeRecord(character.vehicle, 0x100);
    character.vehicle = 0;
    // Restores the slot held on entry, overriding a weapon change made while inside.
    writeHost<std::uint8_t>(ped + pedCurrentSlot, character.slotBeforeVehicle);
    setCameraMode(character.cameraModeBeforeVehicle);
}

// Names are not checked for duplicates: a second animation of the same name is added behind the
// first, and animationRecord finds the first until it ends.
void startAnimation(HostAddress ped, const std::string& name, float lengthSeconds) {
    GameScope game;
    Character& character = characterOf(ped);
    Animation animation{name, allocateRecord(animationSize), allocateRecord(descriptionSize)};
    writeHost<HostAddress>(animation.record + animationHierarchy, animation.description);
    writeHost<float>(animation.record + animationBlendWeight, 1.0f);
    writeHost<float>(animation.record + animationBlendDelta, 0.0f);
    writeHost<float>(animation.record + animationTime, 0.0f);
    writeHost<float>(animation.description + animationLength, lengthSeconds);
    character.animations.push_back(animation);
}

// Returns 0 both for an unknown character and for an animation that is not running, so it can
// serve as a plain test.
HostAddress animationRecord(HostAddress ped, const std::string& name) {
    const auto found = characters().find(ped);
    if (found == characters().end()) return 0;
    for (const Animation& animation : found->second.animations)
        if (animation.name == name) return animation.record;
    return 0;
}

// Ends an animation in the step that reaches its length: one of 0.6 s standing at 0.59 s ends on a
// 20 ms step. From then on animationRecord no longer finds it.
void advanceAnimations(std::uint32_t ms) {
    GameScope game;
    for (auto& [ped, character] : characters()) {
        auto& list = character.animations;
        for (auto animation = list.begin(); animation != list.end();) {
            const float time = readHost<float>(animation->record + animationTime) + static_cast<float>(ms) * 0.001f;
            if (time >= readHost<float>(animation->description + animationLength)) {
                // The records are freed first because erase destroys the entry holding their
                // addresses. erase returns the next entry, so the iterator is advanced only in the
                // other branch.
                freeAnimation(*animation);
                animation = list.erase(animation);
            } else {
                writeHost<float>(animation->record + animationTime, time);
                ++animation;
            }
        }
    }
}

void moveCharacters(std::uint32_t ms) {
    GameScope game;
    // Velocities are in world units per 20 ms step, the game's time step at 50 frames a second.
    const float steps = static_cast<float>(ms) / 20.0f;
    for (const auto& entry : characters()) {
        const HostAddress ped = entry.first;
        const Vec3 velocity{readHost<float>(ped + pedVelocityX), readHost<float>(ped + pedVelocityY), 0.0f};
        // A 40 ms frame is two steps, so a velocity of 0.1 moves the character 0.2 units. Only x
        // and y are applied, and a character at rest is not rewritten.
        if (velocity.x != 0.0f || velocity.y != 0.0f) setPosition(ped, position(ped) + velocity * steps);
    }
}

// Lights the right hand's flash only; the step goes in the 16 bits after the alpha, where
// fadeGunFlashes reads it.
void flashGun(HostAddress ped) {
    writeHost<std::int16_t>(ped + pedGunFlashAlphaRight, gunFlashBlendStart);
    writeHost<std::int16_t>(ped + pedGunFlashAlphaRight + 2, gunFlashBlendStart / gunFlashFrames);
}

void fadeGunFlashes() {
    GameScope game;
    for (const auto& entry : characters()) {
        for (const HostAddress alpha : {entry.first + pedGunFlashAlphaRight, entry.first + pedGunFlashAlphaLeft}) {
            const std::int16_t value = readHost<std::int16_t>(alpha);
            // A flash at rest stays at rest; without this test a leftover step would keep lowering
            // the alpha.
            if (value <= 0) continue;
            const std::int16_t next = static_cast<std::int16_t>(value - readHost<std::int16_t>(alpha + 2));
            writeHost<std::int16_t>(alpha, next > 0 ? next : std::int16_t{-1});
        }
    }
}

std::uint32_t gunFlashResets(HostAddress ped) {
    const auto found = characters().find(ped);
    return found == characters().end() ? 0 : found->second.gunFlashResets;
}

// Plays the player's part of a knife attack: one starts when the player is alive, holds a knife
// and has fire pressed.
void runKnifeAttack() {
    GameScope game;
    // A character at health 0 is down: no attack starts.
    const HostAddress ped = playerCharacter();
    // The null test comes first because health reads through the address.
    const HostAddress slot = ped != 0 && health(ped) > 0.0f ? heldSlot(ped) : 0;
    if (slot == 0 || readHost<std::int32_t>(slot + slotWeaponType) != knifeType) return;
    const HostAddress pad = findPlayerPad(0);
    if (pad == 0 || padFireHeld(pad, ped) == 0) return;
    // One running attack of these names blocks a new one, so holding fire starts the next only
    // after advanceAnimations has removed the last.
    for (const char* name : {"knife_1", "knife_2", "knife_3", "Knife_4", "Knife_G"})
        if (animationRecord(ped, name) != 0) return;
    startAnimation(ped, "knife_1", knifeAttackSeconds);
}

void installCharacters() {
    provide(gameroutines::findPlayerPed, "find-player-ped", findPed);
    provide(gameroutines::findPlayerVehicle, "find-player-vehicle", [](std::int32_t player, std::int32_t) -> HostAddress {
        const HostAddress ped = findPed(player);
        // A missing player gives address 0, which is not in the map, so the answer is no vehicle.
        const auto found = characters().find(ped);
        return found == characters().end() ? 0 : found->second.vehicle;
    });
    provide(gameroutines::getBonePosition, "bone-position", [](HostAddress ped, Vec3* out, std::uint32_t bone, bool) {
        // Only the head is modelled: every other bone sits at the character's centre.
        const Vec3 centre = position(ped);
        *out = bone == static_cast<std::uint32_t>(pedHeadBone)
                   ? centre + Vec3{0.0f, 0.0f, characterOf(ped).headHeight}
                   : centre;
    });
    provide(gameroutines::getWeaponSkill, "weapon-skill", [](HostAddress ped, std::int32_t weaponType) -> std::int8_t {
        const auto& skills = characterOf(ped).skills;
        const auto found = skills.find(weaponType);
        return found == skills.end() ? std::int8_t{1} : found->second;
    });
    // Both leave the game's state alone here: what they do in the game is not the plug-in's
    // concern beyond the call itself, which the log shows.
    provide(gameroutines::clearWeaponTarget, "weapon-taken", [](HostAddress) {});
    // Hides the flash's model; the timers are the caller's to set.
    provide(gameroutines::resetGunFlashAlpha, "stop-firing", [](HostAddress ped) {
        const auto found = characters().find(ped);
        if (found != characters().end()) ++found->second.gunFlashResets;
    });
    provide(gameroutines::isPedInControl, "on-foot", [](HostAddress ped) {
        // Entering a vehicle leaves the ground bits set, so the vehicle has to be tested
        // separately.
        return (readHost<std::uint8_t>(ped + pedGroundFlags) & 3) != 0 && characterOf(ped).vehicle == 0;
    });
    provide(gameroutines::clumpGetAssociation, "clump-animation", [](HostAddress clump, const char* name) -> HostAddress {
        // Compares addresses without reading the clump, so an unknown one simply yields 0.
        for (const auto& [ped, character] : characters())
            if (ped + ownClump == clump) return animationRecord(ped, name);
        return 0;
    });
}

// Drops the map only; the host records and the player pointers are left as they are.
void resetCharacters() { characters().clear(); }

}  // namespace trevik::game
