/*
 * Gives code a set of abstract COM interfaces through which it can create, bind, fill and draw
 * Direct3D 9 objects without knowing the class behind them. The device is the hub: its Create
 * methods hand out textures and surfaces, its Set methods bind them, and its Draw methods use
 * whatever state is bound at that moment. Textures expose their mip levels as surfaces, and state
 * blocks save and put back device state. Lifetime runs through reference counts, so a pointer
 * received through an out parameter is normally owed one Release. Results come back as HRESULTs,
 * with the real output written through pointers.
 */
#pragma once
// The Direct3D 9 COM interfaces for the simulated platform, declared as the platform's <d3d9.h>
// declares them: the same methods in the same vtable order with the same parameters, so that the
// renderer calls them identically on both builds. SimDevice (sim_device.h) implements them.
// The interfaces the renderer never obtains (swap chains, buffers, shaders, queries, volumes,
// cube textures) are declared by name only; the device methods that would return them fail.

#include "platform/linux/sim_d3d9_types.h"

// Naming these types is enough here, because the methods below mention them only as pointers. Code
// that tries to call a method on one that stays incomplete does not compile.
struct IDirect3D9;
struct IDirect3DSwapChain9;
struct IDirect3DVolume9;
struct IDirect3DVolumeTexture9;
struct IDirect3DCubeTexture9;
struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;
struct IDirect3DVertexDeclaration9;
struct IDirect3DVertexShader9;
struct IDirect3DPixelShader9;
struct IDirect3DQuery9;
// Declared ahead of its definition because the resource and state block interfaces name it in
// GetDevice, while the device itself names those interfaces.
struct IDirect3DDevice9;

// Takes vtable slots 0 to 2 of every interface derived from it. The methods added by a derived
// interface therefore start at slot 3, and inserting one here would shift them all.
struct IUnknown {
    // By the COM contract a successful query hands out a counted reference, so the caller owes a
    // Release on the returned pointer as well as on the one it asked through.
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    // Returns the count left after the drop. Once it reaches zero the pointer must not be used
    // again, not even to read the count.
    virtual ULONG Release() = 0;

protected:
    // Being non-virtual, it takes no vtable slot; a virtual destructor would push the methods of
    // the derived interfaces out of their places.
    ~IUnknown() = default;  // objects are destroyed through Release, never through delete
};

// Adds slots 3 to 10, shared by surfaces and textures. Both derived interfaces begin their own
// methods at slot 11.
struct IDirect3DResource9 : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD data_size, DWORD flags) = 0;
    virtual HRESULT GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) = 0;
    virtual HRESULT FreePrivateData(REFGUID refguid) = 0;
    virtual DWORD SetPriority(DWORD PriorityNew) = 0;
    virtual DWORD GetPriority() = 0;
    virtual void PreLoad() = 0;
    // Lets code that holds a base pointer, such as the one GetTexture returns, find out the
    // concrete kind before it casts down.
    virtual D3DRESOURCETYPE GetType() = 0;

protected:
    ~IDirect3DResource9() = default;
};

// One two-dimensional image: a texture level, a render target, a depth buffer or a plain surface.
struct IDirect3DSurface9 : IDirect3DResource9 {
    virtual HRESULT GetContainer(REFIID riid, void** ppContainer) = 0;
    virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
    // A null rect locks the whole surface. The pointer in locked_rect is valid only until
    // UnlockRect, and rows must be stepped by the returned Pitch rather than by width times pixel
    // size.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked_rect, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
    // A context obtained here has to go back through ReleaseDC before the surface is used for
    // anything else, such as a lock.
    virtual HRESULT GetDC(HDC* phdc) = 0;
    virtual HRESULT ReleaseDC(HDC hdc) = 0;

protected:
    ~IDirect3DSurface9() = default;
};

// The part common to the texture kinds, and the type SetTexture and GetTexture work with, so that
// one binding call serves them all.
struct IDirect3DBaseTexture9 : IDirect3DResource9 {
    // Returns the previous value. Direct3D honours it for managed textures; for others the LOD
    // stays 0.
    virtual DWORD SetLOD(DWORD LODNew) = 0;
    virtual DWORD GetLOD() = 0;
    virtual DWORD GetLevelCount() = 0;
    virtual HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE FilterType) = 0;
    virtual D3DTEXTUREFILTERTYPE GetAutoGenFilterType() = 0;
    virtual void GenerateMipSubLevels() = 0;

protected:
    ~IDirect3DBaseTexture9() = default;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    // The surface shares the texture's memory, so writes through it change that level. The call
    // adds a reference, which the caller must release.
    virtual HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) = 0;
    // Locks one mip level, where level 0 is the largest. Each locked level needs its own
    // UnlockRect with the same number.
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked_rect, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT Level) = 0;
    // Marks a region as changed, or the whole texture when the rect is null. It matters after a
    // lock with D3DLOCK_NO_DIRTY_UPDATE, since UpdateTexture copies from the dirty regions.
    virtual HRESULT AddDirtyRect(const RECT* dirty_rect) = 0;

protected:
    ~IDirect3DTexture9() = default;
};

// Holds a recorded set of device states. Drawing code can capture the state on entry and apply it
// on exit, which leaves the surrounding code's state as it was.
struct IDirect3DStateBlock9 : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    // Refreshes the values of the states already in the block from the device; it does not widen
    // the set of states.
    virtual HRESULT Capture() = 0;
    virtual HRESULT Apply() = 0;

protected:
    ~IDirect3DStateBlock9() = default;
};

// Its methods fill slots 3 to 118, after the three of IUnknown; for example Reset is slot 16,
// Present 17 and EndScene 42. Code that finds a method by its slot number depends on this order,
// so no line may be moved, added or removed.
struct IDirect3DDevice9 : IUnknown {
    // Tells the stages of device loss apart: D3DERR_DEVICELOST means wait, D3DERR_DEVICENOTRESET
    // means Reset may now be tried, and D3D_OK means carry on.
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual UINT GetAvailableTextureMem() = 0;
    virtual HRESULT EvictManagedResources() = 0;
    virtual HRESULT GetDirect3D(IDirect3D9** ppD3D9) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* pCaps) = 0;
    virtual HRESULT GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) = 0;
    virtual HRESULT SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) = 0;
    virtual void SetCursorPosition(int X, int Y, DWORD Flags) = 0;
    virtual WINBOOL ShowCursor(WINBOOL bShow) = 0;
    virtual HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                              IDirect3DSwapChain9** pSwapChain) = 0;
    virtual HRESULT GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) = 0;
    virtual UINT GetNumberOfSwapChains() = 0;
    // Under Direct3D's rules, resources in D3DPOOL_DEFAULT and state blocks must be released
    // beforehand or the call fails. Success puts the device state back to its defaults, so cached
    // assumptions about bound state end here.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
    // Belongs after EndScene, not between BeginScene and EndScene. Null rectangles mean the whole
    // source and the whole destination.
    virtual HRESULT Present(const RECT* src_rect, const RECT* dst_rect, HWND dst_window_override,
                            const RGNDATA* dirty_region) = 0;
    virtual HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                  IDirect3DSurface9** ppBackBuffer) = 0;
    virtual HRESULT GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) = 0;
    virtual HRESULT SetDialogBoxMode(WINBOOL bEnableDialogs) = 0;
    virtual void SetGammaRamp(UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP* ramp) = 0;
    virtual void GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) = 0;
    // Zero Levels asks for the full mip chain down to 1x1: a 256x256 texture gets 9 levels.
    virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                  D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                        D3DFORMAT Format, D3DPOOL Pool,
                                        IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                       DWORD MultisampleQuality, WINBOOL Lockable, IDirect3DSurface9** ppSurface,
                                       HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                              WINBOOL Discard, IDirect3DSurface9** ppSurface,
                                              HANDLE* pSharedHandle) = 0;
    // Copies from a D3DPOOL_SYSTEMMEM surface to a D3DPOOL_DEFAULT one without converting or
    // stretching, so both need the same format. A null rect with a null point copies the whole
    // surface.
    virtual HRESULT UpdateSurface(IDirect3DSurface9* src_surface, const RECT* src_rect,
                                  IDirect3DSurface9* dst_surface, const POINT* dst_point) = 0;
    virtual HRESULT UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                                  IDirect3DBaseTexture9* pDestinationTexture) = 0;
    // The way back from video memory: the destination must be a D3DPOOL_SYSTEMMEM surface of the
    // same size and format. It waits for pending drawing, which makes it costly within a frame.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) = 0;
    virtual HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) = 0;
    virtual HRESULT StretchRect(IDirect3DSurface9* src_surface, const RECT* src_rect, IDirect3DSurface9* dst_surface,
                                const RECT* dst_rect, D3DTEXTUREFILTERTYPE filter) = 0;
    virtual HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) = 0;
    // Changing target 0 also resets the viewport to the full size of the new surface, so a custom
    // viewport must be set after this call. Target 0 cannot be null; the higher indices can.
    virtual HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) = 0;
    // Adds a reference to the surface. Code that saves the target, switches and restores it must
    // release the saved pointer, or a later Reset fails.
    virtual HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) = 0;
    // Drawing happens between this call and EndScene. The two must alternate; a second BeginScene
    // before EndScene is an error.
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // A count of zero with null rects clears the whole viewport, not the whole target. The color,
    // z and stencil arguments take effect only where their D3DCLEAR bit is set in flags.
    virtual HRESULT Clear(DWORD rect_count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
    // Combines with the matrix already stored, so repeating the call accumulates, whereas
    // SetTransform replaces.
    virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* pViewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* pMaterial) = 0;
    // Stores the light's properties without switching it on; LightEnable does that separately.
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    virtual HRESULT GetLight(DWORD Index, D3DLIGHT9*) = 0;
    virtual HRESULT LightEnable(DWORD Index, WINBOOL Enable) = 0;
    virtual HRESULT GetLightEnable(DWORD Index, WINBOOL* pEnable) = 0;
    // Reads four floats, the plane's coefficients. The plane clips nothing until its bit is set in
    // D3DRS_CLIPPLANEENABLE.
    virtual HRESULT SetClipPlane(DWORD index, const float* plane) = 0;
    virtual HRESULT GetClipPlane(DWORD Index, float* pPlane) = 0;
    // Float-valued states travel through the DWORD as raw bits, not as a converted number: 1.0f is
    // passed as 0x3F800000.
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
    virtual HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) = 0;
    // Until EndStateBlock, state-setting calls are recorded into the new block instead of being
    // applied to the device.
    virtual HRESULT BeginStateBlock() = 0;
    virtual HRESULT EndStateBlock(IDirect3DStateBlock9** ppSB) = 0;
    virtual HRESULT SetClipStatus(const D3DCLIPSTATUS9* clip_status) = 0;
    virtual HRESULT GetClipStatus(D3DCLIPSTATUS9* pClipStatus) = 0;
    // Adds a reference when a texture is bound and gives null for an empty stage, so the caller
    // must check before releasing.
    virtual HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) = 0;
    // The device keeps a reference while the texture is bound. Null empties the stage and drops
    // that reference.
    virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) = 0;
    virtual HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;
    virtual HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) = 0;
    virtual HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT ValidateDevice(DWORD* pNumPasses) = 0;
    virtual HRESULT SetPaletteEntries(UINT palette_idx, const PALETTEENTRY* entries) = 0;
    virtual HRESULT GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) = 0;
    virtual HRESULT SetCurrentTexturePalette(UINT PaletteNumber) = 0;
    virtual HRESULT GetCurrentTexturePalette(UINT* PaletteNumber) = 0;
    // Has no visible effect until D3DRS_SCISSORTESTENABLE is on.
    virtual HRESULT SetScissorRect(const RECT* rect) = 0;
    virtual HRESULT GetScissorRect(RECT* pRect) = 0;
    virtual HRESULT SetSoftwareVertexProcessing(WINBOOL bSoftware) = 0;
    virtual WINBOOL GetSoftwareVertexProcessing() = 0;
    virtual HRESULT SetNPatchMode(float nSegments) = 0;
    virtual float GetNPatchMode() = 0;
    // Counts primitives, not vertices: 2 triangles read 6 vertices as a list but 4 as a strip or
    // fan.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT BaseVertexIndex, UINT MinVertexIndex,
                                         UINT NumVertices, UINT startIndex, UINT primCount) = 0;
    // Reads vertices straight from the caller's memory, which may be reused once the call returns.
    // Afterwards stream 0 is unset, so a vertex buffer bound there must be bound again.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void* data,
                                    UINT stride) = 0;
    // Like DrawPrimitiveUP, but it also clears the bound index buffer. The index_format must be
    // D3DFMT_INDEX16 or D3DFMT_INDEX32 to match index_data.
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx, UINT vertex_count,
                                           UINT primitive_count, const void* index_data, D3DFORMAT index_format,
                                           const void* data, UINT stride) = 0;
    virtual HRESULT ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                    IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl,
                                    DWORD Flags) = 0;
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) = 0;
    virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) = 0;
    // Replaces the current vertex declaration, just as SetVertexDeclaration replaces the FVF; the
    // later call wins.
    virtual HRESULT SetFVF(DWORD FVF) = 0;
    virtual HRESULT GetFVF(DWORD* pFVF) = 0;
    virtual HRESULT CreateVertexShader(const DWORD* byte_code, IDirect3DVertexShader9** shader) = 0;
    // A null shader returns vertex work to the fixed-function pipeline, where the transforms and
    // lights apply again.
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) = 0;
    virtual HRESULT GetVertexShader(IDirect3DVertexShader9** ppShader) = 0;
    // The count is in registers of four floats, so a count of 2 reads 8 floats from data.
    virtual HRESULT SetVertexShaderConstantF(UINT reg_idx, const float* data, UINT count) = 0;
    virtual HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) = 0;
    virtual HRESULT SetVertexShaderConstantI(UINT reg_idx, const int* data, UINT count) = 0;
    virtual HRESULT GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) = 0;
    // Here one register is one WINBOOL, so a count of 2 reads 2 values, unlike the four-component
    // float and integer forms.
    virtual HRESULT SetVertexShaderConstantB(UINT reg_idx, const WINBOOL* data, UINT count) = 0;
    virtual HRESULT GetVertexShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) = 0;
    virtual HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                    UINT Stride) = 0;
    virtual HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* OffsetInBytes,
                                    UINT* pStride) = 0;
    virtual HRESULT SetStreamSourceFreq(UINT StreamNumber, UINT Divider) = 0;
    virtual HRESULT GetStreamSourceFreq(UINT StreamNumber, UINT* Divider) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) = 0;
    virtual HRESULT CreatePixelShader(const DWORD* byte_code, IDirect3DPixelShader9** shader) = 0;
    // Null selects the fixed-function texture stages, which makes the SetTextureStageState
    // settings count again.
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) = 0;
    virtual HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader) = 0;
    virtual HRESULT SetPixelShaderConstantF(UINT reg_idx, const float* data, UINT count) = 0;
    virtual HRESULT GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) = 0;
    virtual HRESULT SetPixelShaderConstantI(UINT reg_idx, const int* data, UINT count) = 0;
    virtual HRESULT GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) = 0;
    virtual HRESULT SetPixelShaderConstantB(UINT reg_idx, const WINBOOL* data, UINT count) = 0;
    virtual HRESULT GetPixelShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) = 0;
    virtual HRESULT DrawRectPatch(UINT handle, const float* segment_count, const D3DRECTPATCH_INFO* patch_info) = 0;
    virtual HRESULT DrawTriPatch(UINT handle, const float* segment_count, const D3DTRIPATCH_INFO* patch_info) = 0;
    virtual HRESULT DeletePatch(UINT Handle) = 0;
    virtual HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) = 0;

protected:
    ~IDirect3DDevice9() = default;
};

using LPDIRECT3DDEVICE9 = IDirect3DDevice9*;
using LPDIRECT3DTEXTURE9 = IDirect3DTexture9*;
using LPDIRECT3DSURFACE9 = IDirect3DSurface9*;
using LPDIRECT3DBASETEXTURE9 = IDirect3DBaseTexture9*;
using LPDIRECT3DSTATEBLOCK9 = IDirect3DStateBlock9*;
