// The software device's resources: pixel storage of the formats it supports, surfaces and
// textures with their reference counts and locks, their creation with the platform's checks, and
// the copies between surfaces (GetRenderTargetData, StretchRect, ColorFill).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "sim/platform/sim_d3d9_names.h"
#include "sim/platform/sim_device.h"
#include "sim/platform/sim_device_objects.h"

namespace trevik::sim {

// ---------------------------------------------------------------------------------------------
// Formats and pixel storage.

SimFormatInfo simFormatInfo(D3DFORMAT format) {
    // The fourth value is the one makeSimPixels multiplies by: bytes per 4 x 4 block for the
    // compressed formats, bytes per pixel for the others. The creation calls test the flags
    // returned here, so a format that is missing from this switch is refused by all of them.
    switch (format) {
        case D3DFMT_A8R8G8B8: return {true, false, false, 4, 0, false, true};
        case D3DFMT_X8R8G8B8: return {true, false, false, 4, 0, false, false};
        case D3DFMT_DXT1: return {true, false, true, 8, 0, false, true};
        case D3DFMT_DXT5: return {true, false, true, 16, 0, false, true};
        case D3DFMT_D24S8: return {true, true, false, 4, 24, true, false};
        case D3DFMT_D24X8: return {true, true, false, 4, 24, false, false};
        case D3DFMT_D16: return {true, true, false, 2, 16, false, false};
        default: return {};
    }
}

// Shortens the name for descriptions: a search that may only match at position 0 tests for the
// prefix, and 7 is the prefix's length, so D3DFMT_DXT1 becomes DXT1. A name without the prefix is
// kept whole.
std::string simFormatName(D3DFORMAT format) {
    const std::string name = formatName(format);
    return name.rfind("D3DFMT_", 0) == 0 ? name.substr(7) : name;
}

std::string simPoolName(D3DPOOL pool) {
    switch (pool) {
        case D3DPOOL_DEFAULT: return "default";
        case D3DPOOL_MANAGED: return "managed";
        case D3DPOOL_SYSTEMMEM: return "system memory";
        case D3DPOOL_SCRATCH: return "scratch";
        // A value outside the four named pools is shown as its number, so a bad argument can still
        // be described.
        default: return std::to_string(pool);
    }
}

// Lays out the memory for one surface. Without storage the format, size and, for colour formats,
// the pitch are still filled in, but the arrays stay empty, so nothing may read or write pixels of
// such a result.
SimPixels makeSimPixels(D3DFORMAT format, UINT width, UINT height, bool storage) {
    const SimFormatInfo info = simFormatInfo(format);
    SimPixels pixels;
    pixels.format = format;
    pixels.width = width;
    pixels.height = height;
    if (info.depth) {
        // Depth and stencil use no pitch: both arrays hold exactly width times height entries, and
        // simDepth indexes them as y * width + x.
        if (!storage) return pixels;
        // Depth starts at 1, stencil at 0 (the content of a new depth surface is undefined; a
        // value that every test passes against would hide a missing clear, so keep the far end).
        pixels.depth.assign(std::size_t(width) * height, 1.0f);
        pixels.stencil.assign(std::size_t(width) * height, 0);
        return pixels;
    }
    // Compressed widths round up to whole blocks. A DXT1 row of 10 pixels takes 3 blocks, 24
    // bytes, and the pitch below becomes 32 + 32 = 64. In a four-byte format the same width takes
    // 40 bytes and gets a pitch of 64 + 32 = 96.
    const UINT rowBytes = info.compressed ? (width + 3) / 4 * info.blockBytes : width * info.blockBytes;
    // Rows are padded beyond what they need, as drivers do, so that code which assumes the pitch
    // equals the row size writes visibly wrong pixels.
    pixels.pitch = (rowBytes + 31) / 32 * 32 + 32;
    // For compressed formats a row is a row of blocks, so a height of 10 gives 3 rows. Code that
    // walks the bytes must step the pitch once per four pixel lines there.
    pixels.rows = info.compressed ? (height + 3) / 4 : height;
    // A recognisable pattern rather than zeros: what was never written must not look cleared.
    if (storage) pixels.bytes.assign(std::size_t(pixels.pitch) * pixels.rows, 0xCD);
    return pixels;
}

namespace {

// Widens 5 and 6 bit channels to 8 by repeating their top bits in the freed low bits, so that full
// intensity stays full: 31 gives 248 | 7 = 255, where a plain shift would stop at 248. Alpha is
// set to opaque.
D3DCOLOR expand565(std::uint16_t c) {
    const std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

std::uint32_t channel(D3DCOLOR c, int shift) { return (c >> shift) & 0xFF; }

// Weighted average of two colours, channel by channel, rounded to nearest by adding half the sum
// of the weights. With 255 and 0 at weights 2 and 1 this is (510 + 0 + 1) / 3 = 170. The weights
// must not both be zero.
D3DCOLOR mix(D3DCOLOR a, D3DCOLOR b, std::uint32_t wa, std::uint32_t wb) {
    const std::uint32_t sum = wa + wb;
    D3DCOLOR out = 0xFF000000u;
    // The loop ends at shift 16, so alpha is not mixed; it keeps the opaque value set above.
    for (int shift = 0; shift <= 16; shift += 8) {
        out |= ((channel(a, shift) * wa + channel(b, shift) * wb + sum / 2) / sum) << shift;
    }
    return out;
}

// The colour of texel (x, y) of a BC1 colour block; `fourColour` forces the four-colour mode,
// as the colour half of a BC3 block always uses.
D3DCOLOR decodeColourBlock(const std::uint8_t* block, UINT x, UINT y, bool fourColour) {
    // The two end colours are stored low byte first. They are assembled byte by byte, so neither
    // the alignment of the block nor the byte order of the host matters.
    const std::uint16_t c0 = static_cast<std::uint16_t>(block[0] | (block[1] << 8));
    const std::uint16_t c1 = static_cast<std::uint16_t>(block[2] | (block[3] << 8));
    const std::uint32_t bits = block[4] | (block[5] << 8) | (block[6] << 16) | (std::uint32_t(block[7]) << 24);
    // Each texel has two index bits, row by row from the lowest bits up. Texel (1, 2) is number 2
    // * 4 + 1 = 9, so its index sits in bits 18 and 19.
    const std::uint32_t index = (bits >> (2 * (y * 4 + x))) & 3;
    const D3DCOLOR e0 = expand565(c0), e1 = expand565(c1);
    // The order of the stored end colours selects the mode, so the raw 16 bit values are compared
    // and not the expanded ones. In this mode the indices 2 and 3 lie one third and two thirds of
    // the way from the first colour to the second.
    if (fourColour || c0 > c1) {
        switch (index) {
            case 0: return e0;
            case 1: return e1;
            case 2: return mix(e0, e1, 2, 1);
            default: return mix(e0, e1, 1, 2);
        }
    }
    // Three-colour mode, reached when the first value is not greater than the second: index 2 is
    // the midpoint. Index 3 is the one case in which this function returns an alpha other than
    // 255.
    switch (index) {
        case 0: return e0;
        case 1: return e1;
        case 2: return mix(e0, e1, 1, 1);
        default: return 0x00000000;  // transparent black
    }
}

// Returns the alpha of one texel, 0 to 255, from the 8 byte alpha half of a DXT5 block: two end
// values, then 16 indices of three bits each.
std::uint32_t decodeAlphaBlock(const std::uint8_t* block, UINT x, UINT y) {
    const std::uint32_t a0 = block[0], a1 = block[1];
    std::uint64_t bits = 0;
    // The six index bytes are joined into one 48 bit number because a three-bit index can straddle
    // two bytes. Texel (3, 3) is number 15 and takes bits 45 to 47, the last ones.
    for (int i = 0; i < 6; ++i) bits |= std::uint64_t(block[2 + i]) << (8 * i);
    const std::uint32_t index = static_cast<std::uint32_t>(bits >> (3 * (y * 4 + x))) & 7;
    if (index == 0) return a0;
    if (index == 1) return a1;
    // With the first end value greater, indices 2 to 7 are six steps between the two, rounded to
    // nearest. For 255 and 0, index 2 gives (6 * 255 + 0 + 3) / 7 = 219 and index 7 gives (255 +
    // 3) / 7 = 36.
    if (a0 > a1) return ((8 - index) * a0 + (index - 1) * a1 + 3) / 7;
    // Otherwise only indices 2 to 5 are steps, and 6 and 7 stand for fully transparent and fully
    // opaque. For 0 and 255, index 2 gives (0 + 255 + 2) / 5 = 51 and index 5 gives (0 + 1020 + 2)
    // / 5 = 204.
    if (index == 6) return 0;
    if (index == 7) return 255;
    return ((6 - index) * a0 + (index - 1) * a1 + 2) / 5;
}

}  // namespace

// Decodes one pixel to A8R8G8B8 whatever the storage format. Coordinates are not checked and the
// bytes must have been allocated; callers make sure of both. Depth formats end in the default case
// and read as 0.
D3DCOLOR SimPixels::read(UINT x, UINT y) const {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: {
            std::uint32_t value;
            // The bytes are copied out rather than read through a cast pointer, which would break
            // the language's aliasing rules. The byte above the colour in X8R8G8B8 carries no
            // alpha, so it is reported as 0xFF whatever was written there through a lock.
            std::memcpy(&value, bytes.data() + std::size_t(y) * pitch + std::size_t(x) * 4, 4);
            return format == D3DFMT_X8R8G8B8 ? (value | 0xFF000000u) : value;
        }
        case D3DFMT_DXT1: {
            // The block is found with whole-number division and the texel inside it with the
            // remainder: pixel (5, 6) is texel (1, 2) of the second block in the second block row.
            const std::uint8_t* block = bytes.data() + std::size_t(y / 4) * pitch + std::size_t(x / 4) * 8;
            return decodeColourBlock(block, x % 4, y % 4, false);
        }
        case D3DFMT_DXT5: {
            const std::uint8_t* block = bytes.data() + std::size_t(y / 4) * pitch + std::size_t(x / 4) * 16;
            // The first 8 bytes of a DXT5 block hold alpha and the last 8 hold colour. The opaque
            // alpha that comes with the decoded colour is masked off and replaced by the
            // separately decoded one.
            const D3DCOLOR colour = decodeColourBlock(block + 8, x % 4, y % 4, true);
            return (colour & 0x00FFFFFFu) | (decodeAlphaBlock(block, x % 4, y % 4) << 24);
        }
        default: return 0;
    }
}

// Stores four bytes without looking at the format or the range, so it suits only the two
// uncompressed colour formats. StretchRect and ColorFill refuse depth and compressed targets and
// check their rectangles before they get here.
void SimPixels::write(UINT x, UINT y, D3DCOLOR color) {
    std::memcpy(bytes.data() + std::size_t(y) * pitch + std::size_t(x) * 4, &color, 4);
}

SimTexture* simTextureOf(IDirect3DBaseTexture9* texture) {
    // Every texture of this platform is a SimTexture; the device never makes another kind.
    return texture == nullptr ? nullptr : static_cast<SimTexture*>(static_cast<IDirect3DTexture9*>(texture));
}

// The cast does no checking, but it keeps a null pointer null. The copy methods rely on that: they
// cast first and test the result for null afterwards.
SimSurface* simSurfaceOf(IDirect3DSurface9* surface) { return static_cast<SimSurface*>(surface); }

// Looks at a pixel without going through begin and finish, so an injected result cannot affect it.
// The range check has to come before the read, which does none of its own.
D3DCOLOR simPixel(IDirect3DSurface9* surface, UINT x, UINT y) {
    SimSurface* s = simSurfaceOf(surface);
    s->checkAlive("simPixel");
    if (x >= s->desc().Width || y >= s->desc().Height || simFormatInfo(s->desc().Format).depth) {
        s->device().misuse("simPixel outside " + s->name() + " or on a depth surface");
    }
    return s->pixels().read(x, y);
}

// The counterpart of simPixel for depth surfaces. It returns the stored depth as a float; a
// surface that was created with storage and never written reads 1.
float simDepth(IDirect3DSurface9* surface, UINT x, UINT y) {
    SimSurface* s = simSurfaceOf(surface);
    s->checkAlive("simDepth");
    if (x >= s->desc().Width || y >= s->desc().Height || !simFormatInfo(s->desc().Format).depth) {
        s->device().misuse("simDepth outside " + s->name() + " or on a colour surface");
    }
    return s->pixels().depth[std::size_t(y) * s->desc().Width + x];
}

// Returns the whole surface row by row without padding, so pixel (x, y) is element y * Width + x.
// Each pixel passes through simPixel and its checks.
std::vector<D3DCOLOR> simPixels(IDirect3DSurface9* surface) {
    SimSurface* s = simSurfaceOf(surface);
    std::vector<D3DCOLOR> out;
    out.reserve(std::size_t(s->desc().Width) * s->desc().Height);
    for (UINT y = 0; y < s->desc().Height; ++y) {
        for (UINT x = 0; x < s->desc().Width; ++x) out.push_back(simPixel(surface, x, y));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Surfaces.

SimSurface::SimSurface(SimDevice& device, SimTexture* container, UINT level, D3DFORMAT format, UINT width,
                       UINT height, DWORD usage, D3DPOOL pool, D3DMULTISAMPLE_TYPE multiSample, bool lockable,
                       const char* kind)
    : device_(device), container_(container), level_(level) {
    // Construction and reuse share renew, so a new surface and a recycled one start in the same
    // state. The device, container and level are set before it runs, because renew reads the first
    // two.
    renew(format, width, height, usage, pool, multiSample, lockable, kind);
    device.registerName(this);
}

// Turns this object into a freshly created surface. Everything that a previous use could have left
// behind is reset here, so a member added to the class needs a line here too if it changes during
// use.
void SimSurface::renew(D3DFORMAT format, UINT width, UINT height, DWORD usage, D3DPOOL pool,
                       D3DMULTISAMPLE_TYPE multiSample, bool lockable, const char* kind) {
    lockable_ = lockable;
    kind_ = kind;
    // A level takes its name from its texture and needs no number. Any other surface draws a new
    // number on each renewal, which keeps messages about successive uses of one object apart.
    id_ = container_ != nullptr ? 0 : device_.nextObjectId();
    lifetime_ = SimLifetime{};
    // Pixel memory is left out only when nothing is drawn and the surface is a default-pool one
    // that cannot be locked. A lockable surface needs it even with drawing switched off, because
    // lock hands out a pointer into it.
    pixels_ = makeSimPixels(format, width, height, device_.options().rasterize || pool != D3DPOOL_DEFAULT || lockable);
    locked_ = false;
    priority_ = 0;
    desc_ = D3DSURFACE_DESC{};
    desc_.Format = format;
    desc_.Type = D3DRTYPE_SURFACE;
    desc_.Usage = usage;
    desc_.Pool = pool;
    desc_.MultiSampleType = multiSample;
    desc_.MultiSampleQuality = 0;
    desc_.Width = width;
    desc_.Height = height;
}

// For a level the texture decides; the level's own lifetime is not consulted. So a level obtained
// earlier becomes unusable at the moment its texture is released.
bool SimSurface::alive() const { return container_ != nullptr ? container_->alive() : !lifetime_.released; }

void SimSurface::checkAlive(const char* method) const {
    if (!alive()) device_.misuse(std::string(method) + " on " + name() + ", which was already released");
}

// Used for objects passed as arguments to a device call. Identity is compared by address, and a
// mismatch is reported to the device that received the call, not to the one that owns the surface.
void SimSurface::checkUsableOn(const SimDevice& device, const char* method) const {
    checkAlive(method);
    if (&device != &device_) device.misuse(std::string(method) + " with " + name() + ", which belongs to another device");
}

std::string SimSurface::name() const {
    if (container_ != nullptr) return container_->name() + " level " + std::to_string(level_);
    return "surface#" + std::to_string(id_);
}

std::string SimSurface::description() const {
    return name() + " (" + kind_ + ") " + std::to_string(desc_.Width) + "x" + std::to_string(desc_.Height) + " " +
           simFormatName(desc_.Format) + " " + simPoolName(desc_.Pool);
}

// A hold keeps the surface alive without showing up in the count that AddRef and Release return.
// For a level the hold goes to the texture, since a level cannot outlive it.
void SimSurface::hold() {
    if (container_ != nullptr) return container_->hold();
    ++lifetime_.holds;
}

void SimSurface::unhold() {
    if (container_ != nullptr) return container_->unhold();
    // Storage goes when both counts are zero, whichever gets there last. A surface with one hold
    // and no references stays alive until this call; with a reference left, Release does the
    // freeing instead.
    if (--lifetime_.holds == 0 && lifetime_.references == 0) freeStorage();
}

// Ends the use of the surface but does not delete the object, which the device still owns. For a
// level this is called from the texture's freeStorage.
void SimSurface::freeStorage() {
    lifetime_.released = true;
    pixels_.bytes = {};
    pixels_.depth = {};
    pixels_.stencil = {};
    // A texture's levels go with their texture.
    if (container_ == nullptr) device_.retire(this);
}

// No interface can be queried, not even the surface's own; the output is nulled so that the caller
// does not keep a stale pointer.
HRESULT SimSurface::QueryInterface(REFIID, void** ppvObject) {
    if (ppvObject != nullptr) *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG SimSurface::AddRef() {
    // A level of a texture shares the texture's count.
    if (container_ != nullptr) return container_->AddRef();
    checkAlive("IDirect3DSurface9::AddRef");
    // The device is told only when the count leaves zero, so it counts referenced objects and not
    // single references. The count can leave zero here when a surface that was fully released is
    // still alive through a hold.
    if (lifetime_.references++ == 0) device_.objectReferenced();
    return lifetime_.references;
}

ULONG SimSurface::Release() {
    if (container_ != nullptr) return container_->Release();
    checkAlive("IDirect3DSurface9::Release");
    // Zero references on a living surface is possible when only holds keep it. Without this test
    // the unsigned count would wrap round to a huge value on the next line.
    if (lifetime_.references == 0) device_.misuse(name() + " released once more than it was referenced");
    const ULONG left = --lifetime_.references;
    if (left == 0) {
        // Storage must be freed before the device is told: freeStorage still uses the device, and
        // after objectUnreferenced neither may exist. That is also why the remaining count is
        // returned from a local variable.
        if (lifetime_.holds == 0) freeStorage();
        device_.objectUnreferenced();  // may destroy the device, and this surface with it
    }
    return left;
}

HRESULT SimSurface::GetDevice(IDirect3DDevice9** ppDevice) {
    checkAlive("IDirect3DSurface9::GetDevice");
    // An engaged value from begin replaces the call: it is returned at once, and the work below
    // and finish are skipped. The argument text is passed as a callable, so it is built only if
    // begin asks for it. The other device calls here follow the same pattern.
    if (auto injected = device_.begin("IDirect3DSurface9::GetDevice", [&] { return name(); })) return *injected;
    if (ppDevice == nullptr) return device_.finish(D3DERR_INVALIDCALL);
    // The caller receives a counted reference to the device and must release it.
    device_.AddRef();
    *ppDevice = &device_;
    return device_.finish(D3D_OK);
}

// Private data is not supported: storing is refused, and looking up or freeing reports that
// nothing was found, which agrees with nothing ever being stored.
HRESULT SimSurface::SetPrivateData(REFGUID, const void*, DWORD, DWORD) { return D3DERR_INVALIDCALL; }
HRESULT SimSurface::GetPrivateData(REFGUID, void*, DWORD*) { return D3DERR_NOTFOUND; }
HRESULT SimSurface::FreePrivateData(REFGUID) { return D3DERR_NOTFOUND; }
// Returns the previous priority, as the interface requires. The value is only remembered for
// GetPriority and reset by renew.
DWORD SimSurface::SetPriority(DWORD PriorityNew) { return std::exchange(priority_, PriorityNew); }
DWORD SimSurface::GetPriority() { return priority_; }
void SimSurface::PreLoad() {}
D3DRESOURCETYPE SimSurface::GetType() { return D3DRTYPE_SURFACE; }

// The container is not handed out, not even for a surface that is a texture level.
HRESULT SimSurface::GetContainer(REFIID, void** ppContainer) {
    if (ppContainer != nullptr) *ppContainer = nullptr;
    return E_NOINTERFACE;
}

HRESULT SimSurface::GetDesc(D3DSURFACE_DESC* pDesc) {
    checkAlive("IDirect3DSurface9::GetDesc");
    if (auto injected = device_.begin("IDirect3DSurface9::GetDesc", [&] { return name(); })) return *injected;
    if (pDesc == nullptr) return device_.finish(D3DERR_INVALIDCALL);
    *pDesc = desc_;
    return device_.finish(D3D_OK);
}

// The common part of locking for plain surfaces and texture levels; both LockRect methods do their
// own checks and reporting around it. The flags are ignored, and whether locking is allowed is
// passed in by the caller.
HRESULT SimSurface::lock(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD, bool lockable) {
    const SimFormatInfo info = simFormatInfo(desc_.Format);
    // A surface has at most one lock at a time, even for separate rectangles. Depth surfaces have
    // no byte storage to point into, so they are refused whatever the caller passed.
    if (lockedRect == nullptr || locked_ || !lockable || info.depth) return D3DERR_INVALIDCALL;
    RECT area{0, 0, static_cast<LONG>(desc_.Width), static_cast<LONG>(desc_.Height)};
    if (rect != nullptr) {
        // Right and bottom are exclusive, so equal edges mean an empty rectangle and are refused.
        // Negative edges are caught here too, before the conversion to unsigned below would turn
        // them into huge offsets.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            rect->right > area.right || rect->bottom > area.bottom)
            return D3DERR_INVALIDCALL;
        // Compressed surfaces lock whole blocks.
        if (info.compressed && (rect->left % 4 != 0 || rect->top % 4 != 0)) return D3DERR_INVALIDCALL;
        area = *rect;
    }
    const UINT x = static_cast<UINT>(area.left), y = static_cast<UINT>(area.top);
    // Points at the first byte of the locked area. A DXT5 rectangle starting at (8, 4) begins one
    // block row down and two blocks in, at pitch + 32.
    const std::size_t offset = info.compressed ? std::size_t(y / 4) * pixels_.pitch + std::size_t(x / 4) * info.blockBytes
                                               : std::size_t(y) * pixels_.pitch + std::size_t(x) * info.blockBytes;
    // This is the padded pitch, the same for a partial lock as for a full one, so callers must
    // step by it and not by the width of their rectangle.
    lockedRect->Pitch = static_cast<INT>(pixels_.pitch);
    lockedRect->pBits = pixels_.bytes.data() + offset;
    locked_ = true;
    return D3D_OK;
}

HRESULT SimSurface::unlock() {
    // The lock gave direct access to the storage, so there is nothing to copy back; only the flag
    // is cleared. Unlocking what is not locked is an error. While the flag is set, the copies
    // between surfaces refuse this surface.
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
}

HRESULT SimSurface::LockRect(D3DLOCKED_RECT* locked_rect, const RECT* rect, DWORD flags) {
    checkAlive("IDirect3DSurface9::LockRect");
    if (auto injected = device_.begin("IDirect3DSurface9::LockRect", [&] { return name() + ", " + hexValue(flags); }))
        return *injected;
    // Cleared before the attempt, so that a refused lock leaves a null pointer and not whatever
    // the caller had in the structure.
    if (locked_rect != nullptr) *locked_rect = D3DLOCKED_RECT{0, nullptr};
    return device_.finish(lock(locked_rect, rect, flags, lockable_));
}

HRESULT SimSurface::UnlockRect() {
    checkAlive("IDirect3DSurface9::UnlockRect");
    if (auto injected = device_.begin("IDirect3DSurface9::UnlockRect", [&] { return name(); })) return *injected;
    return device_.finish(unlock());
}

// Device contexts are not offered for any surface, so ReleaseDC has nothing to accept either.
HRESULT SimSurface::GetDC(HDC* phdc) {
    if (phdc != nullptr) *phdc = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT SimSurface::ReleaseDC(HDC) { return D3DERR_INVALIDCALL; }

// ---------------------------------------------------------------------------------------------
// Textures.

namespace {

// Counts the levels down to 1 x 1. The shorter side stays at 1 while the longer one goes on
// halving: 8 x 2, 4 x 1, 2 x 1, 1 x 1 makes 4 levels.
UINT fullChainLength(UINT width, UINT height) {
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

// Levels of a texture are lockable unless they live in the default pool without being dynamic.
bool levelsLockable(DWORD usage, D3DPOOL pool) { return pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC) != 0; }

}  // namespace

SimTexture::SimTexture(SimDevice& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                       D3DPOOL pool)
    : device_(device), id_(device.nextObjectId()) {
    device.registerName(this);
    // Each level is a surface with this texture as its container. Sizes halve and stop at 1: level
    // 2 of an 8 x 2 texture is 2 x 1, because 2 >> 2 is 0. The texture's number is drawn before
    // the loop, and the levels draw none.
    for (UINT level = 0; level < levels; ++level) {
        levels_.push_back(std::make_unique<SimSurface>(device, this, level, format, std::max(1u, width >> level),
                                                       std::max(1u, height >> level), usage, pool,
                                                       D3DMULTISAMPLE_NONE, levelsLockable(usage, pool), "level"));
    }
}

// Reuses the texture together with its level objects. Their number cannot change here, so the
// caller must pick a texture that already has the right count; size, format, usage and pool may
// all differ.
void SimTexture::renew(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    id_ = device_.nextObjectId();
    lifetime_ = SimLifetime{};
    priority_ = 0;
    lod_ = 0;
    for (UINT level = 0; level < levelCount(); ++level) {
        levels_[level]->renew(format, std::max(1u, width >> level), std::max(1u, height >> level), usage, pool,
                              D3DMULTISAMPLE_NONE, levelsLockable(usage, pool), "level");
    }
}

void SimTexture::freeStorage() {
    lifetime_.released = true;
    // The levels are emptied first and do not retire themselves, because they have a container.
    // Only the texture as a whole is handed to the device.
    for (auto& level : levels_) level->freeStorage();
    device_.retire(this);
}

void SimTexture::checkAlive(const char* method) const {
    if (lifetime_.released) device_.misuse(std::string(method) + " on " + name() + ", which was already released");
}

void SimTexture::checkUsableOn(const SimDevice& device, const char* method) const {
    checkAlive(method);
    if (&device != &device_) device.misuse(std::string(method) + " with " + name() + ", which belongs to another device");
}

std::string SimTexture::name() const { return "texture#" + std::to_string(id_); }

std::string SimTexture::description() const {
    const D3DSURFACE_DESC& d = desc();
    std::string text = name() + " " + std::to_string(d.Width) + "x" + std::to_string(d.Height) + " " +
                       simFormatName(d.Format) + " " + simPoolName(d.Pool);
    if (d.Usage & D3DUSAGE_RENDERTARGET) text += " render target";
    return text + ", " + std::to_string(levels_.size()) + (levels_.size() == 1 ? " level" : " levels");
}

// Holds on any level arrive here as well, so holding a single level keeps the entire texture with
// all its levels alive.
void SimTexture::hold() { ++lifetime_.holds; }

void SimTexture::unhold() {
    if (--lifetime_.holds == 0 && lifetime_.references == 0) freeStorage();
}

HRESULT SimTexture::QueryInterface(REFIID, void** ppvObject) {
    if (ppvObject != nullptr) *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG SimTexture::AddRef() {
    checkAlive("IDirect3DTexture9::AddRef");
    // References taken on a level are counted here too, so a texture and its levels together count
    // as one object for the device.
    if (lifetime_.references++ == 0) device_.objectReferenced();
    return lifetime_.references;
}

ULONG SimTexture::Release() {
    checkAlive("IDirect3DTexture9::Release");
    if (lifetime_.references == 0) device_.misuse(name() + " released once more than it was referenced");
    // The remaining count is kept in a local because the texture may be gone by the time it is
    // returned. As with surfaces, freeing comes before the device is told, since freeing still
    // needs the device.
    const ULONG left = --lifetime_.references;
    if (left == 0) {
        if (lifetime_.holds == 0) freeStorage();
        device_.objectUnreferenced();  // may destroy the device, and this texture with it
    }
    return left;
}

HRESULT SimTexture::GetDevice(IDirect3DDevice9** ppDevice) {
    checkAlive("IDirect3DTexture9::GetDevice");
    if (auto injected = device_.begin("IDirect3DTexture9::GetDevice", [&] { return name(); })) return *injected;
    if (ppDevice == nullptr) return device_.finish(D3DERR_INVALIDCALL);
    device_.AddRef();
    *ppDevice = &device_;
    return device_.finish(D3D_OK);
}

HRESULT SimTexture::SetPrivateData(REFGUID, const void*, DWORD, DWORD) { return D3DERR_INVALIDCALL; }
HRESULT SimTexture::GetPrivateData(REFGUID, void*, DWORD*) { return D3DERR_NOTFOUND; }
HRESULT SimTexture::FreePrivateData(REFGUID) { return D3DERR_NOTFOUND; }
DWORD SimTexture::SetPriority(DWORD PriorityNew) { return std::exchange(priority_, PriorityNew); }
DWORD SimTexture::GetPriority() { return priority_; }
void SimTexture::PreLoad() {}
D3DRESOURCETYPE SimTexture::GetType() { return D3DRTYPE_TEXTURE; }
// The level of detail is stored and returned, nothing more; it is not checked against the number
// of levels.
DWORD SimTexture::SetLOD(DWORD LODNew) { return std::exchange(lod_, LODNew); }
DWORD SimTexture::GetLOD() { return lod_; }
DWORD SimTexture::GetLevelCount() {
    checkAlive("IDirect3DTexture9::GetLevelCount");
    return levelCount();
}
// Automatic mip levels are not supported, which matches CreateTexture refusing
// D3DUSAGE_AUTOGENMIPMAP. That leaves GenerateMipSubLevels with nothing to do.
HRESULT SimTexture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) { return D3DERR_INVALIDCALL; }
D3DTEXTUREFILTERTYPE SimTexture::GetAutoGenFilterType() { return D3DTEXF_NONE; }
void SimTexture::GenerateMipSubLevels() {}

HRESULT SimTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
    checkAlive("IDirect3DTexture9::GetLevelDesc");
    if (auto injected =
            device_.begin("IDirect3DTexture9::GetLevelDesc", [&] { return name() + ", " + std::to_string(Level); }))
        return *injected;
    // Valid levels run from 0 to levelCount() - 1; the test protects the unchecked vector access
    // below.
    if (pDesc == nullptr || Level >= levelCount()) return device_.finish(D3DERR_INVALIDCALL);
    *pDesc = levels_[Level]->desc();
    return device_.finish(D3D_OK);
}

HRESULT SimTexture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) {
    checkAlive("IDirect3DTexture9::GetSurfaceLevel");
    if (ppSurfaceLevel != nullptr) *ppSurfaceLevel = nullptr;
    if (auto injected =
            device_.begin("IDirect3DTexture9::GetSurfaceLevel", [&] { return name() + ", " + std::to_string(Level); }))
        return *injected;
    if (ppSurfaceLevel == nullptr || Level >= levelCount()) return device_.finish(D3DERR_INVALIDCALL);
    // The reference is taken on the texture, because a level has no count of its own. The caller
    // gives it back by calling Release on the level, which forwards to the texture.
    AddRef();
    *ppSurfaceLevel = levels_[Level].get();
    return device_.finish(D3D_OK);
}

HRESULT SimTexture::LockRect(UINT level, D3DLOCKED_RECT* locked_rect, const RECT* rect, DWORD flags) {
    checkAlive("IDirect3DTexture9::LockRect");
    if (auto injected = device_.begin("IDirect3DTexture9::LockRect",
                                      [&] { return name() + ", " + std::to_string(level) + ", " + hexValue(flags); }))
        return *injected;
    if (locked_rect != nullptr) *locked_rect = D3DLOCKED_RECT{0, nullptr};
    if (level >= levelCount()) return device_.finish(D3DERR_INVALIDCALL);
    const D3DSURFACE_DESC& d = desc();
    // Applies the same usage and pool rule that set the level's own lockable flag, so locking
    // through the texture and through the level's surface gives the same answer. Both ways also
    // share one lock flag per level.
    return device_.finish(levels_[level]->lock(locked_rect, rect, flags, levelsLockable(d.Usage, d.Pool)));
}

HRESULT SimTexture::UnlockRect(UINT Level) {
    checkAlive("IDirect3DTexture9::UnlockRect");
    if (auto injected =
            device_.begin("IDirect3DTexture9::UnlockRect", [&] { return name() + ", " + std::to_string(Level); }))
        return *injected;
    if (Level >= levelCount()) return device_.finish(D3DERR_INVALIDCALL);
    return device_.finish(levels_[Level]->unlock());
}

HRESULT SimTexture::AddDirtyRect(const RECT*) {
    checkAlive("IDirect3DTexture9::AddDirtyRect");
    if (auto injected = device_.begin("IDirect3DTexture9::AddDirtyRect", [&] { return name(); })) return *injected;
    // Dirty regions are not tracked; the call is accepted and has no effect on the texture.
    return device_.finish(D3D_OK);
}

// ---------------------------------------------------------------------------------------------
// Creation.

HRESULT SimDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                 IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) {
    // The output is cleared before anything can fail, injected results included, so the caller
    // sees null unless creation succeeds.
    if (ppTexture != nullptr) *ppTexture = nullptr;
    if (auto injected = begin("CreateTexture", [&] {
            return std::to_string(Width) + ", " + std::to_string(Height) + ", " + std::to_string(Levels) + ", " +
                   hexValue(Usage) + ", " + formatName(Format) + ", " + poolName(Pool);
        }))
        return *injected;
    // All arguments are checked before a texture is taken or made, so a refused call uses up no
    // object and no number. Depth formats are refused here although the table supports them; they
    // are available as surfaces only.
    const SimFormatInfo info = simFormatInfo(Format);
    if (ppTexture == nullptr || pSharedHandle != nullptr || Width == 0 || Height == 0 || !info.supported ||
        info.depth || Width > 4096 || Height > 4096)
        return finish(D3DERR_INVALIDCALL);
    const bool renderTarget = (Usage & D3DUSAGE_RENDERTARGET) != 0;
    // Render targets live in the default pool only; nothing is made in the scratch pool here.
    if ((renderTarget && Pool != D3DPOOL_DEFAULT) || (renderTarget && info.compressed) ||
        (Usage & (D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_AUTOGENMIPMAP)) != 0 ||
        (Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED && Pool != D3DPOOL_SYSTEMMEM) ||
        ((Usage & D3DUSAGE_DYNAMIC) != 0 && Pool == D3DPOOL_MANAGED))
        return finish(D3DERR_INVALIDCALL);
    // Compressed textures need whole 4 x 4 blocks at the full-size level (wine's device refuses 1 x 1,
    // 2 x 2, 5 x 3 or 6 x 8 DXT1 and DXT5 textures; their smaller levels may be 2 x 2 and 1 x 1).
    if (info.compressed && (Width % 4 != 0 || Height % 4 != 0)) return finish(D3DERR_INVALIDCALL);
    // Computed after the zero sizes have been refused. Levels of 0 asks for the full chain, which
    // for 1024 x 512 is 11 levels; asking for more than the chain has is an error, not a request
    // to be cut down.
    const UINT chain = fullChainLength(Width, Height);
    if (Levels > chain) return finish(D3DERR_INVALIDCALL);
    const UINT levels = Levels == 0 ? chain : Levels;
    // Only the level count has to match, because renew replaces everything else. If no released
    // texture fits, a new one is made and owned by textures_.
    SimTexture* texture = reuseReleased(releasedTextures_, [&](const SimTexture* t) { return t->levelCount() == levels; });
    if (texture != nullptr) {
        texture->renew(Width, Height, Usage, Format, Pool);
    } else {
        textures_.push_back(std::make_unique<SimTexture>(*this, Width, Height, levels, Usage, Format, Pool));
        texture = textures_.back().get();
    }
    // Creation does not go through AddRef, so the device is told about the new object here. This
    // balances the objectUnreferenced call made when the last reference is released.
    objectReferenced();
    *ppTexture = texture;
    return finish(D3D_OK);
}

// The common end of the three surface creation calls. It checks nothing and always succeeds, so
// its callers must have validated the arguments and the output pointer.
HRESULT SimDevice::createSurface(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                                 D3DMULTISAMPLE_TYPE multiSample, bool lockable, IDirect3DSurface9** out) {
    const char* kind = (usage & D3DUSAGE_RENDERTARGET)   ? "render target"
                       : (usage & D3DUSAGE_DEPTHSTENCIL) ? "depth surface"
                                                         : "off-screen plain surface";
    // Any released surface will do, whatever its former size or format, since renew lays out its
    // pixels anew.
    SimSurface* surface = reuseReleased(releasedSurfaces_, [](const SimSurface*) { return true; });
    if (surface != nullptr) {
        surface->renew(format, width, height, usage, pool, multiSample, lockable, kind);
    } else {
        surfaces_.push_back(std::make_unique<SimSurface>(*this, nullptr, 0, format, width, height, usage, pool,
                                                         multiSample, lockable, kind));
        surface = surfaces_.back().get();
    }
    objectReferenced();
    *out = surface;
    return D3D_OK;
}

HRESULT SimDevice::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                      DWORD MultisampleQuality, WINBOOL Lockable, IDirect3DSurface9** ppSurface,
                                      HANDLE* pSharedHandle) {
    if (ppSurface != nullptr) *ppSurface = nullptr;
    if (auto injected = begin("CreateRenderTarget", [&] {
            return std::to_string(Width) + ", " + std::to_string(Height) + ", " + formatName(Format) + ", " +
                   std::to_string(MultiSample);
        }))
        return *injected;
    const SimFormatInfo info = simFormatInfo(Format);
    if (ppSurface == nullptr || pSharedHandle != nullptr || Width == 0 || Height == 0 || !info.supported ||
        info.depth || info.compressed || MultisampleQuality != 0 || MultiSample > D3DMULTISAMPLE_16_SAMPLES)
        return finish(D3DERR_INVALIDCALL);
    // A multisampled target cannot be locked.
    const bool lockable = Lockable != FALSE && MultiSample == D3DMULTISAMPLE_NONE;
    // Asking for a lockable multisampled target is therefore not an error: the target is created,
    // and it is the later LockRect that fails.
    return finish(createSurface(Width, Height, Format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, MultiSample, lockable,
                                ppSurface));
}

HRESULT SimDevice::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                             DWORD MultisampleQuality, WINBOOL Discard, IDirect3DSurface9** ppSurface,
                                             HANDLE* pSharedHandle) {
    if (ppSurface != nullptr) *ppSurface = nullptr;
    if (auto injected = begin("CreateDepthStencilSurface", [&] {
            return std::to_string(Width) + ", " + std::to_string(Height) + ", " + formatName(Format) + ", " +
                   std::to_string(MultiSample) + ", " + std::to_string(MultisampleQuality) + ", " +
                   std::to_string(Discard);
        }))
        return *injected;
    const SimFormatInfo info = simFormatInfo(Format);
    // Testing for a depth format is enough, since the table marks only supported formats as depth.
    if (ppSurface == nullptr || pSharedHandle != nullptr || Width == 0 || Height == 0 || !info.depth ||
        MultisampleQuality != 0 || MultiSample > D3DMULTISAMPLE_16_SAMPLES)
        return finish(D3DERR_INVALIDCALL);
    // Depth surfaces are never lockable, so they get storage only when drawing is switched on. The
    // Discard argument appears in the call's text and has no other effect.
    return finish(createSurface(Width, Height, Format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, MultiSample, false,
                                ppSurface));
}

HRESULT SimDevice::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                               IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) {
    if (ppSurface != nullptr) *ppSurface = nullptr;
    if (auto injected = begin("CreateOffscreenPlainSurface", [&] {
            return std::to_string(Width) + ", " + std::to_string(Height) + ", " + formatName(Format) + ", " +
                   poolName(Pool);
        }))
        return *injected;
    const SimFormatInfo info = simFormatInfo(Format);
    // This leaves the default, system memory and scratch pools. Unlike textures, plain surfaces
    // may be made in the scratch pool.
    if (ppSurface == nullptr || pSharedHandle != nullptr || Width == 0 || Height == 0 || !info.supported ||
        info.depth || Pool == D3DPOOL_MANAGED || Pool > D3DPOOL_SCRATCH)
        return finish(D3DERR_INVALIDCALL);
    // Compressed plain surfaces must consist of whole blocks.
    if (info.compressed && (Width % 4 != 0 || Height % 4 != 0)) return finish(D3DERR_INVALIDCALL);
    // Plain surfaces are always lockable, which also gives them pixel memory when drawing is
    // switched off.
    return finish(createSurface(Width, Height, Format, 0, Pool, D3DMULTISAMPLE_NONE, true, ppSurface));
}

// ---------------------------------------------------------------------------------------------
// Copies between surfaces.

namespace {

// The two uncompressed formats share one layout and differ only in the meaning of the top byte,
// which read and storedColour take care of. Compressed formats match only themselves.
bool colourFormatsCompatible(D3DFORMAT a, D3DFORMAT b) {
    const auto plain = [](D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; };
    return a == b || (plain(a) && plain(b));
}

// The right and bottom edges are exclusive and may equal the size; empty and reversed rectangles
// fail. The pixel loops depend on this test because read and write check nothing.
bool rectInside(const RECT& r, const D3DSURFACE_DESC& d) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= LONG(d.Width) &&
           r.bottom <= LONG(d.Height);
}

RECT wholeRect(const D3DSURFACE_DESC& d) { return RECT{0, 0, LONG(d.Width), LONG(d.Height)}; }

// A colour as stored in a surface of `format` (X8R8G8B8 keeps its unused byte at 0xFF, as the
// platform's surfaces read back).
D3DCOLOR storedColour(D3DFORMAT format, D3DCOLOR colour) {
    return format == D3DFMT_X8R8G8B8 ? (colour | 0xFF000000u) : colour;
}

// Samples at a position where whole numbers are pixel centres: x = 0.25 takes three quarters of
// pixel 0 and one quarter of pixel 1.
D3DCOLOR bilinear(const SimPixels& p, float x, float y) {
    // The clamp must come before the conversion to unsigned, because positions at the left and top
    // can be slightly negative: enlarging 2 pixels to 4 puts the first sample at -0.25. It also
    // keeps the neighbours below inside the surface.
    x = std::clamp(x, 0.0f, float(p.width - 1));
    y = std::clamp(y, 0.0f, float(p.height - 1));
    const UINT x0 = UINT(x), y0 = UINT(y);
    const UINT x1 = std::min(x0 + 1, p.width - 1), y1 = std::min(y0 + 1, p.height - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    const D3DCOLOR c00 = p.read(x0, y0), c10 = p.read(x1, y0), c01 = p.read(x0, y1), c11 = p.read(x1, y1);
    D3DCOLOR out = 0;
    // All four channels are blended, alpha included. A weighted mean of bytes cannot leave 0 to
    // 255, so no channel spills into the next after rounding.
    for (int shift = 0; shift <= 24; shift += 8) {
        const float top = channel(c00, shift) * (1 - fx) + channel(c10, shift) * fx;
        const float bottom = channel(c01, shift) * (1 - fx) + channel(c11, shift) * fx;
        out |= D3DCOLOR(std::lround(top * (1 - fy) + bottom * fy)) << shift;
    }
    return out;
}

}  // namespace

HRESULT SimDevice::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) {
    if (auto injected =
            begin("GetRenderTargetData", [&] { return nameOf(pRenderTarget) + ", " + nameOf(pDestSurface); }))
        return *injected;
    SimSurface* source = simSurfaceOf(pRenderTarget);
    SimSurface* target = simSurfaceOf(pDestSurface);
    // The null test has to come before the ownership checks, which are member calls on the
    // surfaces.
    if (source == nullptr || target == nullptr) return finish(D3DERR_INVALIDCALL);
    source->checkUsableOn(*this, "GetRenderTargetData");
    target->checkUsableOn(*this, "GetRenderTargetData");
    const D3DSURFACE_DESC& s = source->desc();
    const D3DSURFACE_DESC& d = target->desc();
    // From a single-sampled render target to a system-memory surface of the same size and format.
    if ((s.Usage & D3DUSAGE_RENDERTARGET) == 0 || s.MultiSampleType != D3DMULTISAMPLE_NONE ||
        d.Pool != D3DPOOL_SYSTEMMEM || s.Width != d.Width || s.Height != d.Height || s.Format != d.Format ||
        target->isLocked())
        return finish(D3DERR_INVALIDCALL);
    // With drawing switched off the arguments are still checked in full, so errors show up the
    // same way; only the copying is skipped. StretchRect and ColorFill do likewise.
    if (!options_.rasterize) return finish(D3D_OK);
    SimPixels& from = source->pixels();
    SimPixels& to = target->pixels();
    // Copied row by row with each side's own pitch, leaving the padding alone. Four bytes per
    // pixel is right because render targets can only be created in the uncompressed colour
    // formats.
    for (UINT y = 0; y < s.Height; ++y) {
        std::memcpy(to.bytes.data() + std::size_t(y) * to.pitch, from.bytes.data() + std::size_t(y) * from.pitch,
                    std::size_t(s.Width) * 4);
    }
    return finish(D3D_OK);
}

HRESULT SimDevice::StretchRect(IDirect3DSurface9* src_surface, const RECT* src_rect, IDirect3DSurface9* dst_surface,
                               const RECT* dst_rect, D3DTEXTUREFILTERTYPE filter) {
    if (auto injected = begin("StretchRect", [&] {
            return nameOf(src_surface) + ", " + nameOf(dst_surface) + ", " + std::to_string(filter);
        }))
        return *injected;
    SimSurface* source = simSurfaceOf(src_surface);
    SimSurface* target = simSurfaceOf(dst_surface);
    if (source == nullptr || target == nullptr) return finish(D3DERR_INVALIDCALL);
    source->checkUsableOn(*this, "StretchRect");
    target->checkUsableOn(*this, "StretchRect");
    const D3DSURFACE_DESC& s = source->desc();
    const D3DSURFACE_DESC& d = target->desc();
    const RECT from = src_rect != nullptr ? *src_rect : wholeRect(s);
    const RECT to = dst_rect != nullptr ? *dst_rect : wholeRect(d);
    if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR) return finish(D3DERR_INVALIDCALL);
    // Both in the default pool; the destination a render target or a plain surface; a texture
    // level as source only when the texture is a render target.
    if (s.Pool != D3DPOOL_DEFAULT || d.Pool != D3DPOOL_DEFAULT || !rectInside(from, s) || !rectInside(to, d) ||
        source->isLocked() || target->isLocked())
        return finish(D3DERR_INVALIDCALL);
    // The two container tests come after the pool and rectangle checks but before any format rule.
    // Surfaces without a container pass them whatever their usage.
    if (source->container() != nullptr && (s.Usage & D3DUSAGE_RENDERTARGET) == 0) return finish(D3DERR_INVALIDCALL);
    if (target->container() != nullptr && (d.Usage & D3DUSAGE_RENDERTARGET) == 0) return finish(D3DERR_INVALIDCALL);
    // Both rectangles were found non-empty above, so these sizes are at least 1 and can be divided
    // by below.
    const LONG fromW = from.right - from.left, fromH = from.bottom - from.top;
    const LONG toW = to.right - to.left, toH = to.bottom - to.top;
    const SimFormatInfo sourceInfo = simFormatInfo(s.Format);
    const SimFormatInfo targetInfo = simFormatInfo(d.Format);
    if (sourceInfo.depth || targetInfo.depth) {
        // Depth copies: whole surfaces of the same size and format, nothing else.
        if (s.Format != d.Format || src_rect != nullptr || dst_rect != nullptr || s.Width != d.Width ||
            s.Height != d.Height)
            return finish(D3DERR_INVALIDCALL);
        if (!options_.rasterize) return finish(D3D_OK);
        // Equal format and size mean equal array lengths, so whole arrays can be assigned.
        target->pixels().depth = source->pixels().depth;
        target->pixels().stencil = source->pixels().stencil;
        return finish(D3D_OK);
    }
    // From here on both sides hold four bytes per pixel, which the copy loop's write depends on.
    if (sourceInfo.compressed || targetInfo.compressed || !colourFormatsCompatible(s.Format, d.Format))
        return finish(D3DERR_INVALIDCALL);
    // A multisampled source is resolved, which cannot stretch at the same time.
    if (s.MultiSampleType != D3DMULTISAMPLE_NONE && (fromW != toW || fromH != toH)) return finish(D3DERR_INVALIDCALL);
    if (source == target) {
        // Copying within one surface is allowed when the rectangles are disjoint. Touching edges
        // do not count as overlap: columns 0 to 4 and 4 to 8 share none, since 4 < 4 is false.
        const bool overlap = from.left < to.right && to.left < from.right && from.top < to.bottom && to.top < from.bottom;
        if (overlap) return finish(D3DERR_INVALIDCALL);
    }
    if (!options_.rasterize) return finish(D3D_OK);
    SimPixels copy = source->pixels();  // the source as it was, even when both are one surface
    SimPixels& out = target->pixels();
    for (LONG y = 0; y < toH; ++y) {
        for (LONG x = 0; x < toW; ++x) {
            D3DCOLOR colour;
            // At equal sizes pixels are copied one to one and the filter makes no difference. A
            // multisampled source always takes this path, as its stretching was refused above.
            if (fromW == toW && fromH == toH) {
                colour = copy.read(UINT(from.left + x), UINT(from.top + y));
            } else if (filter == D3DTEXF_LINEAR) {
                // Maps the centre of a destination pixel into the source; the final half moves
                // from pixel edges to pixel centres, as bilinear expects. Shrinking 4 columns to 2
                // samples at 0.5 and 2.5, halfway between two pixels each time.
                const float sx = float(from.left) + (float(x) + 0.5f) * float(fromW) / float(toW) - 0.5f;
                const float sy = float(from.top) + (float(y) + 0.5f) * float(fromH) / float(toH) - 0.5f;
                colour = bilinear(copy, sx, sy);
            } else {
                // Takes the source pixel that contains the mapped centre. Enlarging 2 columns to 4
                // maps to 0.25, 0.75, 1.25 and 1.75, hence columns 0, 0, 1, 1. The minimum below
                // keeps float rounding from stepping past the last column or row.
                const LONG sx = from.left + LONG((float(x) + 0.5f) * float(fromW) / float(toW));
                const LONG sy = from.top + LONG((float(y) + 0.5f) * float(fromH) / float(toH));
                colour = copy.read(UINT(std::min(sx, from.right - 1)), UINT(std::min(sy, from.bottom - 1)));
            }
            out.write(UINT(to.left + x), UINT(to.top + y), storedColour(d.Format, colour));
        }
    }
    return finish(D3D_OK);
}

HRESULT SimDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) {
    if (auto injected = begin("ColorFill", [&] { return nameOf(surface) + ", " + hexValue(color); })) return *injected;
    SimSurface* target = simSurfaceOf(surface);
    if (target == nullptr) return finish(D3DERR_INVALIDCALL);
    target->checkUsableOn(*this, "ColorFill");
    const D3DSURFACE_DESC& d = target->desc();
    const RECT area = rect != nullptr ? *rect : wholeRect(d);
    const SimFormatInfo info = simFormatInfo(d.Format);
    // Depth and compressed surfaces are excluded because write stores four bytes per pixel. A
    // texture level can be filled only if its texture is a render target, as for the destination
    // of StretchRect.
    if (d.Pool != D3DPOOL_DEFAULT || info.depth || info.compressed || !rectInside(area, d) || target->isLocked() ||
        (target->container() != nullptr && (d.Usage & D3DUSAGE_RENDERTARGET) == 0))
        return finish(D3DERR_INVALIDCALL);
    if (!options_.rasterize) return finish(D3D_OK);
    for (LONG y = area.top; y < area.bottom; ++y) {
        // The fill colour goes through storedColour, so filling an X8R8G8B8 surface with
        // 0x00102030 stores 0xFF102030, while A8R8G8B8 keeps the alpha given.
        for (LONG x = area.left; x < area.right; ++x) target->pixels().write(UINT(x), UINT(y), storedColour(d.Format, color));
    }
    return finish(D3D_OK);
}

}  // namespace trevik::sim
