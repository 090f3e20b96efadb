#pragma once
// SimDevice: a software IDirect3DDevice9 for the simulated platform.
//
// It behaves as the platform documents the device, closely enough that the renderer runs on it for
// real: every render, texture-stage and sampler state, transforms, FVF, textures per stage, render
// targets (as many simultaneous ones as the device is given), depth surface and viewport are
// tracked with their documented defaults; textures and surfaces have real pixel storage (locked
// with a pitch larger than a row, so that pitch faults show); reference counts are true ones; state
// blocks of D3DSBT_ALL capture and apply the documented set; a rasterizer draws triangle lists and
// strips from memory.
//
// For tests it adds a call log, failure injection (a chosen call fails with the error the platform
// documents for that method), a lost device, a device whose depth test behaves reversed, and
// devices on which clearing the depth buffer to 0 or to 1 has no effect.
//
// Reference counting follows the platform: creating an object gives the caller one reference;
// an object that the caller references holds a reference on the device; the levels of a texture
// share the texture's count; what the device binds (render targets, depth surface, textures) and
// what a state block captured stays alive without counting as the caller's. A Release beyond the
// last reference, or any call on a released object, is a fault of the code under test
// (sim::fault). `liveObjects` lists the objects that the caller still references. A released
// object's place is reused for a new object of its kind only after simReleasedObjectsKept more of
// that kind were released, so a stale call is caught on any of the last ones released while a
// renderer that makes and releases objects every frame keeps a fixed set of them.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/d3d9_api.h"

namespace trevik::sim {

class SimTexture;
class SimSurface;
class SimStateBlock;

// What kind of device to build.
struct SimDeviceOptions {
    UINT width = 640;                              // back buffer
    UINT height = 480;
    D3DFORMAT backBufferFormat = D3DFMT_X8R8G8B8;
    D3DMULTISAMPLE_TYPE backBufferMultiSample = D3DMULTISAMPLE_NONE;  // the implicit surfaces' sampling
    bool autoDepthStencil = true;                  // an implicit depth surface, bound at creation
    D3DFORMAT autoDepthStencilFormat = D3DFMT_D24S8;
    DWORD simultaneousRenderTargets = 4;           // D3DCAPS9::NumSimultaneousRTs, 1 to 4
    bool reversedDepth = false;                    // every depth comparison behaves mirrored
    bool clearDepthToZeroWorks = true;             // false: Clear with z = 0 leaves depth unchanged
    bool clearDepthToOneWorks = true;              // false: Clear with z = 1 leaves depth unchanged
    // false: draws, clears, fills and surface copies are checked, logged and counted as ever but
    // touch no pixel, and surfaces that only those calls could reach (default pool, not lockable)
    // get no pixel storage; for measuring what the caller itself costs. State, resources and
    // reference counts are kept as ever.
    bool rasterize = true;
};

// One call as the device saw it. `method` is the device method's name ("CreateTexture") or, for
// the resources, the interface and method ("IDirect3DTexture9::LockRect"); `arguments` is a
// readable rendering ("D3DRS_ZFUNC, 8"; objects as "texture#3"); `result` what the call returned.
// AddRef, Release and QueryInterface are not logged.
struct SimCall {
    std::string method;
    std::string arguments;
    HRESULT result = D3D_OK;
};

// Everything a D3DSBT_ALL state block holds.
inline constexpr std::size_t simRenderStateCount = 210;   // D3DRS_BLENDOPALPHA + 1
inline constexpr std::size_t simStageCount = 8;
inline constexpr std::size_t simStageStateCount = 33;     // D3DTSS_CONSTANT + 1
inline constexpr std::size_t simSamplerCount = 21;        // 16 pixel samplers, the displacement
                                                          // map sampler, 4 vertex samplers
inline constexpr std::size_t simSamplerStateCount = 14;   // D3DSAMP_DMAPOFFSET + 1
inline constexpr std::size_t simTransformCount = 512;     // D3DTS_WORLDMATRIX(255) + 1
inline constexpr std::size_t simClipPlaneCount = 6;
inline constexpr std::size_t simStreamCount = 16;

struct SimLight {
    D3DLIGHT9 light{};
    bool enabled = false;
};

struct SimStream {
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
    UINT frequency = 1;
};

struct SimDeviceState {
    std::array<DWORD, simRenderStateCount> renderStates{};
    std::array<std::array<DWORD, simStageStateCount>, simStageCount> stageStates{};
    std::array<std::array<DWORD, simSamplerStateCount>, simSamplerCount> samplerStates{};
    std::array<D3DMATRIX, simTransformCount> transforms{};
    std::array<SimTexture*, simSamplerCount> textures{};  // by sampler slot (see simSamplerSlot)
    D3DVIEWPORT9 viewport{};
    RECT scissorRect{};
    DWORD fvf = 0;
    IDirect3DVertexDeclaration9* vertexDeclaration = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    std::array<SimStream, simStreamCount> streams{};
    D3DMATERIAL9 material{};
    std::vector<std::pair<DWORD, SimLight>> lights;     // by index, ascending
    std::array<std::array<float, 4>, simClipPlaneCount> clipPlanes{};
    std::array<std::array<float, 4>, 256> vertexConstantsF{};
    std::array<std::array<int, 4>, 16> vertexConstantsI{};
    std::array<WINBOOL, 16> vertexConstantsB{};
    std::array<std::array<float, 4>, 224> pixelConstantsF{};
    std::array<std::array<int, 4>, 16> pixelConstantsI{};
    std::array<WINBOOL, 16> pixelConstantsB{};
    float nPatchMode = 0.0f;
};

// How many released objects of each kind (textures, surfaces, state blocks) the device keeps as
// they were before it makes a new object in the place of the oldest.
inline constexpr std::size_t simReleasedObjectsKept = 64;

// The slot of a sampler or texture stage number (0-15, D3DDMAPSAMPLER, D3DVERTEXTEXTURESAMPLER0-3),
// or nothing for any other number.
std::optional<std::size_t> simSamplerSlot(DWORD sampler);

class SimDevice final : public IDirect3DDevice9 {
public:
    // A device with one reference, owned by the caller.
    static SimDevice* create(const SimDeviceOptions& options = {});

    // ---- control and inspection (not part of IDirect3DDevice9) ----
    const SimDeviceOptions& options() const { return options_; }

    // Every call since creation (or the last clearCallLog), in order.
    const std::vector<SimCall>& callLog() const { return calls_; }
    void clearCallLog() { calls_.clear(); }
    // Whether calls are kept in the log (default true); a long session turns it off and keeps
    // only the count. Failure injection works either way.
    void setCallLogging(bool keep) { logging_ = keep; }
    // How many calls that can fail have been made since creation (the numbering failNthCall uses).
    std::size_t callCount() const { return callNumber_; }

    // Failure injection. `error` 0 means the error the platform documents for the method failing.
    // The n-th call (1 = the next one) of any method that can fail fails, changing nothing:
    void failNthCall(std::size_t n, HRESULT error = 0);
    // The n-th call (1 = the next one) of `method` (named as in the call log) fails:
    void failCall(const std::string& method, std::size_t n = 1, HRESULT error = 0);
    // Every call of `method` fails from now on:
    void failEveryCall(const std::string& method, HRESULT error = 0);
    void clearFailures();
    // The error the platform documents for `method` failing.
    static HRESULT documentedError(const std::string& method);

    // What TestCooperativeLevel reports: D3D_OK, D3DERR_DEVICELOST or D3DERR_DEVICENOTRESET.
    void setCooperativeLevel(HRESULT level) { cooperativeLevel_ = level; }

    // The objects the caller still references, one line each ("texture#3 64x64 A8R8G8B8 managed,
    // 1 level: 2 references"); empty when none is left.
    std::vector<std::string> liveObjects() const;
    // How many references the caller holds on the device itself.
    ULONG deviceReferences() const { return references_; }
    // Destroys the device and every object, whatever is still referenced (after a test has
    // reported the leak, so that one leak does not bring others).
    static void destroy(SimDevice* device);

    // The whole state of this moment: what a D3DSBT_ALL state block holds (the viewport
    // included) plus the render targets and the depth surface.
    struct Snapshot {
        SimDeviceState state;
        std::array<IDirect3DSurface9*, 4> renderTargets{};
        IDirect3DSurface9* depthStencil = nullptr;
    };
    Snapshot snapshot() const;
    // Every difference between two moments, one line each, in a fixed order: render states
    // ("D3DRS_ZFUNC: 4 -> 8"), stage and sampler states ("stage 0 D3DTSS_COLOROP: 4 -> 2",
    // "sampler 0 D3DSAMP_ADDRESSU: 1 -> 3"), transforms, textures ("texture 0: texture#3 ->
    // null"), viewport, scissor rectangle, vertex format, shaders, streams, material, lights, clip
    // planes, shader constants, render targets and the depth surface. Empty when both are equal.
    std::vector<std::string> differences(const Snapshot& before, const Snapshot& after) const;

    // The implicit surfaces.
    IDirect3DSurface9* backBuffer() const;
    IDirect3DSurface9* implicitDepthStencil() const;

    // ---- IUnknown ----
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // ---- IDirect3DDevice9 ----
    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT EvictManagedResources() override;
    HRESULT GetDirect3D(IDirect3D9** ppD3D9) override;
    HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override;
    HRESULT GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
    HRESULT SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override;
    void SetCursorPosition(int X, int Y, DWORD Flags) override;
    WINBOOL ShowCursor(WINBOOL bShow) override;
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                      IDirect3DSwapChain9** pSwapChain) override;
    HRESULT GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) override;
    UINT GetNumberOfSwapChains() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* src_rect, const RECT* dst_rect, HWND dst_window_override,
                    const RGNDATA* dirty_region) override;
    HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface9** ppBackBuffer) override;
    HRESULT GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override;
    HRESULT SetDialogBoxMode(WINBOOL bEnableDialogs) override;
    void SetGammaRamp(UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override;
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture,
                                HANDLE* pSharedHandle) override;
    HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                               DWORD MultisampleQuality, WINBOOL Lockable, IDirect3DSurface9** ppSurface,
                               HANDLE* pSharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                      DWORD MultisampleQuality, WINBOOL Discard, IDirect3DSurface9** ppSurface,
                                      HANDLE* pSharedHandle) override;
    HRESULT UpdateSurface(IDirect3DSurface9* src_surface, const RECT* src_rect, IDirect3DSurface9* dst_surface,
                          const POINT* dst_point) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
    HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
    HRESULT StretchRect(IDirect3DSurface9* src_surface, const RECT* src_rect, IDirect3DSurface9* dst_surface,
                        const RECT* dst_rect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;
    HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                        IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD rect_count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD Index, D3DLIGHT9*) override;
    HRESULT LightEnable(DWORD Index, WINBOOL Enable) override;
    HRESULT GetLightEnable(DWORD Index, WINBOOL* pEnable) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT GetClipPlane(DWORD Index, float* pPlane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override;
    HRESULT BeginStateBlock() override;
    HRESULT EndStateBlock(IDirect3DStateBlock9** ppSB) override;
    HRESULT SetClipStatus(const D3DCLIPSTATUS9* clip_status) override;
    HRESULT GetClipStatus(D3DCLIPSTATUS9* pClipStatus) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT ValidateDevice(DWORD* pNumPasses) override;
    HRESULT SetPaletteEntries(UINT palette_idx, const PALETTEENTRY* entries) override;
    HRESULT GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) override;
    HRESULT SetCurrentTexturePalette(UINT PaletteNumber) override;
    HRESULT GetCurrentTexturePalette(UINT* PaletteNumber) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* pRect) override;
    HRESULT SetSoftwareVertexProcessing(WINBOOL bSoftware) override;
    WINBOOL GetSoftwareVertexProcessing() override;
    HRESULT SetNPatchMode(float nSegments) override;
    float GetNPatchMode() override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices,
                                 UINT startIndex, UINT primCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void* data,
                            UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx, UINT vertex_count,
                                   UINT primitive_count, const void* index_data, D3DFORMAT index_format,
                                   const void* data, UINT stride) override;
    HRESULT ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount, IDirect3DVertexBuffer9* pDestBuffer,
                            IDirect3DVertexDeclaration9* pVertexDecl, DWORD Flags) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT SetFVF(DWORD FVF) override;
    HRESULT GetFVF(DWORD* pFVF) override;
    HRESULT CreateVertexShader(const DWORD* byte_code, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** ppShader) override;
    HRESULT SetVertexShaderConstantF(UINT reg_idx, const float* data, UINT count) override;
    HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    HRESULT SetVertexShaderConstantI(UINT reg_idx, const int* data, UINT count) override;
    HRESULT GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
    HRESULT SetVertexShaderConstantB(UINT reg_idx, const WINBOOL* data, UINT count) override;
    HRESULT GetVertexShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override;
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                            UINT Stride) override;
    HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* OffsetInBytes,
                            UINT* pStride) override;
    HRESULT SetStreamSourceFreq(UINT StreamNumber, UINT Divider) override;
    HRESULT GetStreamSourceFreq(UINT StreamNumber, UINT* Divider) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) override;
    HRESULT CreatePixelShader(const DWORD* byte_code, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader) override;
    HRESULT SetPixelShaderConstantF(UINT reg_idx, const float* data, UINT count) override;
    HRESULT GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    HRESULT SetPixelShaderConstantI(UINT reg_idx, const int* data, UINT count) override;
    HRESULT GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
    HRESULT SetPixelShaderConstantB(UINT reg_idx, const WINBOOL* data, UINT count) override;
    HRESULT GetPixelShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override;
    HRESULT DrawRectPatch(UINT handle, const float* segment_count, const D3DRECTPATCH_INFO* patch_info) override;
    HRESULT DrawTriPatch(UINT handle, const float* segment_count, const D3DTRIPATCH_INFO* patch_info) override;
    HRESULT DeletePatch(UINT Handle) override;
    HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override;

    // ---- for the device's own objects ----
    // Log a call and decide whether it fails by injection; the result is recorded by `finish`.
    // `arguments` makes the call's argument text (a callable returning std::string); it runs only
    // while the log keeps calls, so that a device with its log off formats nothing.
    std::optional<HRESULT> begin(const char* method) {
        if (logging_) calls_.push_back(SimCall{method, {}, D3D_OK});
        return decide(method);
    }
    template <class Arguments>
    std::optional<HRESULT> begin(const char* method, const Arguments& arguments) {
        if (logging_) calls_.push_back(SimCall{method, arguments(), D3D_OK});
        return decide(method);
    }
    HRESULT finish(HRESULT result);
    // An object's first caller reference holds a device reference; its last releases it.
    void objectReferenced() { ++references_; }
    void objectUnreferenced();
    // A readable name of an object for the call log ("texture#3", "null").
    std::string nameOf(const void* object) const;
    int nextObjectId() { return ++lastObjectId_; }
    // Names an object's interface in the log from now on (by the object's name at each call).
    void registerName(const SimTexture* texture);
    void registerName(const SimSurface* surface);
    void registerName(const SimStateBlock* block);
    // A released object, kept so that a later call on it is caught, and in time made anew.
    void retire(SimTexture* texture);
    void retire(SimSurface* surface);
    void retire(SimStateBlock* block);
    // Report a misuse of the API by the code under test.
    [[noreturn]] void misuse(const std::string& message) const;

    SimDeviceState& state() { return state_; }
    const SimDeviceState& state() const { return state_; }
    // Replaces the whole state block part of the device state (StateBlock::Apply), keeping the
    // bound textures' references right.
    void applyState(const SimDeviceState& state);
    // Sets a texture slot, moving the device's hold from the old texture to the new one.
    void bindTexture(std::size_t slot, SimTexture* texture);

private:
    explicit SimDevice(const SimDeviceOptions& options);
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    struct Failure {
        std::string method;      // empty: any method
        std::size_t remaining;   // calls still to pass before the failing one; 0 = every call
        bool every;
        HRESULT error;
    };

    // Counts the call that `begin` logged and applies the injected failures to it.
    std::optional<HRESULT> decide(const char* method);
    void resetState();
    void setRenderTargetInternal(DWORD index, SimSurface* surface);
    void setDepthStencilInternal(SimSurface* surface);
    HRESULT createSurface(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                          D3DMULTISAMPLE_TYPE multiSample, bool lockable, IDirect3DSurface9** out);
    HRESULT drawTriangles(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride);
    HRESULT clearTargets(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                         DWORD stencil);
    bool anyDefaultPoolObjectReferenced() const;

    SimDeviceOptions options_;
    ULONG references_ = 1;
    HRESULT cooperativeLevel_ = D3D_OK;
    bool inScene_ = false;
    bool destroying_ = false;
    WINBOOL softwareVertexProcessing_ = TRUE;
    UINT currentPalette_ = 0xFFFF;

    SimDeviceState state_;
    std::array<SimSurface*, 4> renderTargets_{};
    SimSurface* depthStencil_ = nullptr;

    std::vector<SimCall> calls_;
    bool logging_ = true;
    // Every object's interface address, for naming it in the log: the one of the three it is.
    struct NamedObject {
        const SimTexture* texture = nullptr;
        const SimSurface* surface = nullptr;
        const SimStateBlock* block = nullptr;
    };
    std::unordered_map<const void*, NamedObject> names_;
    std::size_t callNumber_ = 0;
    std::vector<Failure> failures_;
    int lastObjectId_ = 0;

    // Every object the device ever made; released ones stay as tombstones (their storage freed)
    // so that a call on them is caught, and are deleted with the device.
    std::vector<std::unique_ptr<SimTexture>> textures_;
    std::vector<std::unique_ptr<SimSurface>> surfaces_;
    std::vector<std::unique_ptr<SimStateBlock>> stateBlocks_;
    // The tombstones of each kind in the order of their release. A new object takes the place of
    // the oldest one that fits once more than simReleasedObjectsKept of its kind were released
    // after it, as a driver reuses freed memory: a renderer that makes and releases its objects
    // every frame keeps a fixed set, and a call on any of the last ones released is still caught.
    std::vector<SimTexture*> releasedTextures_;
    std::vector<SimSurface*> releasedSurfaces_;
    std::vector<SimStateBlock*> releasedStateBlocks_;
    template <class Object, class Fits>
    static Object* reuseReleased(std::vector<Object*>& released, Fits fits) {
        if (released.size() <= simReleasedObjectsKept) return nullptr;
        const auto oldEnough = released.end() - static_cast<std::ptrdiff_t>(simReleasedObjectsKept);
        for (auto it = released.begin(); it != oldEnough; ++it) {
            if (!fits(*it)) continue;
            Object* object = *it;
            released.erase(it);
            return object;
        }
        return nullptr;
    }
    SimSurface* backBuffer_ = nullptr;
    SimSurface* implicitDepth_ = nullptr;

    friend class SimTexture;
    friend class SimSurface;
    friend class SimStateBlock;
};

// ---- reading surfaces, for tests and tools ----

// The pixel at (x, y) of a colour surface of the software device as A8R8G8B8 (X8R8G8B8 read with
// alpha 255; DXT decoded), whatever its pool or lock state.
D3DCOLOR simPixel(IDirect3DSurface9* surface, UINT x, UINT y);
// The depth value at (x, y) of a depth surface of the software device (0 to 1).
float simDepth(IDirect3DSurface9* surface, UINT x, UINT y);
// Every pixel of a colour surface, row by row, as A8R8G8B8.
std::vector<D3DCOLOR> simPixels(IDirect3DSurface9* surface);

// Writes a surface of the software device as a PNG file: colour surfaces as RGBA (X8R8G8B8 opaque),
// depth surfaces as grey levels (black = 0, white = 1). False when the file cannot be written.
bool simWritePng(IDirect3DSurface9* surface, const std::string& path);
// Writes A8R8G8B8 pixels, row by row, as a PNG file (with their alpha when `alpha`).
bool simWritePng(const std::vector<D3DCOLOR>& pixels, UINT width, UINT height, bool alpha, const std::string& path);

}  // namespace trevik::sim
