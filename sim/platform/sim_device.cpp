// The software device's life: creation with its implicit surfaces, true reference counting, the
// call log and failure injection, the cooperative level, and the methods the renderer never uses
// (which fail as the platform fails them for an unsupported request).

#include <algorithm>
#include <cstring>

#include "sim/platform/sim_d3d9_names.h"
#include "sim/platform/sim_device.h"
#include "sim/platform/sim_device_objects.h"
#include "platform/linux/sim_fault.h"

namespace trevik::sim {

// ---------------------------------------------------------------------------------------------
// Creation and destruction.

SimDevice* SimDevice::create(const SimDeviceOptions& options) { return new SimDevice(options); }

// Builds the implicit surfaces first and the default state last. The device starts with one
// reference, the caller's. Each surface is handed *this while the constructor still runs, which
// works because all members are already initialised when the body starts.
SimDevice::SimDevice(const SimDeviceOptions& options) : options_(options) {
    // renderTargets_ and Snapshot have room for four targets, so the count is forced into 1 to 4:
    // 0 becomes 1, 9 becomes 4. GetDeviceCaps reports this corrected value, not the one the caller
    // passed.
    options_.simultaneousRenderTargets = std::clamp<DWORD>(options_.simultaneousRenderTargets, 1, 4);
    // The swap chain's back buffer and the automatic depth surface belong to the device: the caller
    // holds no reference on them until it asks for one.
    auto back = std::make_unique<SimSurface>(*this, nullptr, 0, options_.backBufferFormat, options_.width,
                                             options_.height, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                             options_.backBufferMultiSample, false, "back buffer");
    // Taken before ownership moves into surfaces_. Moving the unique_ptr does not move the
    // surface, so the plain pointer stays valid as long as surfaces_ keeps its entry.
    backBuffer_ = back.get();
    backBuffer_->lifetime() = SimLifetime{0, 1, false};
    surfaces_.push_back(std::move(back));
    // Without an automatic depth surface implicitDepth_ stays null; implicitDepthStencil then
    // returns null, and the comparisons against it in retire and anyDefaultPoolObjectReferenced
    // match no surface.
    if (options_.autoDepthStencil) {
        auto depth = std::make_unique<SimSurface>(*this, nullptr, 0, options_.autoDepthStencilFormat, options_.width,
                                                  options_.height, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                                  options_.backBufferMultiSample, false, "automatic depth surface");
        implicitDepth_ = depth.get();
        implicitDepth_->lifetime() = SimLifetime{0, 1, false};
        surfaces_.push_back(std::move(depth));
    }
    // Comes after both implicit surfaces exist. Reset makes the same call, so a new device and a
    // reset one get their state from one place.
    resetState();
}

// Reached from Release when the count falls to zero, or from destroy whatever the count is. The
// flag goes up first: from then on Release only counts down, so an object that lets go of the
// device while it is being deleted cannot start a second delete.
SimDevice::~SimDevice() {
    destroying_ = true;
    // Objects refer to each other only through the device, so they go in any order.
    stateBlocks_.clear();
    textures_.clear();
    // This also deletes the back buffer and the automatic depth surface; backBuffer_ and
    // implicitDepth_ only point at what surfaces_ owns.
    surfaces_.clear();
}

// The destructor is private, so code outside the class and its friends has to end the device here
// or through Release. The reference count is not looked at, and every pointer the caller still
// holds to the device or its objects dangles afterwards.
void SimDevice::destroy(SimDevice* device) { delete device; }

ULONG SimDevice::AddRef() { return ++references_; }

// The count mixes the caller's references with those held by its objects. With one texture still
// referenced it is 2: the caller's Release leaves 1 and the device lives on, and the texture's
// last release brings it to 0 and deletes the device.
ULONG SimDevice::Release() {
    // misuse does not return, so the unsigned count below cannot wrap from 0 to its largest value.
    if (references_ == 0) misuse("IDirect3DDevice9 released once more than it was referenced");
    // Kept in a local because no member may be read once the object has deleted itself.
    const ULONG left = --references_;
    if (left == 0 && !destroying_) delete this;
    return left;
}

// Goes through Release so that an object outliving the caller's own device reference deletes the
// device when it is let go. The calling object belongs to the device and may be gone on return, so
// it must touch neither itself nor the device afterwards.
void SimDevice::objectUnreferenced() { Release(); }

// Refuses every interface, IUnknown included, and adds no reference. The output is nulled so that
// the caller cannot go on with an old pointer.
HRESULT SimDevice::QueryInterface(REFIID, void** ppvObject) {
    if (ppvObject != nullptr) *ppvObject = nullptr;
    return E_NOINTERFACE;
}

void SimDevice::misuse(const std::string& message) const { fault("Direct3D: " + message); }

// The address is looked up, not read through, so an unknown or stale pointer gives "foreign
// object" instead of a bad read. The name itself is asked of the object at each call.
std::string SimDevice::nameOf(const void* object) const {
    if (object == nullptr) return "null";
    // Textures, their levels, surfaces and state blocks register themselves when made.
    const auto found = names_.find(object);
    if (found == names_.end()) return "foreign object";
    // registerName sets exactly one of the three pointers, so an entry that is neither texture nor
    // surface must be a state block. A new kind of object needs its own test before the last line.
    const NamedObject& named = found->second;
    if (named.texture != nullptr) return named.texture->name();
    if (named.surface != nullptr) return named.surface->name();
    return named.block->name();
}

// The key is the address of the interface, since that is the pointer callers pass to the device;
// the address of the whole object need not be the same. Registering an address again replaces its
// entry.
void SimDevice::registerName(const SimTexture* texture) {
    names_[static_cast<const IDirect3DTexture9*>(texture)] = NamedObject{texture, nullptr, nullptr};
}

void SimDevice::registerName(const SimSurface* surface) {
    names_[static_cast<const IDirect3DSurface9*>(surface)] = NamedObject{nullptr, surface, nullptr};
}

void SimDevice::registerName(const SimStateBlock* block) {
    names_[static_cast<const IDirect3DStateBlock9*>(block)] = NamedObject{nullptr, nullptr, block};
}

// Appending keeps the list ordered from oldest to newest release, which reuseReleased relies on.
// With 64 objects kept, nothing is reusable until the 65th release, and then only the first one in
// the list.
void SimDevice::retire(SimTexture* texture) { releasedTextures_.push_back(texture); }

void SimDevice::retire(SimSurface* surface) {
    // The implicit surfaces are the device's own and are never made anew.
    if (surface != backBuffer_ && surface != implicitDepth_) releasedSurfaces_.push_back(surface);
}

void SimDevice::retire(SimStateBlock* block) { releasedStateBlocks_.push_back(block); }

// Counts the caller's references only, so an object that is merely bound to the device is not
// listed. The implicit surfaces appear only while the caller holds a reference to them, for
// instance one from GetBackBuffer.
std::vector<std::string> SimDevice::liveObjects() const {
    std::vector<std::string> lines;
    const auto line = [&](const std::string& description, ULONG references) {
        lines.push_back(description + ": " + std::to_string(references) +
                        (references == 1 ? " reference" : " references"));
    };
    for (const auto& surface : surfaces_) {
        if (surface->lifetime().references > 0) line(surface->description(), surface->lifetime().references);
    }
    for (const auto& texture : textures_) {
        if (texture->lifetime().references > 0) line(texture->description(), texture->lifetime().references);
    }
    for (const auto& block : stateBlocks_) {
        if (block->lifetime().references > 0) line(block->description(), block->lifetime().references);
    }
    return lines;
}

// Adds no reference, unlike GetBackBuffer, so the caller must not release what it gets here.
IDirect3DSurface9* SimDevice::backBuffer() const { return backBuffer_; }
IDirect3DSurface9* SimDevice::implicitDepthStencil() const { return implicitDepth_; }

// State values are copied, but textures and surfaces are kept as bare pointers without a
// reference. A snapshot therefore keeps nothing alive, and its pointers are of use only while the
// device exists.
SimDevice::Snapshot SimDevice::snapshot() const {
    Snapshot moment;
    moment.state = state_;
    // Copied one by one because the two arrays have different element types: SimSurface pointers
    // here, interface pointers in the snapshot.
    for (std::size_t i = 0; i < renderTargets_.size(); ++i) moment.renderTargets[i] = renderTargets_[i];
    moment.depthStencil = depthStencil_;
    return moment;
}

// ---------------------------------------------------------------------------------------------
// The call log and failure injection.

std::optional<HRESULT> SimDevice::decide(const char* method) {
    // Counted before the failures are examined and also with the log off, so callCount and
    // injection do not depend on logging.
    ++callNumber_;
    std::optional<HRESULT> injected;
    // The walk goes on after a match so that every countdown sees this call. Take failNthCall(3)
    // and failCall("Present", 1), then BeginScene, EndScene, Present: the first entry goes 3, 2,
    // 1, 0 and the second 1, 0, so both expire on Present. The error of the entry added first is
    // the one returned.
    for (auto it = failures_.begin(); it != failures_.end();) {
        // An empty method name matches every call. An entry for another method keeps its countdown
        // untouched.
        if (!it->method.empty() && it->method != method) {
            ++it;
            continue;
        }
        // Has to be tested before the countdown: these entries carry a remaining count of 0, which
        // the decrement would wrap to a huge number. They stay in the list until clearFailures.
        if (it->every) {
            if (!injected) injected = it->error != 0 ? it->error : documentedError(method);
            ++it;
            continue;
        }
        // Decrement first, then compare, so n = 1 fails the very next matching call.
        if (--it->remaining == 0) {
            if (!injected) injected = it->error != 0 ? it->error : documentedError(method);
            // erase returns the entry after the removed one, so the iterator must not be advanced
            // as well.
            it = failures_.erase(it);
        } else {
            ++it;
        }
    }
    // The device methods return an injected error at once, without passing through finish, so it
    // is recorded here. The last log entry is this call's, because begin appends it just before
    // calling decide.
    if (injected && logging_) calls_.back().result = *injected;
    return injected;
}

// Writes to the last log entry, so a method must not make another logged call between its begin
// and its finish, or the result lands on the wrong entry. It hands its argument back so that
// methods can end with "return finish(...)".
HRESULT SimDevice::finish(HRESULT result) {
    if (logging_ && !calls_.empty()) calls_.back().result = result;
    return result;
}

void SimDevice::failNthCall(std::size_t n, HRESULT error) {
    // A count of 0 is ignored, since the countdown in decide would wrap below zero and practically
    // never end.
    if (n == 0) return;
    // The count starts from now, not from creation: after 10 calls, n = 3 fails the 13th.
    failures_.push_back(Failure{{}, n, false, error});
}

void SimDevice::failCall(const std::string& method, std::size_t n, HRESULT error) {
    if (n == 0) return;
    failures_.push_back(Failure{method, n, false, error});
}

// An empty method name makes every call of every method fail. The 0 is only a filler, because
// decide does not count down entries marked as permanent.
void SimDevice::failEveryCall(const std::string& method, HRESULT error) {
    failures_.push_back(Failure{method, 0, true, error});
}

void SimDevice::clearFailures() { failures_.clear(); }

HRESULT SimDevice::documentedError(const std::string& method) {
    // The first failure each method's documentation lists for a valid call on a working device
    // (creation runs out of video memory, the cooperative level reports a lost device, read-backs
    // fail in the driver); everything else fails as an invalid call.
    struct Documented {
        const char* method;
        HRESULT error;
    };
    static constexpr Documented documented[] = {
        {"TestCooperativeLevel", D3DERR_DEVICELOST},
        {"Present", D3DERR_DEVICELOST},
        {"Reset", D3DERR_DEVICELOST},
        {"CreateTexture", D3DERR_OUTOFVIDEOMEMORY},
        {"CreateRenderTarget", D3DERR_OUTOFVIDEOMEMORY},
        {"CreateDepthStencilSurface", D3DERR_OUTOFVIDEOMEMORY},
        {"CreateStateBlock", E_OUTOFMEMORY},
        {"GetRenderTargetData", D3DERR_DRIVERINTERNALERROR},
    };
    // Compares text, so the name must be spelled as in the log: "Present" gives D3DERR_DEVICELOST,
    // while "BeginScene" is not in the table and gives D3DERR_INVALIDCALL.
    for (const Documented& entry : documented) {
        if (method == entry.method) return entry.error;
    }
    return D3DERR_INVALIDCALL;
}

// ---------------------------------------------------------------------------------------------
// Device-wide queries and the swap chain.

HRESULT SimDevice::TestCooperativeLevel() {
    if (auto injected = begin("TestCooperativeLevel")) return *injected;
    // Reports the level as a call result without changing it; setCooperativeLevel and Reset are
    // what move it.
    return finish(cooperativeLevel_);
}

// A fixed 256 MiB (268435456 bytes) that does not shrink as textures are made. The method has no
// error to return, so it is neither logged nor counted.
UINT SimDevice::GetAvailableTextureMem() { return 256u << 20; }

HRESULT SimDevice::EvictManagedResources() {
    if (auto injected = begin("EvictManagedResources")) return *injected;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetDirect3D(IDirect3D9** ppD3D9) {
    // Nulled before begin, so an injected failure leaves the caller with null too. The other
    // methods that hand out objects in this file keep the same order.
    if (ppD3D9 != nullptr) *ppD3D9 = nullptr;
    if (auto injected = begin("GetDirect3D")) return *injected;
    return finish(D3DERR_INVALIDCALL);  // the software device has no Direct3D object behind it
}

HRESULT SimDevice::GetDeviceCaps(D3DCAPS9* pCaps) {
    if (auto injected = begin("GetDeviceCaps")) return *injected;
    if (pCaps == nullptr) return finish(D3DERR_INVALIDCALL);
    // Whatever is not set below reads as 0. That includes the shader versions, in keeping with
    // CreateVertexShader and CreatePixelShader, which refuse every request.
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = 0;
    caps.PrimitiveMiscCaps = 0x00020000 /* separate alpha blend */ | 0x00000080 /* colour write mask */;
    caps.ZCmpCaps = 0xFF;  // every comparison
    caps.AlphaCmpCaps = 0xFF;
    caps.SrcBlendCaps = 0x1FFF;
    caps.DestBlendCaps = 0x1FFF;
    caps.TextureFilterCaps = 0x03030300;
    caps.TextureAddressCaps = 0x1F;
    caps.MaxTextureWidth = 4096;
    caps.MaxTextureHeight = 4096;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = 4096;
    caps.MaxAnisotropy = 1;
    caps.MaxVertexW = 1e10f;
    caps.GuardBandLeft = -32768.0f;
    caps.GuardBandTop = -32768.0f;
    caps.GuardBandRight = 32768.0f;
    caps.GuardBandBottom = 32768.0f;
    caps.FVFCaps = 8;  // texture coordinate sets
    // This and the clip plane and stream limits come from the constants that size the arrays in
    // SimDeviceState, so the reported limits follow the arrays when those change.
    caps.MaxTextureBlendStages = simStageCount;
    caps.MaxSimultaneousTextures = simStageCount;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = simClipPlaneCount;
    caps.MaxPointSize = 64.0f;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFF;
    caps.MaxStreams = simStreamCount;
    caps.MaxStreamStride = 508;
    caps.MaxVertexShaderConst = 256;
    caps.NumberOfAdaptersInGroup = 1;
    // The value the constructor limited to 1 to 4.
    caps.NumSimultaneousRTs = options_.simultaneousRenderTargets;
    caps.StretchRectFilterCaps = 0x03000300;  // point and linear, minifying and magnifying
    *pCaps = caps;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) {
    if (auto injected = begin("GetDisplayMode", [&] { return std::to_string(iSwapChain); })) return *injected;
    // There is one swap chain, so index 0 is the only one accepted. The mode has the size of the
    // back buffer, but its format is fixed and does not follow backBufferFormat.
    if (iSwapChain != 0 || pMode == nullptr) return finish(D3DERR_INVALIDCALL);
    *pMode = D3DDISPLAYMODE{options_.width, options_.height, 60, D3DFMT_X8R8G8B8};
    return finish(D3D_OK);
}

HRESULT SimDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) {
    if (auto injected = begin("GetCreationParameters")) return *injected;
    if (pParameters == nullptr) return finish(D3DERR_INVALIDCALL);
    *pParameters = D3DDEVICE_CREATION_PARAMETERS{D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING};
    return finish(D3D_OK);
}

HRESULT SimDevice::SetCursorProperties(UINT, UINT, IDirect3DSurface9*) {
    if (auto injected = begin("SetCursorProperties")) return *injected;
    return finish(D3DERR_INVALIDCALL);
}

// Returns nothing, so it could not report a failure; it is neither logged nor counted and has no
// effect.
void SimDevice::SetCursorPosition(int, int, DWORD) {}

WINBOOL SimDevice::ShowCursor(WINBOOL) { return FALSE; }

HRESULT SimDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9** pSwapChain) {
    if (pSwapChain != nullptr) *pSwapChain = nullptr;
    if (auto injected = begin("CreateAdditionalSwapChain")) return *injected;
    return finish(D3DERR_INVALIDCALL);
}

HRESULT SimDevice::GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) {
    if (pSwapChain != nullptr) *pSwapChain = nullptr;
    if (auto injected = begin("GetSwapChain", [&] { return std::to_string(iSwapChain); })) return *injected;
    return finish(D3DERR_INVALIDCALL);
}

UINT SimDevice::GetNumberOfSwapChains() { return 1; }

// Looks for what would block a Reset: default-pool objects the caller still references. Managed
// and system memory objects do not count, nor do released ones that are kept in the lists with a
// count of zero.
bool SimDevice::anyDefaultPoolObjectReferenced() const {
    for (const auto& texture : textures_) {
        if (texture->lifetime().references > 0 && texture->desc().Pool == D3DPOOL_DEFAULT) return true;
    }
    for (const auto& surface : surfaces_) {
        // Default-pool surfaces as well, but they belong to the device, so they are left out.
        if (surface.get() == backBuffer_ || surface.get() == implicitDepth_) continue;
        if (surface->lifetime().references > 0 && surface->desc().Pool == D3DPOOL_DEFAULT) return true;
    }
    return false;
}

// The parameters are checked for null and not read otherwise. A lost device is refused with its
// level unchanged; a test has to move it to D3DERR_DEVICENOTRESET (or D3D_OK) with
// setCooperativeLevel before a Reset can succeed.
HRESULT SimDevice::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
    if (auto injected = begin("Reset")) return *injected;
    if (pPresentationParameters == nullptr) return finish(D3DERR_INVALIDCALL);
    if (cooperativeLevel_ == D3DERR_DEVICELOST) return finish(D3DERR_DEVICELOST);
    // Every default-pool object must have been released first; the device stays lost otherwise.
    if (anyDefaultPoolObjectReferenced()) {
        // Set even if the device was working before: a Reset with a default-pool texture still
        // referenced turns D3D_OK into D3DERR_DEVICENOTRESET, and Present fails until the texture
        // is released and Reset is called again.
        cooperativeLevel_ = D3DERR_DEVICENOTRESET;
        return finish(D3DERR_INVALIDCALL);
    }
    cooperativeLevel_ = D3D_OK;
    // Drops a scene left open, so the first BeginScene after a Reset is accepted.
    inScene_ = false;
    resetState();
    return finish(D3D_OK);
}

HRESULT SimDevice::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
    if (auto injected = begin("Present")) return *injected;
    // Both bad levels read as lost here; TestCooperativeLevel is the call that tells
    // D3DERR_DEVICENOTRESET from D3DERR_DEVICELOST.
    if (cooperativeLevel_ != D3D_OK) return finish(D3DERR_DEVICELOST);
    // Presenting between BeginScene and EndScene is refused, and the scene stays open.
    if (inScene_) return finish(D3DERR_INVALIDCALL);
    return finish(D3D_OK);
}

HRESULT SimDevice::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                 IDirect3DSurface9** ppBackBuffer) {
    if (ppBackBuffer != nullptr) *ppBackBuffer = nullptr;
    if (auto injected = begin("GetBackBuffer", [&] {
            return std::to_string(iSwapChain) + ", " + std::to_string(iBackBuffer) + ", " + std::to_string(Type);
        }))
        return *injected;
    if (ppBackBuffer == nullptr || iSwapChain != 0 || iBackBuffer != 0 || Type != D3DBACKBUFFER_TYPE_MONO)
        return finish(D3DERR_INVALIDCALL);
    // The caller owns this reference and must release it. It is added only after all checks, so a
    // failed call leaves the count as it was.
    backBuffer_->AddRef();
    *ppBackBuffer = backBuffer_;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetRasterStatus(UINT, D3DRASTER_STATUS* pRasterStatus) {
    if (auto injected = begin("GetRasterStatus")) return *injected;
    if (pRasterStatus == nullptr) return finish(D3DERR_INVALIDCALL);
    *pRasterStatus = D3DRASTER_STATUS{FALSE, 0};
    return finish(D3D_OK);
}

HRESULT SimDevice::SetDialogBoxMode(WINBOOL) {
    if (auto injected = begin("SetDialogBoxMode")) return *injected;
    return finish(D3DERR_INVALIDCALL);
}

void SimDevice::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP*) {}

void SimDevice::GetGammaRamp(UINT, D3DGAMMARAMP* pRamp) {
    if (pRamp == nullptr) return;
    for (int i = 0; i < 256; ++i) {
        // Spreads 0 to 255 evenly over the 16-bit range: 1 gives 257, 128 gives 32896 and 255
        // gives 65535. SetGammaRamp ignores its input, so this straight ramp is what is read back
        // at all times.
        const WORD level = static_cast<WORD>(i * 257);
        pRamp->red[i] = pRamp->green[i] = pRamp->blue[i] = level;
    }
}

HRESULT SimDevice::BeginScene() {
    if (auto injected = begin("BeginScene")) return *injected;
    // Scenes do not nest: a second BeginScene fails and leaves the first one open.
    if (inScene_) return finish(D3DERR_INVALIDCALL);
    inScene_ = true;
    return finish(D3D_OK);
}

HRESULT SimDevice::EndScene() {
    if (auto injected = begin("EndScene")) return *injected;
    if (!inScene_) return finish(D3DERR_INVALIDCALL);
    inScene_ = false;
    return finish(D3D_OK);
}

// ---------------------------------------------------------------------------------------------
// What the renderer never creates: volume and cube textures, buffers, declarations, shaders,
// queries, patches. Each fails as an unsupported request does.

#define SIM_UNSUPPORTED(method)                              \
    do {                                                     \
        if (auto injected = begin(method)) return *injected; \
        return finish(D3DERR_INVALIDCALL);                   \
    } while (false)

// Used before SIM_UNSUPPORTED, which returns from the method on every path, so that the caller's
// pointer is null for injected and ordinary failures alike. A template because each method hands
// out a different interface.
template <class T>
static void clearOut(T** out) {
    if (out != nullptr) *out = nullptr;
}

HRESULT SimDevice::CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                       IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE*) {
    clearOut(ppVolumeTexture);
    SIM_UNSUPPORTED("CreateVolumeTexture");
}
HRESULT SimDevice::CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9** ppCubeTexture,
                                     HANDLE*) {
    clearOut(ppCubeTexture);
    SIM_UNSUPPORTED("CreateCubeTexture");
}
HRESULT SimDevice::CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE*) {
    clearOut(ppVertexBuffer);
    SIM_UNSUPPORTED("CreateVertexBuffer");
}
HRESULT SimDevice::CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE*) {
    clearOut(ppIndexBuffer);
    SIM_UNSUPPORTED("CreateIndexBuffer");
}
// Refused, yet still logged and counted like other calls, and open to injection:
// failCall("UpdateSurface", 1, E_FAIL) makes the next call return E_FAIL instead of
// D3DERR_INVALIDCALL.
HRESULT SimDevice::UpdateSurface(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const POINT*) {
    SIM_UNSUPPORTED("UpdateSurface");
}
HRESULT SimDevice::UpdateTexture(IDirect3DBaseTexture9*, IDirect3DBaseTexture9*) { SIM_UNSUPPORTED("UpdateTexture"); }
HRESULT SimDevice::GetFrontBufferData(UINT, IDirect3DSurface9*) { SIM_UNSUPPORTED("GetFrontBufferData"); }
HRESULT SimDevice::BeginStateBlock() { SIM_UNSUPPORTED("BeginStateBlock"); }
HRESULT SimDevice::EndStateBlock(IDirect3DStateBlock9** ppSB) {
    clearOut(ppSB);
    SIM_UNSUPPORTED("EndStateBlock");
}
HRESULT SimDevice::SetClipStatus(const D3DCLIPSTATUS9*) { SIM_UNSUPPORTED("SetClipStatus"); }
HRESULT SimDevice::GetClipStatus(D3DCLIPSTATUS9*) { SIM_UNSUPPORTED("GetClipStatus"); }
// Accepts whatever state is set and reports a single pass. A null pointer is allowed and only
// skips the count.
HRESULT SimDevice::ValidateDevice(DWORD* pNumPasses) {
    if (auto injected = begin("ValidateDevice")) return *injected;
    if (pNumPasses != nullptr) *pNumPasses = 1;
    return finish(D3D_OK);
}
HRESULT SimDevice::SetPaletteEntries(UINT, const PALETTEENTRY*) { SIM_UNSUPPORTED("SetPaletteEntries"); }
HRESULT SimDevice::GetPaletteEntries(UINT, PALETTEENTRY*) { SIM_UNSUPPORTED("GetPaletteEntries"); }
HRESULT SimDevice::SetCurrentTexturePalette(UINT PaletteNumber) {
    if (auto injected = begin("SetCurrentTexturePalette", [&] { return std::to_string(PaletteNumber); }))
        return *injected;
    // The number is only remembered for GetCurrentTexturePalette; it is not checked, and palette
    // contents cannot be set, since SetPaletteEntries refuses. Before the first call the value is
    // 0xFFFF.
    currentPalette_ = PaletteNumber;
    return finish(D3D_OK);
}
HRESULT SimDevice::GetCurrentTexturePalette(UINT* PaletteNumber) {
    if (auto injected = begin("GetCurrentTexturePalette")) return *injected;
    if (PaletteNumber == nullptr) return finish(D3DERR_INVALIDCALL);
    *PaletteNumber = currentPalette_;
    return finish(D3D_OK);
}
HRESULT SimDevice::SetSoftwareVertexProcessing(WINBOOL bSoftware) {
    if (auto injected = begin("SetSoftwareVertexProcessing", [&] { return std::to_string(bSoftware); }))
        return *injected;
    // Stored as given and only read back in this file. It starts as TRUE, which agrees with the
    // software vertex processing flag that GetCreationParameters reports.
    softwareVertexProcessing_ = bSoftware;
    return finish(D3D_OK);
}
WINBOOL SimDevice::GetSoftwareVertexProcessing() { return softwareVertexProcessing_; }
// Vertex and index buffers cannot be created on this device, so draws that read from them have
// nothing to draw and are refused.
HRESULT SimDevice::DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) { SIM_UNSUPPORTED("DrawPrimitive"); }
HRESULT SimDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) {
    SIM_UNSUPPORTED("DrawIndexedPrimitive");
}
// Indexed draws are refused even when vertices and indices come from the caller's memory.
HRESULT SimDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*,
                                          UINT) {
    SIM_UNSUPPORTED("DrawIndexedPrimitiveUP");
}
HRESULT SimDevice::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*, DWORD) {
    SIM_UNSUPPORTED("ProcessVertices");
}
HRESULT SimDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9** declaration) {
    clearOut(declaration);
    SIM_UNSUPPORTED("CreateVertexDeclaration");
}
HRESULT SimDevice::CreateVertexShader(const DWORD*, IDirect3DVertexShader9** shader) {
    clearOut(shader);
    SIM_UNSUPPORTED("CreateVertexShader");
}
HRESULT SimDevice::CreatePixelShader(const DWORD*, IDirect3DPixelShader9** shader) {
    clearOut(shader);
    SIM_UNSUPPORTED("CreatePixelShader");
}
HRESULT SimDevice::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) { SIM_UNSUPPORTED("DrawRectPatch"); }
HRESULT SimDevice::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) { SIM_UNSUPPORTED("DrawTriPatch"); }
HRESULT SimDevice::DeletePatch(UINT) { SIM_UNSUPPORTED("DeletePatch"); }
HRESULT SimDevice::CreateQuery(D3DQUERYTYPE, IDirect3DQuery9** ppQuery) {
    clearOut(ppQuery);
    SIM_UNSUPPORTED("CreateQuery");
}

#undef SIM_UNSUPPORTED

}  // namespace trevik::sim
