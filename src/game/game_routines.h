#pragma once
// The game's routines as GTA San Andreas 1.0 US has them: every routine the plug-in calls, with the
// game's own name, its calling convention, the stack bytes the callee pops on return, its argument
// and result types. Each entry names the file of the public reverse-engineered game SDK
// (DK22Pac/plugin-sdk, plugin_sa/game_sa/) it comes from, or of gta-reversed-modern (source/game_sa/)
// where the SDK is silent.
//
// A 32-bit stack that is off after a call crashes the game, so nothing here is taken on trust:
// each entry checks that its pop count is what its convention and arguments give, the plug-in's
// declarations (game_interface.h) are checked against these entries at compile time, and the
// simulated game defines its routines from these entries, so a declaration that differs from the
// game fails in the simulation as it would in the game.
//
// Types as the game passes them: a CEntity* / record pointer is a HostAddress, a CVector& or
// CVector* is a Vec3 pointer, CEntity*& is a HostAddress pointer, an enum is an int32.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "lithtech/math.h"
#include "platform/host_process.h"

namespace trevik {

// CColPoint (CColPoint.h): what the game's collision tests write. Lighting A sits at 0x22, the
// second surface, piece and lighting at 0x24..0x26 after a padding byte at 0x23.
struct GameCollisionPoint {
    Vec3 point;
    float unused0;
    Vec3 normal;
    float unused1;
    std::uint8_t surfaceA, pieceA, lightingA, padding;
    std::uint8_t surfaceB, pieceB, lightingB, unused2;
    float depth;
};
static_assert(sizeof(GameCollisionPoint) == 0x2C);
static_assert(offsetof(GameCollisionPoint, surfaceB) == 0x24 && offsetof(GameCollisionPoint, pieceB) == 0x25 &&
              offsetof(GameCollisionPoint, lightingB) == 0x26 && offsetof(GameCollisionPoint, depth) == 0x28);

enum class GameConvention : std::uint8_t {
    cdeclStatic,     // arguments on the stack, the caller removes them
    thiscallMember,  // receiver in ECX, stack arguments removed by the callee
};

// The stack bytes one argument takes in the game's 32-bit process: every pointer is 4 bytes there,
// whatever the build the simulation runs in.
template <class T>
constexpr std::uint32_t gameStackSlot() {
    if constexpr (std::is_pointer_v<T>) {
        return 4;
    } else {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "game routines take scalars and pointers");
        return (static_cast<std::uint32_t>(sizeof(T)) + 3) & ~3u;
    }
}

template <class Signature>
struct GameRoutineEntry;
template <class Signature>
struct GameMethodEntry;

// A cdecl routine (a static or free function of the game).
template <class R, class... A>
struct GameRoutineEntry<R(A...)> {
    using Signature = R(A...);
    static constexpr GameConvention convention = GameConvention::cdeclStatic;
    static constexpr std::uint32_t stackBytes = (0u + ... + gameStackSlot<A>());
    HostAddress address;
    const char* name;
    std::uint32_t popped;  // as the game's code returns (ret N); 0 for every cdecl routine
    constexpr bool consistent() const { return popped == 0; }
    constexpr HostRoutine<Signature> routine() const { return {address}; }
};

// A thiscall member routine: the first parameter is the receiver, in ECX.
template <class R, class Receiver, class... A>
struct GameMethodEntry<R(Receiver, A...)> {
    using Signature = R(Receiver, A...);
    static constexpr GameConvention convention = GameConvention::thiscallMember;
    static constexpr std::uint32_t stackBytes = (0u + ... + gameStackSlot<A>());
    HostAddress address;
    const char* name;
    std::uint32_t popped;  // as the game's code returns (ret N): all its stack arguments
    constexpr bool consistent() const { return popped == stackBytes; }
    constexpr HostMethod<Signature> routine() const { return {address}; }
};

// A plug-in declaration matches the game's entry when it names the same address with the same
// convention and exactly the same argument and result types.
template <class S>
constexpr bool declaredAsGame(HostRoutine<S> declared, GameRoutineEntry<S> game) {
    return declared.address == game.address && game.consistent();
}
template <class S>
constexpr bool declaredAsGame(HostMethod<S> declared, GameMethodEntry<S> game) {
    return declared.address == game.address && game.consistent();
}
template <class D, class G>
constexpr bool declaredAsGame(D, G) {
    return false;
}

namespace gameroutines {

// ---------------------------------------------------------------------------------------------
// The player, the pad, the device.

// common.cpp: CPlayerPed* FindPlayerPed(int playerId)
inline constexpr GameRoutineEntry<HostAddress(std::int32_t)> findPlayerPed{0x56E210, "FindPlayerPed", 0};
// common.cpp: CVehicle* FindPlayerVehicle(int playerId, bool bIncludeRemote); the plug-in passes
// the bool widened to a stack word, as a compiled call does.
inline constexpr GameRoutineEntry<HostAddress(std::int32_t, std::int32_t)> findPlayerVehicle{0x56E0D0,
                                                                                             "FindPlayerVehicle", 0};
// RenderWare.cpp: void* RwD3D9GetCurrentD3DDevice(void)
inline constexpr GameRoutineEntry<HostAddress()> getD3DDevice{0x7F9D50, "RwD3D9GetCurrentD3DDevice", 0};
// RenderWare.cpp: void RwD3D9GetTransform(RwUInt32 state, void* matrix)
inline constexpr GameRoutineEntry<void(std::int32_t, float*)> getTransform{0x7FA4F0, "RwD3D9GetTransform", 0};
// CPad.cpp: static CPad* CPad::GetPad(int padNumber)
inline constexpr GameRoutineEntry<HostAddress(std::int32_t)> getPad{0x53FB70, "CPad::GetPad", 0};
// CWeaponInfo.cpp: static CWeaponInfo* CWeaponInfo::GetWeaponInfo(eWeaponType, unsigned char skill)
inline constexpr GameRoutineEntry<HostAddress(std::int32_t, std::int8_t)> getWeaponInfo{
    0x743C60, "CWeaponInfo::GetWeaponInfo", 0};

// ---------------------------------------------------------------------------------------------
// Weapons and shots.

// CPed.cpp: char CPed::GetWeaponSkill(eWeaponType weaponType), thiscall
inline constexpr GameMethodEntry<std::int8_t(HostAddress, std::int32_t)> getWeaponSkill{0x5E3B60,
                                                                                        "CPed::GetWeaponSkill", 4};
// common.cpp: CAnimBlendAssociation* RpAnimBlendClumpGetAssociation(RpClump* clump, char const* name)
inline constexpr GameRoutineEntry<HostAddress(HostAddress, const char*)> clumpGetAssociation{
    0x4D6870, "RpAnimBlendClumpGetAssociation", 0};
// CWeapon.cpp: bool CWeapon::Fire(CEntity* firingEntity, CVector* origin, CVector* muzzlePosn,
// CEntity* targetEntity, CVector* target, CVector* originForDriveBy), thiscall
inline constexpr GameMethodEntry<bool(HostAddress, HostAddress, const Vec3*, const Vec3*, HostAddress, const Vec3*,
                                      const Vec3*)>
    weaponFire{0x742300, "CWeapon::Fire", 24};
// CWeapon.h / CWeapon.cpp: static bool CWeapon::ProcessLineOfSight(CVector const& start,
// CVector const& end, CColPoint& outColPoint, CEntity*& outEntity, eWeaponType weaponType,
// CEntity* shooter, bool buildings, bool vehicles, bool peds, bool objects, bool dummies,
// bool seeThrough, bool doIgnoreCameraCheck), cdecl: 13 arguments, 52 stack bytes.
inline constexpr GameRoutineEntry<bool(const Vec3*, const Vec3*, GameCollisionPoint*, HostAddress*, std::int32_t,
                                       HostAddress, bool, bool, bool, bool, bool, bool, bool)>
    weaponProcessLineOfSight{0x73B300, "CWeapon::ProcessLineOfSight", 0};
// CWeapon.cpp: static bool CWeapon::CheckForShootingVehicleOccupant(CEntity** pCarEntity,
// CColPoint* colPoint, eWeaponType weaponType, CVector const& origin, CVector const& target)
inline constexpr GameRoutineEntry<bool(HostAddress*, GameCollisionPoint*, std::int32_t, const Vec3*, const Vec3*)>
    checkForShootingVehicleOccupant{0x73F480, "CWeapon::CheckForShootingVehicleOccupant", 0};
// CWeapon.cpp: void CWeapon::DoBulletImpact(CEntity* owner, CEntity* victim, CVector* startPoint,
// CVector* endPoint, CColPoint* colPoint, int), thiscall
inline constexpr GameMethodEntry<void(HostAddress, HostAddress, HostAddress, const Vec3*, const Vec3*,
                                      GameCollisionPoint*, std::int32_t)>
    doBulletImpact{0x73B550, "CWeapon::DoBulletImpact", 24};
// CStats.cpp: static void CStats::IncrementStat(unsigned short stat, float value)
inline constexpr GameRoutineEntry<void(std::uint16_t, float)> incrementStat{0x55C180, "CStats::IncrementStat", 0};
// CStats.cpp: static float CStats::GetPercentageProgress(void)
inline constexpr GameRoutineEntry<float()> getPercentageProgress{0x5591E0, "CStats::GetPercentageProgress", 0};
// CWorld.cpp: static bool CWorld::ProcessLineOfSight(CVector const& origin, CVector const& target,
// CColPoint& outColPoint, CEntity*& outEntity, bool buildings, bool vehicles, bool peds,
// bool objects, bool dummies, bool doSeeThroughCheck, bool doCameraIgnoreCheck, bool doShootThroughCheck)
inline constexpr GameRoutineEntry<bool(const Vec3*, const Vec3*, GameCollisionPoint*, HostAddress*, bool, bool, bool,
                                       bool, bool, bool, bool, bool)>
    worldProcessLineOfSight{0x56BA00, "CWorld::ProcessLineOfSight", 0};
// CExplosion.cpp: static bool CExplosion::AddExplosion(CEntity* victim, CEntity* creator,
// eExplosionType type, CVector posn (three floats by value), unsigned int time,
// unsigned char makeSound, float camShake, unsigned char visibility)
inline constexpr GameRoutineEntry<bool(HostAddress, HostAddress, std::int32_t, float, float, float, std::uint32_t,
                                       bool, float, bool)>
    addExplosion{0x736A50, "CExplosion::AddExplosion", 0};
// CWorld.cpp: static void CWorld::FindObjectsOfTypeInRange(unsigned int modelId, CVector const& point,
// float radius, bool b2D, short* outCount, short maxCount, CEntity** outEntities, bool buildings,
// bool vehicles, bool peds, bool objects, bool dummies)
inline constexpr GameRoutineEntry<void(std::int32_t, const Vec3*, float, bool, std::int16_t*, std::int16_t,
                                       HostAddress*, bool, bool, bool, bool, bool)>
    findObjectsOfTypeInRange{0x564C70, "CWorld::FindObjectsOfTypeInRange", 0};
// CBulletTraces.cpp: static void CBulletTraces::AddTrace(CVector* start, CVector* end,
// int weaponType, CEntity* entity)
inline constexpr GameRoutineEntry<void(const Vec3*, const Vec3*, std::int32_t, HostAddress)> addBulletTrace{
    0x726AF0, "CBulletTraces::AddTrace", 0};

// ---------------------------------------------------------------------------------------------
// The pad (all thiscall on the CPad).

// Pad.h / Pad.cpp (gta-reversed; the SDK is silent): int32 CPad::GetWeapon(CPed* ped) const
inline constexpr GameMethodEntry<std::int32_t(HostAddress, HostAddress)> padGetWeapon{0x540180, "CPad::GetWeapon", 4};
// CPad.cpp: bool CPad::GetTarget(void): the aim (target) button
inline constexpr GameMethodEntry<bool(HostAddress)> padGetTarget{0x540670, "CPad::GetTarget", 0};
// CPad.cpp: bool CPad::JumpJustDown(void): the jump button's press
inline constexpr GameMethodEntry<bool(HostAddress)> padJumpJustDown{0x540770, "CPad::JumpJustDown", 0};
// CPad.cpp: bool CPad::GetSprint(void)
inline constexpr GameMethodEntry<bool(HostAddress)> padGetSprint{0x5407A0, "CPad::GetSprint", 0};
// CPad.cpp: short CPad::GetPedWalkLeftRight(void)
inline constexpr GameMethodEntry<std::int16_t(HostAddress)> padGetPedWalkLeftRight{0x53FC90,
                                                                                   "CPad::GetPedWalkLeftRight", 0};
// CPad.cpp: short CPad::GetPedWalkUpDown(void)
inline constexpr GameMethodEntry<std::int16_t(HostAddress)> padGetPedWalkUpDown{0x53FD30, "CPad::GetPedWalkUpDown",
                                                                                0};
// CPad.cpp: static void CPad::UpdatePads(void): a static without receiver.
inline constexpr GameRoutineEntry<void()> padUpdatePads{0x541DD0, "CPad::UpdatePads", 0};

// ---------------------------------------------------------------------------------------------
// The camera and RenderWare.

// CDraw.cpp: static void CDraw::SetFOV(float fovValue)
inline constexpr GameRoutineEntry<void(float)> setFov{0x6FF410, "CDraw::SetFOV", 0};
// RenderWare.cpp: RwCamera* RwCameraSetViewWindow(RwCamera*, const RwV2d*)
inline constexpr GameRoutineEntry<HostAddress(HostAddress, const float*)> rwCameraSetViewWindow{
    0x7EE410, "RwCameraSetViewWindow", 0};
// RenderWare.cpp: RwCamera* RwCameraSetViewOffset(RwCamera*, const RwV2d*)
inline constexpr GameRoutineEntry<HostAddress(HostAddress, const float*)> rwCameraSetViewOffset{
    0x7EE1A0, "RwCameraSetViewOffset", 0};
// RenderWare.cpp: RwCamera* RwCameraSetNearClipPlane(RwCamera*, RwReal)
inline constexpr GameRoutineEntry<HostAddress(HostAddress, float)> rwCameraSetNearClipPlane{
    0x7EE1D0, "RwCameraSetNearClipPlane", 0};
// CCamera.h: void CCamera::CopyCameraMatrixToRWCam(bool bUpdateMatrix), thiscall
inline constexpr GameMethodEntry<void(HostAddress, bool)> copyCameraMatrixToRwCam{
    0x50AFA0, "CCamera::CopyCameraMatrixToRWCam", 4};
// CCamera.h: void CCamera::CalculateDerivedValues(bool bForMirror, bool bOriented), thiscall
inline constexpr GameMethodEntry<void(HostAddress, bool, bool)> calculateDerivedValues{
    0x5150E0, "CCamera::CalculateDerivedValues", 8};

// ---------------------------------------------------------------------------------------------
// The character and its tasks.

// CPed.cpp: void CPed::GetBonePosition(RwV3d& outPosition, unsigned int boneId, bool updateSkinBones)
inline constexpr GameMethodEntry<void(HostAddress, Vec3*, std::uint32_t, bool)> getBonePosition{
    0x5E4280, "CPed::GetBonePosition", 12};
// CPlayerPed.cpp: void CPlayerPed::ClearWeaponTarget(void), thiscall without stack arguments
inline constexpr GameMethodEntry<void(HostAddress)> clearWeaponTarget{0x609C80, "CPlayerPed::ClearWeaponTarget", 0};
// CPed.cpp: void CPed::ResetGunFlashAlpha(void), thiscall without stack arguments
inline constexpr GameMethodEntry<void(HostAddress)> resetGunFlashAlpha{0x5DF4E0, "CPed::ResetGunFlashAlpha", 0};
// CPed.cpp: bool CPed::IsPedInControl(void)
inline constexpr GameMethodEntry<bool(HostAddress)> isPedInControl{0x5E3960, "CPed::IsPedInControl", 0};
// PlayerPed.cpp (gta-reversed): void CPlayerPed::ProcessControl(void), method-table entry
inline constexpr GameMethodEntry<void(HostAddress)> playerPedProcessControl{0x60EA90, "CPlayerPed::ProcessControl",
                                                                            0};
// TaskSimpleJump.cpp (gta-reversed): bool CTaskSimpleJump::ProcessPed(CPed*), method-table entry
inline constexpr GameMethodEntry<bool(HostAddress, HostAddress)> jumpProcessPed{0x680C60,
                                                                                "CTaskSimpleJump::ProcessPed", 4};
// TaskSimpleClimb.cpp (gta-reversed): bool CTaskSimpleClimb::ProcessPed(CPed*), method-table entry
inline constexpr GameMethodEntry<bool(HostAddress, HostAddress)> climbProcessPed{0x680DC0,
                                                                                 "CTaskSimpleClimb::ProcessPed", 4};
// TaskSimpleClimb.h (gta-reversed): static CEntity* CTaskSimpleClimb::TestForClimb(CPed* ped,
// CVector& outClimbPos, float& outClimbAngle, uint8& outSurfaceType, bool bLaunch)
inline constexpr GameRoutineEntry<HostAddress(HostAddress, HostAddress, HostAddress, HostAddress, std::uint8_t)>
    testForClimb{0x6803A0, "CTaskSimpleClimb::TestForClimb", 0};
// TaskSimpleJump.cpp (gta-reversed): bool CTaskSimpleJump::MakeAbortable(CPed*, eAbortPriority,
// const CEvent*)
inline constexpr GameMethodEntry<bool(HostAddress, HostAddress, std::int32_t, HostAddress)> jumpMakeAbortable{
    0x679B60, "CTaskSimpleJump::MakeAbortable", 12};
// TaskSimpleJump.cpp (gta-reversed): void CTaskSimpleJump::Launch(CPed*)
inline constexpr GameMethodEntry<void(HostAddress, HostAddress)> jumpLaunch{0x679B80, "CTaskSimpleJump::Launch", 4};
// TaskSimpleClimb.cpp (gta-reversed): bool CTaskSimpleClimb::MakeAbortable(CPed*, eAbortPriority,
// const CEvent*)
inline constexpr GameMethodEntry<bool(HostAddress, HostAddress, std::int32_t, HostAddress)> climbMakeAbortable{
    0x67A280, "CTaskSimpleClimb::MakeAbortable", 12};
// CTaskManager.cpp: CTask* CTaskManager::FindActiveTaskByType(int taskType): a task pointer, not a bool
inline constexpr GameMethodEntry<HostAddress(HostAddress, std::int32_t)> findActiveTaskByType{
    0x681740, "CTaskManager::FindActiveTaskByType", 4};

// ---------------------------------------------------------------------------------------------
// The routines the plug-in's hooks stand in for, at the call sites and method-table entries it
// patches (hook_installation.cpp); with the ones above that are hooked too (CPad::UpdatePads,
// CWeapon::Fire, CPlayerPed::ProcessControl, the two ProcessPed entries, TestForClimb,
// CBulletTraces::AddTrace).

// Game.cpp (gta-reversed): static void CGame::Process(void), called by the main loop
inline constexpr GameRoutineEntry<void()> gameProcess{0x53BEE0, "CGame::Process", 0};
// CHud.cpp: static void CHud::Draw(void), the call at 0x53E4FF
inline constexpr GameRoutineEntry<void()> hudDraw{0x58FAE0, "CHud::Draw", 0};
// Game.cpp (gta-reversed): static void CGame::ShutdownRenderWare(void), the call at 0x53D910 (the
// first instruction of RwTerminate, app_game.cpp): the renderer's shutdown at exit
inline constexpr GameRoutineEntry<void()> shutdownRenderWare{0x53BB80, "CGame::ShutdownRenderWare", 0};
// CFont.cpp: static void CFont::DrawFonts(void), the call at 0x53EBB1 in the game's Idle, after
// CHud::DrawAfterFade (app_game.cpp, gta-reversed)
inline constexpr GameRoutineEntry<void()> drawFonts{0x71A210, "CFont::DrawFonts", 0};
// app_game.cpp (gta-reversed): void RenderEffects(void)
inline constexpr GameRoutineEntry<void()> renderEffects{0x53E170, "RenderEffects", 0};
// app_game.cpp (gta-reversed): void Render2dStuff(void)
inline constexpr GameRoutineEntry<void()> render2dStuff{0x53E230, "Render2dStuff", 0};
// RenderWare.cpp: RwCamera* RwCameraEndUpdate(RwCamera* camera), at the end of the camera pass
inline constexpr GameRoutineEntry<HostAddress(HostAddress)> rwCameraEndUpdate{0x7EE180, "RwCameraEndUpdate", 0};
// CHud.cpp: static void CHud::DrawCrossHairs(void): HUD filter 1, the crosshair
inline constexpr GameRoutineEntry<void()> hudDrawCrossHairs{0x58E020, "CHud::DrawCrossHairs", 0};
// CHud.cpp: static void CHud::DrawAmmo(CPed* ped, int x, int y, float alpha): HUD filter 2
inline constexpr GameRoutineEntry<void(HostAddress, std::int32_t, std::int32_t, float)> hudDrawAmmo{
    0x5893B0, "CHud::DrawAmmo", 0};
// CHud.cpp: static void CHud::DrawRadar(void): HUD filter 3
inline constexpr GameRoutineEntry<void()> hudDrawRadar{0x58A330, "CHud::DrawRadar", 0};
// CHud.cpp: static void CHud::DrawPlayerInfo(void) and CHud::DrawWanted(void): HUD filter 4
inline constexpr GameRoutineEntry<void()> hudDrawPlayerInfo{0x58EAF0, "CHud::DrawPlayerInfo", 0};
inline constexpr GameRoutineEntry<void()> hudDrawWanted{0x58D9A0, "CHud::DrawWanted", 0};

// The type a plug-in function must have to stand in for a routine of the game: the routine's own
// arguments and result with its convention (thiscall for a member).
template <class Entry>
struct GameHookOf;
template <class R, class... A>
struct GameHookOf<GameRoutineEntry<R(A...)>> {
    using Pointer = R (*)(A...);
};
template <class R, class... A>
struct GameHookOf<GameMethodEntry<R(A...)>> {
    using Pointer = R(VELMAR_THISCALL*)(A...);
};
template <auto& entry>
using GameHook = typename GameHookOf<std::remove_cv_t<std::remove_reference_t<decltype(entry)>>>::Pointer;

// Every entry's pop count is what its convention and arguments give.
static_assert(findPlayerPed.consistent() && findPlayerVehicle.consistent() && getD3DDevice.consistent() &&
              getTransform.consistent() && getPad.consistent() && getWeaponInfo.consistent());
static_assert(getWeaponSkill.consistent() && clumpGetAssociation.consistent() && weaponFire.consistent() &&
              weaponProcessLineOfSight.consistent() && checkForShootingVehicleOccupant.consistent() &&
              doBulletImpact.consistent() && incrementStat.consistent() && getPercentageProgress.consistent() &&
              worldProcessLineOfSight.consistent() && addExplosion.consistent() &&
              findObjectsOfTypeInRange.consistent() && addBulletTrace.consistent());
static_assert(padGetWeapon.consistent() && padGetTarget.consistent() && padJumpJustDown.consistent() &&
              padGetSprint.consistent() && padGetPedWalkLeftRight.consistent() && padGetPedWalkUpDown.consistent() &&
              padUpdatePads.consistent());
static_assert(setFov.consistent() && rwCameraSetViewWindow.consistent() && rwCameraSetViewOffset.consistent() &&
              rwCameraSetNearClipPlane.consistent() && copyCameraMatrixToRwCam.consistent() &&
              calculateDerivedValues.consistent());
static_assert(getBonePosition.consistent() && clearWeaponTarget.consistent() && resetGunFlashAlpha.consistent() &&
              isPedInControl.consistent() && playerPedProcessControl.consistent() && jumpProcessPed.consistent() &&
              climbProcessPed.consistent() && testForClimb.consistent() && jumpMakeAbortable.consistent() &&
              jumpLaunch.consistent() && climbMakeAbortable.consistent() && findActiveTaskByType.consistent());
static_assert(gameProcess.consistent() && hudDraw.consistent() && shutdownRenderWare.consistent() &&
              drawFonts.consistent() &&
              renderEffects.consistent() && render2dStuff.consistent() && rwCameraEndUpdate.consistent() &&
              hudDrawCrossHairs.consistent() && hudDrawAmmo.consistent() && hudDrawRadar.consistent() &&
              hudDrawPlayerInfo.consistent() && hudDrawWanted.consistent());
// The 13 arguments of the weapon's line of sight take 52 bytes of stack.
static_assert(decltype(weaponProcessLineOfSight)::stackBytes == 52);

}  // namespace gameroutines
}  // namespace trevik
