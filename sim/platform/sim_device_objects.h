#pragma once
// The software device's own objects: surfaces with pixel storage, textures made of surface levels,
// and state blocks. Internal to the software device and its tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/platform/sim_device.h"

namespace trevik::sim {

// How the device stores a format.
struct SimFormatInfo {
    bool supported = false;
    bool depth = false;        // a depth (and stencil) format, not lockable
    bool compressed = false;   // 4x4 blocks
    UINT blockBytes = 0;       // bytes per pixel, or per 4x4 block when compressed
    UINT depthBits = 0;
    bool stencil = false;
    bool alpha = false;        // the format stores alpha (X8R8G8B8 reads as opaque)
};
SimFormatInfo simFormatInfo(D3DFORMAT format);
std::string simFormatName(D3DFORMAT format);
std::string simPoolName(D3DPOOL pool);

// References on an object: the caller's (counted by AddRef and Release) and the device's holds
// (bindings and state-block captures). An object with neither is released: its storage is freed
// and every later call on it is a fault.
struct SimLifetime {
    ULONG references = 1;
    ULONG holds = 0;
    bool released = false;
};

// The pixels of one surface. Colour formats are stored as the platform lays them out (A8R8G8B8 as
// little-endian 32-bit ARGB, DXT as 8- or 16-byte blocks), `pitch` bytes per row (of blocks),
// deliberately more than a row needs. Depth is kept as values 0..1 rounded to the format's bits.
struct SimPixels {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0;
    UINT height = 0;
    UINT pitch = 0;
    UINT rows = 0;  // rows of pixels, or of blocks when compressed
    std::vector<std::uint8_t> bytes;
    std::vector<float> depth;
    std::vector<std::uint8_t> stencil;

    std::uint32_t* row32(UINT y) { return reinterpret_cast<std::uint32_t*>(bytes.data() + std::size_t(y) * pitch); }
    // The colour at (x, y) as A8R8G8B8, decoded from any stored colour format.
    D3DCOLOR read(UINT x, UINT y) const;
    // Stores an A8R8G8B8 colour at (x, y) of an uncompressed colour surface.
    void write(UINT x, UINT y, D3DCOLOR color);
};
SimPixels makeSimPixels(D3DFORMAT format, UINT width, UINT height);

class SimSurface final : public IDirect3DSurface9 {
public:
    // `kind` is a static text ("back buffer", "level", "depth surface").
    SimSurface(SimDevice& device, SimTexture* container, UINT level, D3DFORMAT format, UINT width, UINT height,
               DWORD usage, D3DPOOL pool, D3DMULTISAMPLE_TYPE multiSample, bool lockable, const char* kind);
    // Makes this surface, made blank or released, a new one in the same place: a new id (unless it
    // is a texture's level), one caller reference, fresh contents.
    void renew(D3DFORMAT format, UINT width, UINT height, DWORD usage, D3DPOOL pool, D3DMULTISAMPLE_TYPE multiSample,
               bool lockable, const char* kind);

    // ---- IUnknown ----
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // ---- IDirect3DResource9 ----
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD data_size, DWORD flags) override;
    HRESULT GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) override;
    HRESULT FreePrivateData(REFGUID refguid) override;
    DWORD SetPriority(DWORD PriorityNew) override;
    DWORD GetPriority() override;
    void PreLoad() override;
    D3DRESOURCETYPE GetType() override;
    // ---- IDirect3DSurface9 ----
    HRESULT GetContainer(REFIID riid, void** ppContainer) override;
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked_rect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    HRESULT GetDC(HDC* phdc) override;
    HRESULT ReleaseDC(HDC hdc) override;

    // ---- for the device ----
    SimDevice& device() const { return device_; }
    SimTexture* container() const { return container_; }
    const D3DSURFACE_DESC& desc() const { return desc_; }
    SimPixels& pixels() { return pixels_; }
    bool alive() const;
    // Faults when the caller uses a released object.
    void checkAlive(const char* method) const;
    // Faults when the caller hands a released object, or one of another device, to `device`.
    void checkUsableOn(const SimDevice& device, const char* method) const;
    void hold();
    void unhold();
    SimLifetime& lifetime() { return lifetime_; }
    const SimLifetime& lifetime() const { return lifetime_; }
    int id() const { return id_; }
    std::string name() const;
    std::string description() const;
    bool isLocked() const { return locked_; }
    // The lock that the texture's LockRect takes on its level.
    HRESULT lock(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags, bool lockable);
    HRESULT unlock();
    void freeStorage();

private:
    SimDevice& device_;
    SimTexture* container_;
    UINT level_;
    D3DSURFACE_DESC desc_{};
    bool lockable_ = false;
    const char* kind_ = "";
    int id_ = 0;
    SimLifetime lifetime_;
    SimPixels pixels_;
    bool locked_ = false;
    DWORD priority_ = 0;
};

class SimTexture final : public IDirect3DTexture9 {
public:
    SimTexture(SimDevice& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    // Makes this released texture a new one with as many levels as it had, in the same place (its
    // levels' surfaces too): a new id, one caller reference, fresh contents.
    void renew(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    // ---- IUnknown ----
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // ---- IDirect3DResource9 ----
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD data_size, DWORD flags) override;
    HRESULT GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) override;
    HRESULT FreePrivateData(REFGUID refguid) override;
    DWORD SetPriority(DWORD PriorityNew) override;
    DWORD GetPriority() override;
    void PreLoad() override;
    D3DRESOURCETYPE GetType() override;
    // ---- IDirect3DBaseTexture9 ----
    DWORD SetLOD(DWORD LODNew) override;
    DWORD GetLOD() override;
    DWORD GetLevelCount() override;
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE FilterType) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override;
    void GenerateMipSubLevels() override;
    // ---- IDirect3DTexture9 ----
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked_rect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT Level) override;
    HRESULT AddDirtyRect(const RECT* dirty_rect) override;

    // ---- for the device ----
    SimDevice& device() const { return device_; }
    SimSurface& level(UINT index) { return *levels_[index]; }
    UINT levelCount() const { return static_cast<UINT>(levels_.size()); }
    const D3DSURFACE_DESC& desc() const { return levels_.front()->desc(); }
    bool alive() const { return !lifetime_.released; }
    void checkAlive(const char* method) const;
    void checkUsableOn(const SimDevice& device, const char* method) const;
    void hold();
    void unhold();
    SimLifetime& lifetime() { return lifetime_; }
    const SimLifetime& lifetime() const { return lifetime_; }
    int id() const { return id_; }
    std::string name() const;
    std::string description() const;

private:
    void freeStorage();

    SimDevice& device_;
    int id_ = 0;
    SimLifetime lifetime_;
    std::vector<std::unique_ptr<SimSurface>> levels_;
    DWORD priority_ = 0;
    DWORD lod_ = 0;
};

class SimStateBlock final : public IDirect3DStateBlock9 {
public:
    SimStateBlock(SimDevice& device, D3DSTATEBLOCKTYPE type);
    ~SimStateBlock();
    // Makes this released block a new one in the same place: a new id, one caller reference, the
    // state of this moment captured.
    void renew(D3DSTATEBLOCKTYPE type);

    // ---- IUnknown ----
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // ---- IDirect3DStateBlock9 ----
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    HRESULT Capture() override;
    HRESULT Apply() override;

    bool alive() const { return !lifetime_.released; }
    const SimLifetime& lifetime() const { return lifetime_; }
    std::string name() const;
    std::string description() const;
    void freeStorage();

private:
    void captureNow();
    void dropCapture();

    SimDevice& device_;
    [[maybe_unused]] D3DSTATEBLOCKTYPE type_ = D3DSBT_ALL;  // what was captured: D3DSBT_ALL is the one type made
    int id_ = 0;
    SimLifetime lifetime_;
    // The captured state; its storage outlives a release, for the block's renewal.
    std::unique_ptr<SimDeviceState> captured_;
    bool holdsCapture_ = false;  // whether the captured textures are held
};

// The one-line description of what a call names as a texture argument (texture, null, or a
// foreign object).
SimTexture* simTextureOf(IDirect3DBaseTexture9* texture);
SimSurface* simSurfaceOf(IDirect3DSurface9* surface);

}  // namespace trevik::sim
