#include "support/device_scenes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

#include "support/platform_device.h"

namespace trevik::test {
namespace {

struct ColourVertex {  // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, as the viewmodel is drawn
    float x, y, z;
    D3DCOLOR diffuse;
    float u, v;
};
constexpr DWORD colourVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ScreenVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
constexpr DWORD screenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

D3DMATRIX identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// The fixed-function baseline every scene starts from: untextured diffuse colour, no lighting,
// no culling, depth test off, no blending, no alpha test, identity transforms.
void baseline(IDirect3DDevice9* d) {
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    d->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    d->SetTexture(0, nullptr);
    const D3DMATRIX one = identity();
    d->SetTransform(D3DTS_WORLD, &one);
    d->SetTransform(D3DTS_VIEW, &one);
    d->SetTransform(D3DTS_PROJECTION, &one);
}

bool ok(HRESULT hr) { return SUCCEEDED(hr); }

// A texture of `width` x `height` A8R8G8B8 texels in the managed pool, filled from `texel(x, y)`.
template <class Texel>
IDirect3DTexture9* makeTexture(IDirect3DDevice9* d, UINT width, UINT height, Texel texel) {
    IDirect3DTexture9* texture = nullptr;
    if (!ok(d->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) return nullptr;
    D3DLOCKED_RECT locked{};
    if (!ok(texture->LockRect(0, &locked, nullptr, 0))) {
        texture->Release();
        return nullptr;
    }
    for (UINT y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<unsigned char*>(locked.pBits) + std::size_t(y) * locked.Pitch);
        for (UINT x = 0; x < width; ++x) row[x] = texel(x, y);
    }
    texture->UnlockRect(0);
    return texture;
}

IDirect3DTexture9* makeCompressedTexture(IDirect3DDevice9* d, D3DFORMAT format, const std::uint8_t* blocks,
                                         UINT blockBytes, UINT width, UINT height) {
    IDirect3DTexture9* texture = nullptr;
    if (!ok(d->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr))) return nullptr;
    D3DLOCKED_RECT locked{};
    if (!ok(texture->LockRect(0, &locked, nullptr, 0))) {
        texture->Release();
        return nullptr;
    }
    const UINT rowBytes = (width / 4) * blockBytes;
    for (UINT row = 0; row < height / 4; ++row)
        std::memcpy(static_cast<unsigned char*>(locked.pBits) + std::size_t(row) * locked.Pitch, blocks + row * rowBytes,
                    rowBytes);
    texture->UnlockRect(0);
    return texture;
}

HRESULT drawScreenQuad(IDirect3DDevice9* d, float x0, float y0, float x1, float y1, D3DCOLOR colour, float u0 = 0,
                       float v0 = 0, float u1 = 1, float v1 = 1, float z = 0) {
    const ScreenVertex quad[4] = {{x0, y0, z, 1, colour, u0, v0},
                                  {x1, y0, z, 1, colour, u1, v0},
                                  {x0, y1, z, 1, colour, u0, v1},
                                  {x1, y1, z, 1, colour, u1, v1}};
    d->SetFVF(screenVertexFvf);
    return d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

// ---------------------------------------------------------------------------------------------
// The scenes. Each draws into the bound 8-bit ARGB target and its own depth surface.

// The depth probe's sequence: fill with 0.5, clear to `clearZ`, then quads of known depth under
// LESSEQUAL (normal: nearer passes), as the renderer measures a device.
bool probeQuad(IDirect3DDevice9* d, float left, float top, float right, float bottom, D3DCOLOR colour, float z) {
    D3DMATRIX projection{};
    projection._11 = 1, projection._22 = 1, projection._33 = z, projection._34 = 1;
    d->SetTransform(D3DTS_PROJECTION, &projection);
    const ColourVertex quad[4] = {{left, top, 1, colour, 0, 0},
                                  {right, top, 1, colour, 0, 0},
                                  {left, bottom, 1, colour, 0, 0},
                                  {right, bottom, 1, colour, 0, 0}};
    return ok(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColourVertex)));
}

bool depthProbe(IDirect3DDevice9* d, float clearZ) {
    d->SetFVF(colourVertexFvf);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    bool done = probeQuad(d, -1, 1, 1, -1, 0xFF000000, 0.5f);
    done = done && ok(d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, clearZ, 0));
    done = done && probeQuad(d, -1, 1, 1, 0, 0xFFFF0000, 0.5f);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    done = done && probeQuad(d, -1, 1, 0, 0, 0xFF00FF00, 0.25f);
    done = done && probeQuad(d, 0, 1, 1, 0, 0xFF0000FF, 0.75f);
    done = done && probeQuad(d, -1, 0, 0, -1, 0xFF00FF00, 0.0001f);
    done = done && probeQuad(d, 0, 0, 1, -1, 0xFF00FF00, 0.9999f);
    return done;
}

bool probeClearOne(IDirect3DDevice9* d) { return depthProbe(d, 1.0f); }
bool probeClearZero(IDirect3DDevice9* d) { return depthProbe(d, 0.0f); }

// A texture put on the screen texel for texel with point sampling and the alpha test that lets
// only opaque texels through, once whole and once a sub-rectangle at its own place. (No texel has
// exactly the reference alpha: wine's device compares such a texel in floating point and lets
// alpha 254 pass "greater than 254", where the documented 8-bit comparison does not.)
bool alphaTestedBlit(IDirect3DDevice9* d) {
    IDirect3DTexture9* texture = makeTexture(d, 16, 16, [](UINT x, UINT y) {
        const D3DCOLOR alpha = (x + y) % 3 == 0 ? 0xFF : (x + y) % 3 == 1 ? 0xC8 : 0x00;
        return (alpha << 24) | ((x * 16) << 16) | ((y * 16) << 8) | 0x80;
    });
    if (texture == nullptr) return false;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
    d->SetTexture(0, texture);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetRenderState(D3DRS_ALPHAREF, 254);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    bool done = ok(drawScreenQuad(d, -0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF));
    // The same rectangle of a target-sized texture: (16, 0)-(32, 16) samples its own texels.
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    done = done && ok(drawScreenQuad(d, 15.5f, 3.5f, 27.5f, 11.5f, 0xFFFFFFFF, 4 / 16.0f, 4 / 16.0f, 16 / 16.0f, 12 / 16.0f));
    d->SetTexture(0, nullptr);
    texture->Release();
    return done;
}

// A half-transparent quad blended over grey, an additive one over both with destination alpha
// left untouched by the colour write mask.
bool blendedQuads(IDirect3DDevice9* d) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xC0808080, 1.0f, 0);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    bool done = ok(drawScreenQuad(d, -0.5f, -0.5f, 19.5f, 31.5f, 0x80FF2000));
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
    done = done && ok(drawScreenQuad(d, 9.5f, 11.5f, 31.5f, 27.5f, 0x6000FF40));
    return done;
}

// Two triangles that pierce each other in depth, in perspective, with the depth test.
bool depthTestedTriangles(IDirect3DDevice9* d) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    D3DMATRIX projection{};
    const float f = 1.0f / std::tan(0.5f);  // a vertical field of view of one radian, square target
    projection._11 = f, projection._22 = f, projection._34 = 1;
    projection._33 = 20.0f / 19.5f, projection._43 = -0.5f * 20.0f / 19.5f;  // near 0.5, far 20
    d->SetTransform(D3DTS_PROJECTION, &projection);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetFVF(colourVertexFvf);
    const ColourVertex first[3] = {{-2, -1.5f, 3, 0xFFFF3010, 0, 0}, {2, -1, 6, 0xFFFF3010, 0, 0}, {0, 2, 4.5f, 0xFFFF3010, 0, 0}};
    const ColourVertex second[3] = {{-2, 1, 6, 0xFF2050FF, 0, 0}, {2, 1.5f, 3, 0xFF2050FF, 0, 0}, {0.5f, -2, 4, 0xFF2050FF, 0, 0}};
    bool done = ok(d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, first, sizeof(ColourVertex)));
    done = done && ok(d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, second, sizeof(ColourVertex)));
    return done;
}

// A 4x4 texture magnified with linear filtering, clamped on the left half and wrapped on the
// right half, modulated by the diffuse colour.
bool linearTexture(IDirect3DDevice9* d) {
    static constexpr D3DCOLOR texels[16] = {
        0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF,
        0xFF808080, 0xFF400000, 0xFF004000, 0xFF000040, 0xFFC0C0C0, 0xFF20A060, 0xFF6020A0, 0xFFA06020};
    IDirect3DTexture9* texture = makeTexture(d, 4, 4, [](UINT x, UINT y) { return texels[y * 4 + x]; });
    if (texture == nullptr) return false;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d->SetTexture(0, texture);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    bool done = ok(drawScreenQuad(d, -0.5f, -0.5f, 15.5f, 31.5f, 0xFFFFFFFF, -0.25f, 0, 1.25f, 1));
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    done = done && ok(drawScreenQuad(d, 15.5f, -0.5f, 31.5f, 31.5f, 0xFFC0E0FF, -0.25f, -0.5f, 1.25f, 1.5f));
    d->SetTexture(0, nullptr);
    texture->Release();
    return done;
}

// BC1 and BC3 blocks decoded by the sampler (point sampled, texel for texel).
bool compressedTextures(IDirect3DDevice9* d) {
    // Two BC1 blocks: red to blue in four colours, and a three-colour block with transparency.
    static constexpr std::uint8_t bc1[16] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x1B, 0x4E, 0xB1,
                                             0x1F, 0x00, 0xE0, 0x07, 0xE4, 0xFF, 0x1B, 0x4E};
    // Two BC3 blocks: an alpha ramp over green to white, and constant alpha over a red block.
    static constexpr std::uint8_t bc3[32] = {0xFF, 0x00, 0x88, 0x0E, 0x00, 0xFA, 0xAF, 0x05, 0xE0, 0x07, 0xFF, 0xFF,
                                             0xE4, 0x1B, 0x4E, 0xB1, 0x80, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0x00, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    IDirect3DTexture9* dxt1 = makeCompressedTexture(d, D3DFMT_DXT1, bc1, 8, 8, 4);
    IDirect3DTexture9* dxt5 = makeCompressedTexture(d, D3DFMT_DXT5, bc3, 16, 8, 4);
    bool done = dxt1 != nullptr && dxt5 != nullptr;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x40102030, 1.0f, 0);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    if (done) {
        d->SetTexture(0, dxt1);
        done = ok(drawScreenQuad(d, -0.5f, -0.5f, 7.5f, 3.5f, 0xFFFFFFFF));
        d->SetTexture(0, dxt5);
        done = done && ok(drawScreenQuad(d, -0.5f, 3.5f, 7.5f, 7.5f, 0xFFFFFFFF));
    }
    d->SetTexture(0, nullptr);
    if (dxt1 != nullptr) dxt1->Release();
    if (dxt5 != nullptr) dxt5->Release();
    return done;
}

// A texture whose six levels are each one colour, so that the level of detail a device picks
// shows as a colour.
IDirect3DTexture9* levelColouredTexture(IDirect3DDevice9* d) {
    static constexpr D3DCOLOR levels[6] = {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
    IDirect3DTexture9* texture = nullptr;
    if (!ok(d->CreateTexture(32, 32, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) return nullptr;
    for (UINT level = 0; level < 6; ++level) {
        D3DLOCKED_RECT locked{};
        if (!ok(texture->LockRect(level, &locked, nullptr, 0))) {
            texture->Release();
            return nullptr;
        }
        const UINT size = 32u >> level;
        for (UINT y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<unsigned char*>(locked.pBits) + std::size_t(y) * locked.Pitch);
            for (UINT x = 0; x < size; ++x) row[x] = levels[level];
        }
        texture->UnlockRect(level);
    }
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d->SetTexture(0, texture);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    return texture;
}

// The nearest level, for the texture drawn at exactly half, a quarter and an eighth of its size,
// and at 12 of its 32 texels (level of detail 1.415: level 1).
bool mipmapLevelsChosen(IDirect3DDevice9* d) {
    IDirect3DTexture9* texture = levelColouredTexture(d);
    if (texture == nullptr) return false;
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    bool done = ok(drawScreenQuad(d, -0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF));
    done = done && ok(drawScreenQuad(d, 15.5f, -0.5f, 23.5f, 7.5f, 0xFFFFFFFF));
    done = done && ok(drawScreenQuad(d, 23.5f, -0.5f, 27.5f, 3.5f, 0xFFFFFFFF));
    done = done && ok(drawScreenQuad(d, 15.5f, 7.5f, 27.5f, 19.5f, 0xFFFFFFFF));
    d->SetTexture(0, nullptr);
    texture->Release();
    return done;
}

// Levels 1 and 2 blended, for the texture drawn at 12 of its 32 texels and at exactly a quarter.
bool mipmapLevelsBlended(IDirect3DDevice9* d) {
    IDirect3DTexture9* texture = levelColouredTexture(d);
    if (texture == nullptr) return false;
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    bool done = ok(drawScreenQuad(d, -0.5f, -0.5f, 11.5f, 11.5f, 0xFFFFFFFF));
    done = done && ok(drawScreenQuad(d, 15.5f, -0.5f, 23.5f, 7.5f, 0xFFFFFFFF));
    d->SetTexture(0, nullptr);
    texture->Release();
    return done;
}

// A triangle with a different colour at each corner, and a flat-shaded one.
bool interpolatedDiffuse(IDirect3DDevice9* d) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d->SetFVF(screenVertexFvf);
    const ScreenVertex gouraud[3] = {{1, 1, 0, 1, 0xFFFF0000, 0, 0}, {30, 4, 0, 1, 0x8000FF00, 0, 0}, {6, 30, 0, 1, 0x000000FF, 0, 0}};
    bool done = ok(d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, gouraud, sizeof(ScreenVertex)));
    d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    const ScreenVertex flat[3] = {{31, 31, 0, 1, 0xFFFFC000, 0, 0}, {31, 12, 0, 1, 0xFF0000FF, 0, 0}, {14, 31, 0, 1, 0xFF00FF00, 0, 0}};
    done = done && ok(d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, flat, sizeof(ScreenVertex)));
    return done;
}

// Edges through pixel centres decided by the top-left rule: a rectangle on integer coordinates, a
// fan of triangles around a shared centre with additive blending (a pixel covered twice shows
// brighter, one covered by none stays black), and thin slivers.
bool fillRule(IDirect3DDevice9* d) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    bool done = ok(drawScreenQuad(d, 2, 2, 9, 6, 0xFF400000));
    d->SetFVF(screenVertexFvf);
    const float cx = 20, cy = 10;
    const float ring[8][2] = {{14, 4}, {20, 3}, {27, 4}, {27, 10}, {26, 17}, {20, 17}, {13, 16}, {14, 10}};
    for (int i = 0; i < 8; ++i) {
        const float* a = ring[i];
        const float* b = ring[(i + 1) % 8];
        const ScreenVertex triangle[3] = {{cx, cy, 0, 1, 0xFF004000, 0, 0}, {a[0], a[1], 0, 1, 0xFF004000, 0, 0},
                                          {b[0], b[1], 0, 1, 0xFF004000, 0, 0}};
        done = done && ok(d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex)));
    }
    const ScreenVertex slivers[6] = {{2, 20, 0, 1, 0xFF000080, 0, 0}, {30, 21, 0, 1, 0xFF000080, 0, 0},
                                     {2, 21.5f, 0, 1, 0xFF000080, 0, 0}, {4, 24, 0, 1, 0xFF000080, 0, 0},
                                     {5.25f, 31, 0, 1, 0xFF000080, 0, 0}, {4.75f, 31, 0, 1, 0xFF000080, 0, 0}};
    done = done && ok(d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, slivers, sizeof(ScreenVertex)));
    return done;
}

// A textured floor in perspective: texture coordinates interpolated perspective-correctly, the
// texture linear-filtered across its levels, as the viewmodel's textures are drawn.
bool perspectiveTexture(IDirect3DDevice9* d) {
    IDirect3DTexture9* texture = nullptr;
    if (!ok(d->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) return false;
    bool done = true;
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DLOCKED_RECT locked{};
        if (!ok(texture->LockRect(level, &locked, nullptr, 0))) {
            done = false;
            continue;
        }
        const UINT size = 16u >> level;
        for (UINT y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<unsigned char*>(locked.pBits) + std::size_t(y) * locked.Pitch);
            for (UINT x = 0; x < size; ++x) row[x] = 0xFF000000u | ((x * 255 / size) << 16) | ((y * 255 / size) << 8) | 0x40;
        }
        texture->UnlockRect(level);
    }
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    D3DMATRIX projection{};
    projection._11 = 1.5f, projection._22 = 1.5f, projection._34 = 1;
    projection._33 = 50.0f / 49.9f, projection._43 = -0.1f * 50.0f / 49.9f;
    d->SetTransform(D3DTS_PROJECTION, &projection);
    d->SetTexture(0, texture);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetFVF(colourVertexFvf);
    const ColourVertex floor[4] = {{-3, -1, 1, 0xFFFFFFFF, 0, 2}, {3, -1, 1, 0xFFFFFFFF, 2, 2},
                                   {-3, -1, 9, 0xFFFFFFFF, 0, 0}, {3, -1, 9, 0xFFFFFFFF, 2, 0}};
    done = done && ok(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, floor, sizeof(ColourVertex)));
    d->SetTexture(0, nullptr);
    texture->Release();
    return done;
}

struct Scene {
    const char* name;
    UINT size;
    int tolerance;
    bool (*draw)(IDirect3DDevice9*);
};

// Tolerances: scenes of flat colours and point-sampled texels must match to the rounding of a
// level; blending and interpolation may round differently by a level or two; linear filtering
// may weigh texels with the sampler's fixed-point fractions, a few levels apart; blended mipmap
// levels more (below).
constexpr Scene scenes[] = {
    {"depth probe, clear to 1", 8, 0, probeClearOne},
    {"depth probe, clear to 0", 8, 0, probeClearZero},
    {"fill rule", 32, 0, fillRule},
    {"blit with alpha test", 32, 1, alphaTestedBlit},
    {"blended quads", 32, 2, blendedQuads},
    {"depth-tested triangles", 32, 1, depthTestedTriangles},
    {"linear-sampled texture", 32, 4, linearTexture},
    {"compressed textures", 8, 1, compressedTextures},
    {"interpolated diffuse", 32, 2, interpolatedDiffuse},
    {"texture in perspective", 32, 2, perspectiveTexture},
    {"mipmap levels chosen", 32, 0, mipmapLevelsChosen},
    // The weights of blended levels follow the device's level of detail, which hardware (and
    // wine's rasterizer) computes with an approximated logarithm: 0.388 where log2(32 / 12) - 1
    // is 0.415, 7 levels of 255 apart.
    {"mipmap levels blended", 32, 8, mipmapLevelsBlended},
};

ScenePixels renderScene(IDirect3DDevice9* d, const Scene& scene) {
    ScenePixels result;
    result.name = scene.name;
    result.width = result.height = scene.size;
    result.tolerance = scene.tolerance;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;
    IDirect3DSurface9* oldTarget = nullptr;
    IDirect3DSurface9* oldDepth = nullptr;
    d->GetRenderTarget(0, &oldTarget);
    d->GetDepthStencilSurface(&oldDepth);
    if (!ok(d->CreateTexture(scene.size, scene.size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                             &texture, nullptr)) ||
        !ok(texture->GetSurfaceLevel(0, &target)) ||
        !ok(d->CreateDepthStencilSurface(scene.size, scene.size, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &depth,
                                         nullptr)) ||
        !ok(d->SetRenderTarget(0, target)) || !ok(d->SetDepthStencilSurface(depth))) {
        result.error = "the scene's target could not be made";
    } else {
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        baseline(d);
        bool drawn = ok(d->BeginScene());
        drawn = scene.draw(d) && drawn;
        drawn = ok(d->EndScene()) && drawn;
        if (!drawn) result.error = "a call of the scene failed";
        if (!readRenderTarget(d, target, result.pixels)) result.error = "the scene could not be read back";
    }
    if (oldTarget != nullptr) d->SetRenderTarget(0, oldTarget);
    d->SetDepthStencilSurface(oldDepth);
    for (IUnknown* object : {static_cast<IUnknown*>(oldTarget), static_cast<IUnknown*>(oldDepth),
                             static_cast<IUnknown*>(depth), static_cast<IUnknown*>(target),
                             static_cast<IUnknown*>(texture)}) {
        if (object != nullptr) object->Release();
    }
    return result;
}

int channelDifference(D3DCOLOR a, D3DCOLOR b) {
    int largest = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    }
    return largest;
}

}  // namespace

std::vector<ScenePixels> renderDeviceScenes(IDirect3DDevice9* device) {
    std::vector<ScenePixels> results;
    for (const Scene& scene : scenes) results.push_back(renderScene(device, scene));
    return results;
}

void writeScenes(std::ostream& out, const std::vector<ScenePixels>& scenes) {
    for (const ScenePixels& scene : scenes) {
        out << "scene " << scene.name << '\t' << scene.width << ' ' << scene.height << ' ' << scene.tolerance << '\n';
        for (UINT y = 0; y < scene.height; ++y) {
            for (UINT x = 0; x < scene.width; ++x) {
                char text[12];
                const D3DCOLOR value = y * scene.width + x < scene.pixels.size() ? scene.pixels[y * scene.width + x] : 0;
                std::snprintf(text, sizeof text, "%s%08X", x == 0 ? "" : " ", static_cast<unsigned>(value));
                out << text;
            }
            out << '\n';
        }
    }
}

bool readScenes(std::istream& in, std::vector<ScenePixels>& scenes) {
    scenes.clear();
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line.rfind("scene ", 0) != 0) return false;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) return false;
        ScenePixels scene;
        scene.name = line.substr(6, tab - 6);
        std::istringstream sizes(line.substr(tab + 1));
        if (!(sizes >> scene.width >> scene.height >> scene.tolerance) || scene.width == 0 || scene.height == 0 ||
            scene.width > 4096 || scene.height > 4096)
            return false;
        for (UINT y = 0; y < scene.height; ++y) {
            if (!std::getline(in, line)) return false;
            std::istringstream row(line);
            for (UINT x = 0; x < scene.width; ++x) {
                unsigned long value = 0;
                std::string word;
                if (!(row >> word)) return false;
                value = std::strtoul(word.c_str(), nullptr, 16);
                scene.pixels.push_back(static_cast<D3DCOLOR>(value));
            }
        }
        scenes.push_back(std::move(scene));
    }
    return !scenes.empty();
}

std::vector<std::string> sceneDifferences(const ScenePixels& expected, const ScenePixels& actual, std::size_t limit) {
    std::vector<std::string> out;
    if (expected.width != actual.width || expected.height != actual.height ||
        expected.pixels.size() != actual.pixels.size()) {
        out.push_back("the sizes differ");
        return out;
    }
    std::size_t beyond = 0;
    for (UINT y = 0; y < expected.height; ++y) {
        for (UINT x = 0; x < expected.width; ++x) {
            const D3DCOLOR e = expected.pixels[y * expected.width + x], a = actual.pixels[y * expected.width + x];
            if (channelDifference(e, a) <= expected.tolerance) continue;
            if (++beyond > limit) continue;
            char text[96];
            std::snprintf(text, sizeof text, "(%u, %u): 0x%08X against 0x%08X", static_cast<unsigned>(x),
                          static_cast<unsigned>(y), static_cast<unsigned>(a), static_cast<unsigned>(e));
            out.push_back(text);
        }
    }
    if (beyond > limit) out.push_back("... " + std::to_string(beyond - limit) + " more");
    return out;
}

int largestDifference(const ScenePixels& expected, const ScenePixels& actual) {
    int largest = 0;
    for (std::size_t i = 0; i < std::min(expected.pixels.size(), actual.pixels.size()); ++i)
        largest = std::max(largest, channelDifference(expected.pixels[i], actual.pixels[i]));
    return largest;
}

}  // namespace trevik::test
