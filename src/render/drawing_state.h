#pragma once
// The common ground of every drawing the renderer does in the game's device: the vertex formats,
// the snapshot that puts the game's whole device state back afterwards, the fixed-function baseline
// each drawing starts from, the viewmodel's projection, the blit of a texture into a screen
// rectangle, and the depth probe that tells how this device compares and resets depth.
//
// The renderer draws in the middle of the game's frame, into the game's own device, so whatever it
// changes (states, transforms, textures, render targets, depth surface, viewport) must be exactly
// as the game left it when it returns. Nothing here throws; Direct3D failures are bool results.

#include <cstdint>

#include "platform/d3d9_api.h"

namespace trevik {

// ---------------------------------------------------------------------------------------------
// Vertex formats. All geometry goes to the device with DrawPrimitiveUP from memory.

// Viewmodel, casings, probe quads: view space (x right, y up, z forward, model units).
struct ViewmodelVertex {
    float x, y, z;
    D3DCOLOR diffuse;
    float u, v;
};
inline constexpr DWORD viewmodelVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142

// Texture blits: screen pixels, already transformed.
struct ScreenVertex {
    float x, y, z, rhw;
    float u, v;
};
inline constexpr DWORD screenVertexFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;  // 0x104

// The scope overlay and the atlas HUD: screen pixels with a colour.
struct ColorScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
inline constexpr DWORD colorScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144

// The strides DrawPrimitiveUP is given; the device reads the fields at these exact offsets.
static_assert(sizeof(ViewmodelVertex) == 24);
static_assert(sizeof(ScreenVertex) == 24);
static_assert(sizeof(ColorScreenVertex) == 28);

// ---------------------------------------------------------------------------------------------
// Rectangles.

// A screen rectangle in whole pixels: left and top inside, right and bottom just outside.
struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// A rectangle in normalised device coordinates (x -1 left .. 1 right, y 1 top .. -1 bottom).
struct ProbeRect {
    float left;
    float top;
    float right;
    float bottom;
};

// ---------------------------------------------------------------------------------------------
// What the depth probe found out about the device.

// How the device's D3DCMP_LESSEQUAL behaves: normally (nearer values pass) or reversed (farther
// values pass; the viewmodel then gets a projection that maps near to 1 and far to 0).
inline constexpr std::int32_t depthUndetermined = 0;  // drawn as normal
inline constexpr std::int32_t depthNormal = 1;
inline constexpr std::int32_t depthReversed = 2;

// How the viewmodel's depth buffer is reset before each draw.
inline constexpr std::int32_t depthFill = 0;         // a full-screen quad written at the far depth
inline constexpr std::int32_t depthClearToZero = 1;  // Clear with z 0 (the far value when reversed)
inline constexpr std::int32_t depthClearToOne = 2;   // Clear with z 1

struct DepthState {
    std::int32_t depthConvention = depthUndetermined;
    std::int32_t depthPreparation = depthFill;
};

// The outcome of one probe test: the convention it recognised (0 none) and whether its clear left
// the far value in the depth buffer.
struct DepthProbeTest {
    std::int32_t convention = depthUndetermined;
    bool clearWorks = false;
};

// The log line for a probe result: one of the six "Viewmodel depth: ..." texts, the inconclusive
// text for convention 0, and null for a preparation above 2.
const char* depthReportText(const DepthState& state);

// ---------------------------------------------------------------------------------------------
// The game's device state, captured and put back.

// Constructed at the top of a drawing entry point; restore() (or, failing that, the destructor) puts
// everything back on every path out. A state block of D3DSBT_ALL holds render, sampler and stage
// states, transforms, shaders, textures and the viewport, but not the render targets or the depth
// surface, so those are held here too; and because setting render target 0 resets the viewport,
// the viewport is set again after the targets.
struct DeviceStateSnapshot {
    explicit DeviceStateSnapshot(IDirect3DDevice9* device);
    ~DeviceStateSnapshot();
    DeviceStateSnapshot(const DeviceStateSnapshot&) = delete;
    DeviceStateSnapshot& operator=(const DeviceStateSnapshot&) = delete;

    // Puts the targets back (only if `targetsChanged`), applies the state block and the viewport
    // (only if `valid`), and releases every reference held. Results are not tested. A second call
    // does nothing.
    void restore();

    IDirect3DDevice9* device = nullptr;            // borrowed; null once restored
    IDirect3DStateBlock9* stateBlock = nullptr;    // D3DSBT_ALL, captured at construction
    IDirect3DSurface9* renderTargets[4] = {};      // target 0, and 1..3 where the device has them
    IDirect3DSurface9* depthSurface = nullptr;     // null when none is bound
    D3DVIEWPORT9 viewport{};
    bool valid = false;           // state block, viewport, target 0 and the depth surface (or that
                                  // there is none) were captured; else draw nothing
    bool targetsChanged = false;  // set by the user just before it first changes a target or the
                                  // depth surface, so that restore() puts them back
};

// Unbinds render targets 1..3 (those the snapshot holds) and the depth surface, then binds
// `target` with `depth` (may be null) and sets `viewport`. Marks the snapshot's targetsChanged
// first. True when every call succeeded.
bool bindRenderTarget(IDirect3DDevice9* device, DeviceStateSnapshot& snapshot, IDirect3DSurface9* target,
                      IDirect3DSurface9* depth, const D3DVIEWPORT9& viewport);

// ---------------------------------------------------------------------------------------------
// State setters. Their own results are not reported: a state that did not take shows in the draw.

// The fixed-function baseline every drawing starts from: no shaders, no lighting, fog, culling,
// depth, blending, alpha or stencil test, scissor or clip planes, sRGB; all colour channels
// written; stage 0 alpha from the diffuse colour, stage 1 off.
void resetDrawState(IDirect3DDevice9* device);

// resetDrawState, identity world and view, the ViewmodelVertex format, no vertex blending or depth
// bias, depth test D3DCMP_LESSEQUAL with depth writes.
void setIdentityTransforms(IDirect3DDevice9* device);

// The viewmodel's perspective: vertical field of view in degrees, near plane 0.24, far plane 80
// model units, depth 0 at near and 1 at far, or the other way round for depthReversed.
D3DMATRIX viewmodelProjection(std::uint32_t viewportWidth, std::uint32_t viewportHeight, float verticalFov,
                              std::int32_t depthConvention);

// setIdentityTransforms, the projection above, wrapping linear sampling and texture x diffuse colour
// on stage 0. The depth test stays D3DCMP_LESSEQUAL for both conventions: a reversed device is one
// on which that test already behaves reversed, so only the projection changes.
void setViewmodelProjection(IDirect3DDevice9* device, std::uint32_t viewportWidth, std::uint32_t viewportHeight,
                            float verticalFov, std::int32_t depthConvention);

// ---------------------------------------------------------------------------------------------
// Resources and drawing.

// A discardable depth-stencil surface of the size and multisampling of `desc`: D24S8, or D16 where
// the device has no D24S8. False (and *out null) when neither can be made.
bool createMatchingDepthSurface(IDirect3DDevice9* device, const D3DSURFACE_DESC& desc, IDirect3DSurface9** out);

// Draws `texture` into the screen rectangle `rect` of the current target, texel for pixel (point
// sampling at Direct3D 9's pixel centres). `wholeTexture` maps the whole texture onto the
// rectangle; otherwise the same rectangle of a screen-sized texture is taken. `alphaTest` writes
// only fully opaque texels; without it the result is opaque. Leaves texture 0 unset. True when the
// draw succeeded.
bool blitTexture(IDirect3DDevice9* device, IDirect3DTexture9* texture, const PixelRect& rect, bool wholeTexture,
                 bool alphaTest);

// The probe's quad: `rect` in normalised device coordinates at depth `z` (through a projection that
// puts every vertex given at z 1 at depth z), in one flat colour. True when it was drawn.
bool drawProbeQuad(IDirect3DDevice9* device, const ProbeRect& rect, D3DCOLOR color, float z);

// One probe test into the bound 8 x 8 probe target: depth 0.5 everywhere, a depth clear to `clearZ`,
// then quads whose colours tell which depth values pass D3DCMP_LESSEQUAL and whether the clear left
// the far value. Any failing call gives {0, false}; a test that recognised no convention never says
// that its clear works.
DepthProbeTest runDepthProbeTest(IDirect3DDevice9* device, IDirect3DSurface9* probeSurface,
                                 IDirect3DSurface9* readbackSurface, float clearZ);

// Resets the bound viewmodel depth buffer to the far value by the probe's chosen preparation: a
// clear, or, for depthFill or when the clear fails, a full-screen quad written at the far depth with
// colour writes off. True when the chosen way succeeded. The colour write mask is left at 0 after a
// fill; the next resetDrawState restores it.
bool prepareViewmodelDepth(IDirect3DDevice9* device, const DepthState& state);

}  // namespace trevik
