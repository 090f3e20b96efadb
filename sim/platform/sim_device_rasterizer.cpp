// The software device's fixed-function pipeline for DrawPrimitiveUP: vertices read by FVF,
// transformed by world, view and projection (or taken as screen positions with XYZRHW), clipped
// to the near and far planes, culled, and rasterized with Direct3D 9's rules: pixel centres at
// integer screen coordinates, the top-left fill rule on 1/256-pixel snapped positions,
// perspective-correct interpolation. Each pixel runs the texture stages, the alpha test, the depth
// test and write, blending and the colour write mask.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "sim/platform/sim_device.h"
#include "sim/platform/sim_device_objects.h"

namespace trevik::sim {
namespace {

constexpr int maxTexSets = 8;
// Interpolated attributes: diffuse RGBA, specular RGBA, then u and v of each texture set.
constexpr int attributeCount = 8 + 2 * maxTexSets;

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

// The 256 levels of an 8-bit channel as values 0..1.
const std::array<float, 256>& channelLevels() {
    static const std::array<float, 256> levels = [] {
        std::array<float, 256> table{};
        for (int i = 0; i < 256; ++i) table[std::size_t(i)] = float(i) / 255.0f;
        return table;
    }();
    return levels;
}

Colour fromArgb(D3DCOLOR c) {
    const std::array<float, 256>& level = channelLevels();
    return Colour{level[(c >> 16) & 0xFF], level[(c >> 8) & 0xFF], level[c & 0xFF], level[c >> 24]};
}

// To the nearest 8-bit level (values are never negative here, so adding a half rounds).
std::uint32_t toByte(float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

D3DCOLOR toArgb(const Colour& c) {
    return (toByte(c.a) << 24) | (toByte(c.r) << 16) | (toByte(c.g) << 8) | toByte(c.b);
}

// A vertex after transformation: homogeneous clip position (or screen position for XYZRHW) and
// the attributes.
struct PipeVertex {
    float x = 0, y = 0, z = 0, w = 1;
    std::array<float, attributeCount> attr{};
};

struct ScreenVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    std::array<float, attributeCount> attr{};
};

// The layout of one vertex of an FVF.
struct FvfLayout {
    bool valid = false;
    bool transformed = false;  // XYZRHW: screen positions
    UINT size = 0;
    int normalOffset = -1;
    int diffuseOffset = -1;
    int specularOffset = -1;
    int texSets = 0;
    std::array<int, maxTexSets> texOffset{};
    std::array<int, maxTexSets> texSize{};
};

FvfLayout decodeFvf(DWORD fvf) {
    FvfLayout layout;
    UINT offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
        case D3DFVF_XYZ: offset = 12; break;
        case D3DFVF_XYZRHW:
            offset = 16;
            layout.transformed = true;
            break;
        case D3DFVF_XYZW: offset = 16; break;
        default: return layout;  // blend weights are not supported by this device
    }
    if (fvf & D3DFVF_NORMAL) {
        layout.normalOffset = int(offset);
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuseOffset = int(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout.specularOffset = int(offset);
        offset += 4;
    }
    layout.texSets = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (layout.texSets > maxTexSets) return layout;
    for (int set = 0; set < layout.texSets; ++set) {
        static constexpr int sizes[4] = {2, 3, 4, 1};  // D3DFVF_TEXTUREFORMAT2, 3, 4, 1
        const int size = sizes[(fvf >> (16 + 2 * set)) & 3];
        layout.texOffset[set] = int(offset);
        layout.texSize[set] = size;
        offset += UINT(size) * 4;
    }
    layout.size = offset;
    layout.valid = true;
    return layout;
}

float readFloat(const std::uint8_t* at) {
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

D3DCOLOR readColour(const std::uint8_t* at) {
    D3DCOLOR value;
    std::memcpy(&value, at, 4);
    return value;
}

D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
            out.m[r][c] = sum;
        }
    }
    return out;
}

bool compare(DWORD function, float value, float reference) {
    switch (function) {
        case D3DCMP_NEVER: return false;
        case D3DCMP_LESS: return value < reference;
        case D3DCMP_EQUAL: return value == reference;
        case D3DCMP_LESSEQUAL: return value <= reference;
        case D3DCMP_GREATER: return value > reference;
        case D3DCMP_NOTEQUAL: return value != reference;
        case D3DCMP_GREATEREQUAL: return value >= reference;
        default: return true;  // D3DCMP_ALWAYS
    }
}

// ---------------------------------------------------------------------------------------------
// The pipeline of one draw.

class Pipeline {
public:
    Pipeline(const SimDeviceState& state, const SimDeviceOptions& options, SimSurface& target, SimSurface* depth)
        : s_(state), options_(options), target_(target), depth_(depth) {}

    HRESULT draw(D3DPRIMITIVETYPE type, UINT count, const std::uint8_t* data, UINT stride);

private:
    PipeVertex processVertex(const std::uint8_t* v) const;
    Colour lightVertex(const std::uint8_t* v, const Colour& diffuse, const Colour& specular) const;
    void drawTriangle(const PipeVertex& a, const PipeVertex& b, const PipeVertex& c);
    ScreenVertex toScreen(const PipeVertex& v) const;
    void rasterize(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
    void scanTriangle(const ScreenVertex* const v[3], std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                      std::int64_t x2, std::int64_t y2, std::int64_t area, const RECT& pixels);
    void shadePixel(UINT x, UINT y, float z, const std::array<float, attributeCount>& attr,
                    const std::array<float, attributeCount>& attrDx, const std::array<float, attributeCount>& attrDy);
    Colour combineStages(const std::array<float, attributeCount>& attr, const std::array<float, attributeCount>& attrDx,
                         const std::array<float, attributeCount>& attrDy) const;
    bool passesDepth(UINT x, UINT y, float z);
    void writePixel(UINT x, UINT y, const Colour& current);
    Colour sample(int stage, float u, float v, float dudx, float dvdx, float dudy, float dvdy) const;
    Colour blend(const Colour& source, const Colour& dest) const;

    const SimDeviceState& s_;
    const SimDeviceOptions& options_;
    SimSurface& target_;
    SimSurface* depth_;
    FvfLayout layout_;
    D3DMATRIX worldViewProjection_{};
    bool flat_ = false;
    std::array<float, attributeCount> flatAttr_{};
};

HRESULT Pipeline::draw(D3DPRIMITIVETYPE type, UINT count, const std::uint8_t* data, UINT stride) {
    layout_ = decodeFvf(s_.fvf);
    if (!layout_.valid || stride < layout_.size) return D3DERR_INVALIDCALL;
    worldViewProjection_ = multiply(multiply(s_.transforms[256], s_.transforms[D3DTS_VIEW]), s_.transforms[D3DTS_PROJECTION]);
    flat_ = s_.renderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    const auto vertex = [&](UINT i) { return processVertex(data + std::size_t(i) * stride); };
    for (UINT i = 0; i < count; ++i) {
        switch (type) {
            case D3DPT_TRIANGLELIST: drawTriangle(vertex(3 * i), vertex(3 * i + 1), vertex(3 * i + 2)); break;
            case D3DPT_TRIANGLESTRIP:
                // Every second triangle of a strip runs the other way round; its winding, for
                // culling, is that of (v1, v0, v2).
                if (i % 2 == 0) {
                    drawTriangle(vertex(i), vertex(i + 1), vertex(i + 2));
                } else {
                    drawTriangle(vertex(i + 1), vertex(i), vertex(i + 2));
                }
                break;
            case D3DPT_TRIANGLEFAN: drawTriangle(vertex(i + 1), vertex(i + 2), vertex(0)); break;
            default: return D3D_OK;  // points and lines are not drawn by this device
        }
    }
    return D3D_OK;
}

Colour Pipeline::lightVertex(const std::uint8_t* v, const Colour& diffuse, const Colour& specular) const {
    // Fixed-function lighting: each colour comes from the material or the vertex, as the material
    // sources say; ambient = material ambient x global ambient; directional lights add diffuse x
    // N.L when the vertex has a normal (transformed by the world matrix, unnormalised unless
    // asked). Emissive adds as it is.
    const auto& rs = s_.renderStates;
    const bool colourVertex = rs[D3DRS_COLORVERTEX] != FALSE;
    const auto source = [&](DWORD which, const D3DCOLORVALUE& material) {
        if (colourVertex && which == D3DMCS_COLOR1 && layout_.diffuseOffset >= 0) return diffuse;
        if (colourVertex && which == D3DMCS_COLOR2 && layout_.specularOffset >= 0) return specular;
        return Colour{material.r, material.g, material.b, material.a};
    };
    const Colour matDiffuse = source(rs[D3DRS_DIFFUSEMATERIALSOURCE], s_.material.Diffuse);
    const Colour matAmbient = source(rs[D3DRS_AMBIENTMATERIALSOURCE], s_.material.Ambient);
    const Colour matEmissive = source(rs[D3DRS_EMISSIVEMATERIALSOURCE], s_.material.Emissive);
    const Colour global = fromArgb(rs[D3DRS_AMBIENT]);
    Colour out{matEmissive.r + matAmbient.r * global.r, matEmissive.g + matAmbient.g * global.g,
               matEmissive.b + matAmbient.b * global.b, matDiffuse.a};
    if (layout_.normalOffset >= 0) {
        const std::uint8_t* n = v + layout_.normalOffset;
        const D3DMATRIX& world = s_.transforms[256];
        float nx = readFloat(n), ny = readFloat(n + 4), nz = readFloat(n + 8);
        const float wx = nx * world._11 + ny * world._21 + nz * world._31;
        const float wy = nx * world._12 + ny * world._22 + nz * world._32;
        const float wz = nx * world._13 + ny * world._23 + nz * world._33;
        nx = wx, ny = wy, nz = wz;
        if (rs[D3DRS_NORMALIZENORMALS] != FALSE) {
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (length > 0) nx /= length, ny /= length, nz /= length;
        }
        for (const auto& [index, light] : s_.lights) {
            if (!light.enabled || light.light.Type != D3DLIGHT_DIRECTIONAL) continue;
            const D3DVECTOR& d = light.light.Direction;
            const float dot = std::max(0.0f, -(nx * d.x + ny * d.y + nz * d.z));
            out.r += matDiffuse.r * light.light.Diffuse.r * dot + matAmbient.r * light.light.Ambient.r;
            out.g += matDiffuse.g * light.light.Diffuse.g * dot + matAmbient.g * light.light.Ambient.g;
            out.b += matDiffuse.b * light.light.Diffuse.b * dot + matAmbient.b * light.light.Ambient.b;
        }
    }
    out.r = std::clamp(out.r, 0.0f, 1.0f);
    out.g = std::clamp(out.g, 0.0f, 1.0f);
    out.b = std::clamp(out.b, 0.0f, 1.0f);
    return out;
}

PipeVertex Pipeline::processVertex(const std::uint8_t* v) const {
    PipeVertex out;
    const float x = readFloat(v), y = readFloat(v + 4), z = readFloat(v + 8);
    if (layout_.transformed) {
        out.x = x, out.y = y, out.z = z, out.w = readFloat(v + 12);  // w holds rhw here
    } else {
        const float w = (s_.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZW ? readFloat(v + 12) : 1.0f;
        const D3DMATRIX& m = worldViewProjection_;
        out.x = x * m._11 + y * m._21 + z * m._31 + w * m._41;
        out.y = x * m._12 + y * m._22 + z * m._32 + w * m._42;
        out.z = x * m._13 + y * m._23 + z * m._33 + w * m._43;
        out.w = x * m._14 + y * m._24 + z * m._34 + w * m._44;
    }
    // Without a diffuse colour a vertex is opaque white; without a specular one, black.
    Colour diffuse = layout_.diffuseOffset >= 0 ? fromArgb(readColour(v + layout_.diffuseOffset)) : Colour{1, 1, 1, 1};
    const Colour specular = layout_.specularOffset >= 0 ? fromArgb(readColour(v + layout_.specularOffset)) : Colour{};
    if (!layout_.transformed && s_.renderStates[D3DRS_LIGHTING] != FALSE) diffuse = lightVertex(v, diffuse, specular);
    out.attr[0] = diffuse.r, out.attr[1] = diffuse.g, out.attr[2] = diffuse.b, out.attr[3] = diffuse.a;
    out.attr[4] = specular.r, out.attr[5] = specular.g, out.attr[6] = specular.b, out.attr[7] = specular.a;
    for (int set = 0; set < layout_.texSets; ++set) {
        out.attr[8 + 2 * set] = readFloat(v + layout_.texOffset[set]);
        out.attr[9 + 2 * set] = layout_.texSize[set] >= 2 ? readFloat(v + layout_.texOffset[set] + 4) : 0.0f;
    }
    return out;
}

PipeVertex lerp(const PipeVertex& a, const PipeVertex& b, float t) {
    PipeVertex out;
    out.x = a.x + (b.x - a.x) * t;
    out.y = a.y + (b.y - a.y) * t;
    out.z = a.z + (b.z - a.z) * t;
    out.w = a.w + (b.w - a.w) * t;
    for (int i = 0; i < attributeCount; ++i) out.attr[i] = a.attr[i] + (b.attr[i] - a.attr[i]) * t;
    return out;
}

// Clip-space |x| and |y| up to this many times w are kept (the viewport is 1).
constexpr float guardBand = 64.0f;
// Screen positions whose 1/256-pixel products stay exact in 64 bits.
constexpr float maxScreenPosition = 16777216.0f;

// Clips a polygon to the half-space where distance(v) >= 0.
template <class Distance>
std::vector<PipeVertex> clipPolygon(const std::vector<PipeVertex>& polygon, Distance distance) {
    std::vector<PipeVertex> out;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const PipeVertex& a = polygon[i];
        const PipeVertex& b = polygon[(i + 1) % polygon.size()];
        const float da = distance(a), db = distance(b);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) out.push_back(lerp(a, b, da / (da - db)));
    }
    return out;
}

ScreenVertex Pipeline::toScreen(const PipeVertex& v) const {
    ScreenVertex out;
    out.attr = v.attr;
    if (layout_.transformed) {
        out.x = v.x, out.y = v.y, out.z = v.z, out.rhw = v.w;
        return out;
    }
    const D3DVIEWPORT9& vp = s_.viewport;
    const float rhw = 1.0f / v.w;
    out.x = float(vp.X) + (v.x * rhw + 1.0f) * 0.5f * float(vp.Width);
    out.y = float(vp.Y) + (1.0f - v.y * rhw) * 0.5f * float(vp.Height);
    out.z = vp.MinZ + v.z * rhw * (vp.MaxZ - vp.MinZ);
    out.rhw = rhw;
    return out;
}

void Pipeline::drawTriangle(const PipeVertex& a, const PipeVertex& b, const PipeVertex& c) {
    if (flat_) flatAttr_ = a.attr;  // flat shading takes the colour of the first vertex
    if (layout_.transformed) {
        rasterize(toScreen(a), toScreen(b), toScreen(c));
        return;
    }
    // Clip in homogeneous space to the near plane (z >= 0), the far plane (z <= w) and w > 0;
    // left, right, top and bottom are left to the viewport's pixel bounds.
    std::vector<PipeVertex> polygon{a, b, c};
    polygon = clipPolygon(polygon, [](const PipeVertex& v) { return v.z; });
    polygon = clipPolygon(polygon, [](const PipeVertex& v) { return v.w - v.z; });
    polygon = clipPolygon(polygon, [](const PipeVertex& v) { return v.w - 1e-6f; });
    // The guard band: what lies more than 32 viewports beyond the screen's edges is cut away, as
    // hardware does, so that a far corner of a triangle that reaches into view still draws it with
    // every screen position inside the rasterizer's exact range.
    polygon = clipPolygon(polygon, [](const PipeVertex& v) { return guardBand * v.w - v.x; });
    polygon = clipPolygon(polygon, [](const PipeVertex& v) { return guardBand * v.w + v.x; });
    polygon = clipPolygon(polygon, [](const PipeVertex& v) { return guardBand * v.w - v.y; });
    polygon = clipPolygon(polygon, [](const PipeVertex& v) { return guardBand * v.w + v.y; });
    if (polygon.size() < 3) return;
    const ScreenVertex first = toScreen(polygon[0]);
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i) rasterize(first, toScreen(polygon[i]), toScreen(polygon[i + 1]));
}

void Pipeline::rasterize(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    // Positions the edge arithmetic cannot hold exactly (beyond 2^24 pixels, or not numbers at all:
    // pre-transformed vertices are not clipped) draw nothing, as hardware leaves them undefined.
    for (const ScreenVertex* v : {&a, &b, &c})
        if (!(std::fabs(v->x) <= maxScreenPosition && std::fabs(v->y) <= maxScreenPosition)) return;
    // Snap to 1/256 pixel, as hardware does, so that edges shared by two triangles are decided
    // exactly once by the fill rule.
    const auto snap = [](float v) { return std::int64_t(std::llround(double(v) * 256.0)); };
    std::int64_t x0 = snap(a.x), y0 = snap(a.y), x1 = snap(b.x), y1 = snap(b.y), x2 = snap(c.x), y2 = snap(c.y);
    std::int64_t area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (area == 0) return;
    // Culling by winding on screen (y down): clockwise has a positive area here.
    const DWORD cull = s_.renderStates[D3DRS_CULLMODE];
    if ((cull == D3DCULL_CCW && area < 0) || (cull == D3DCULL_CW && area > 0)) return;
    const ScreenVertex* v[3] = {&a, &b, &c};
    if (area < 0) {
        std::swap(x1, x2), std::swap(y1, y2);
        std::swap(v[1], v[2]);
        area = -area;
    }
    // The pixels that may be drawn: the viewport, the target, and the scissor rectangle.
    const D3DVIEWPORT9& vp = s_.viewport;
    const D3DSURFACE_DESC& td = target_.desc();
    LONG left = LONG(vp.X), top = LONG(vp.Y);
    LONG right = std::min(LONG(vp.X + vp.Width), LONG(td.Width));
    LONG bottom = std::min(LONG(vp.Y + vp.Height), LONG(td.Height));
    if (s_.renderStates[D3DRS_SCISSORTESTENABLE] != FALSE) {
        left = std::max(left, s_.scissorRect.left), top = std::max(top, s_.scissorRect.top);
        right = std::min(right, s_.scissorRect.right), bottom = std::min(bottom, s_.scissorRect.bottom);
    }
    const auto floorPixel = [](std::int64_t v) { return LONG(v >= 0 ? v / 256 : -((-v + 255) / 256)); };
    left = std::max(left, floorPixel(std::min({x0, x1, x2})));
    top = std::max(top, floorPixel(std::min({y0, y1, y2})));
    right = std::min(right, floorPixel(std::max({x0, x1, x2})) + 1);
    bottom = std::min(bottom, floorPixel(std::max({y0, y1, y2})) + 1);
    if (left >= right || top >= bottom) return;
    scanTriangle(v, x0, y0, x1, y1, x2, y2, area, RECT{left, top, right, bottom});
}

// The pixels of the clockwise triangle with the snapped corners (x0, y0) .. (x2, y2) and twice the
// area `area`, inside `pixels`: the fill rule decides each centre, and each one inside is shaded
// with its perspective-correct attributes and their differences to the next pixels.
void Pipeline::scanTriangle(const ScreenVertex* const v[3], std::int64_t x0, std::int64_t y0, std::int64_t x1,
                            std::int64_t y1, std::int64_t x2, std::int64_t y2, std::int64_t area, const RECT& pixels) {
    const LONG left = pixels.left, top = pixels.top, right = pixels.right, bottom = pixels.bottom;

    // Edge i lies opposite vertex i. Top edges are horizontal with the triangle below them, left
    // edges go upwards; a pixel centre exactly on an edge belongs to the triangle only for those.
    struct Edge {
        std::int64_t ax, ay, dx, dy;
        bool inclusive;
        std::int64_t at(std::int64_t px, std::int64_t py) const { return dx * (py - ay) - dy * (px - ax); }
    };
    const auto edge = [](std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
        const std::int64_t dx = bx - ax, dy = by - ay;
        return Edge{ax, ay, dx, dy, (dy == 0 && dx > 0) || dy < 0};
    };
    const Edge edges[3] = {edge(x1, y1, x2, y2), edge(x2, y2, x0, y0), edge(x0, y0, x1, y1)};

    // Perspective-correct interpolation: attribute x rhw and rhw are affine on screen.
    const double inverseArea = 1.0 / double(area);
    const auto weightsAt = [&](double px, double py, double w[3]) {
        const double fx = px * 256.0, fy = py * 256.0;
        for (int i = 0; i < 3; ++i) {
            const Edge& e = edges[i];
            w[i] = (double(e.dx) * (fy - double(e.ay)) - double(e.dy) * (fx - double(e.ax))) * inverseArea;
        }
    };
    // Only the attributes the vertex format carries are interpolated.
    const int used = 8 + 2 * layout_.texSets;
    const auto interpolate = [&](const double w[3], std::array<float, attributeCount>& out) {
        const double q0 = w[0] * v[0]->rhw, q1 = w[1] * v[1]->rhw, q2 = w[2] * v[2]->rhw;
        const double inverse = 1.0 / (q0 + q1 + q2);
        const double p0 = q0 * inverse, p1 = q1 * inverse, p2 = q2 * inverse;
        const float* a0 = v[0]->attr.data();
        const float* a1 = v[1]->attr.data();
        const float* a2 = v[2]->attr.data();
        float* to = out.data();
        int first = 0;
        if (flat_) {
            out = flatAttr_;
            first = 8;  // texture coordinates still vary across a flat triangle
        }
        for (int i = first; i < used; ++i) to[i] = float(p0 * a0[i] + p1 * a1[i] + p2 * a2[i]);
    };
    // Without perspective (equal rhw at the corners, as for every screen-space quad) the
    // attributes are affine on screen and their per-pixel differences the same everywhere.
    const bool affine = v[0]->rhw == v[1]->rhw && v[1]->rhw == v[2]->rhw;
    bool derivativesKnown = false;

    std::array<float, attributeCount> attr{}, right1{}, down1{}, dx{}, dy{};
    for (LONG py = top; py < bottom; ++py) {
        // The edge functions step by a constant from one pixel centre to the next.
        std::int64_t value[3];
        for (int i = 0; i < 3; ++i) value[i] = edges[i].at(std::int64_t(left) * 256, std::int64_t(py) * 256);
        for (LONG px = left; px < right; ++px) {
            bool inside = true;
            // The edge functions at this centre, divided by the area, are its barycentric weights.
            double w[3];
            for (int i = 0; i < 3; ++i) {
                if (value[i] < 0 || (value[i] == 0 && !edges[i].inclusive)) inside = false;
                w[i] = double(value[i]) * inverseArea;
                value[i] -= edges[i].dy * 256;
            }
            if (!inside) continue;
            const float z = float(w[0] * v[0]->z + w[1] * v[1]->z + w[2] * v[2]->z);
            interpolate(w, attr);
            // Differences one pixel to the right and down, for the texture level of detail.
            if (!(affine && derivativesKnown) && layout_.texSets > 0) {
                weightsAt(px + 1.0, py, w);
                interpolate(w, right1);
                weightsAt(px, py + 1.0, w);
                interpolate(w, down1);
                for (int i = 8; i < used; ++i) dx[i] = right1[i] - attr[i], dy[i] = down1[i] - attr[i];
                derivativesKnown = true;
            }
            shadePixel(UINT(px), UINT(py), z, attr, dx, dy);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Texture sampling.

float wrapCoordinate(float t, DWORD mode) {
    switch (mode) {
        case D3DTADDRESS_CLAMP: return std::clamp(t, 0.0f, 1.0f);
        case D3DTADDRESS_MIRROR: {
            const float period = t - 2.0f * std::floor(t * 0.5f);
            return period > 1.0f ? 2.0f - period : period;
        }
        default: return t - std::floor(t);  // wrap (border and mirror-once are not used here)
    }
}

int texelIndex(int i, int size, DWORD mode) {
    if (mode == D3DTADDRESS_CLAMP) return std::clamp(i, 0, size - 1);
    if (mode == D3DTADDRESS_MIRROR) {
        const int period = ((i % (2 * size)) + 2 * size) % (2 * size);
        return period < size ? period : 2 * size - 1 - period;
    }
    return ((i % size) + size) % size;
}

Colour texel(SimPixels& level, int x, int y) { return fromArgb(level.read(UINT(x), UINT(y))); }

// A position in texels that converts to int. Any float is a valid texture coordinate; beyond 2^24
// texels a float no longer tells neighbouring texels apart anyway, and what is not a number reads
// from texel 0.
float texelCoordinate(float t) {
    constexpr float limit = 16777216.0f;
    return std::isfinite(t) ? std::clamp(t, -limit, limit) : 0.0f;
}

Colour sampleLevel(SimPixels& level, float u, float v, bool linear, DWORD addressU, DWORD addressV) {
    const int width = int(level.width), height = int(level.height);
    if (!linear) {
        const float wu = wrapCoordinate(u, addressU), wv = wrapCoordinate(v, addressV);
        const int x = texelIndex(int(std::floor(texelCoordinate(wu * float(width)))), width, addressU);
        const int y = texelIndex(int(std::floor(texelCoordinate(wv * float(height)))), height, addressV);
        return texel(level, x, y);
    }
    // Texel centres lie at (i + 0.5) / size.
    const float fu = texelCoordinate(u * float(width) - 0.5f), fv = texelCoordinate(v * float(height) - 0.5f);
    const int iu = int(std::floor(fu)), iv = int(std::floor(fv));
    const float tu = fu - float(iu), tv = fv - float(iv);
    const int xa = texelIndex(iu, width, addressU), xb = texelIndex(iu + 1, width, addressU);
    const int ya = texelIndex(iv, height, addressV), yb = texelIndex(iv + 1, height, addressV);
    const Colour c00 = texel(level, xa, ya), c10 = texel(level, xb, ya), c01 = texel(level, xa, yb),
                 c11 = texel(level, xb, yb);
    const auto mix = [&](float p00, float p10, float p01, float p11) {
        return (p00 * (1 - tu) + p10 * tu) * (1 - tv) + (p01 * (1 - tu) + p11 * tu) * tv;
    };
    return Colour{mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
                  mix(c00.a, c10.a, c01.a, c11.a)};
}

Colour Pipeline::sample(int stage, float u, float v, float dudx, float dvdx, float dudy, float dvdy) const {
    SimTexture* texture = s_.textures[std::size_t(stage)];
    // (A stage without a texture never uses the value; see shadePixel.)
    if (texture == nullptr) return Colour{0, 0, 0, 1};
    const auto& ss = s_.samplerStates[std::size_t(stage)];
    const D3DSURFACE_DESC& top = texture->desc();
    // Level of detail from the texel footprint of one pixel.
    const float ux = dudx * float(top.Width), vx = dvdx * float(top.Height);
    const float uy = dudy * float(top.Width), vy = dvdy * float(top.Height);
    const float footprint = std::sqrt(std::max(ux * ux + vx * vx, uy * uy + vy * vy));
    const float lod = footprint > 1.0f ? std::log2(footprint) : 0.0f;
    const bool minifying = lod > 0.0f;
    const bool linear = (minifying ? ss[D3DSAMP_MINFILTER] : ss[D3DSAMP_MAGFILTER]) >= D3DTEXF_LINEAR;
    const DWORD mip = ss[D3DSAMP_MIPFILTER];
    const float maxLevel = float(texture->levelCount() - 1);
    const float base = std::min(float(ss[D3DSAMP_MAXMIPLEVEL]), maxLevel);
    const DWORD au = ss[D3DSAMP_ADDRESSU], av = ss[D3DSAMP_ADDRESSV];
    if (mip == D3DTEXF_NONE || !minifying || texture->levelCount() == 1) {
        return sampleLevel(texture->level(UINT(base)).pixels(), u, v, linear, au, av);
    }
    const float level = std::clamp(lod + base, base, maxLevel);
    if (mip == D3DTEXF_POINT) return sampleLevel(texture->level(UINT(std::lround(level))).pixels(), u, v, linear, au, av);
    const UINT l0 = UINT(std::floor(level)), l1 = std::min(l0 + 1, texture->levelCount() - 1);
    const float t = level - float(l0);
    const Colour a = sampleLevel(texture->level(l0).pixels(), u, v, linear, au, av);
    const Colour b = sampleLevel(texture->level(l1).pixels(), u, v, linear, au, av);
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// ---------------------------------------------------------------------------------------------
// Texture stages, alpha test, depth, blending and writing.

Colour applyModifiers(Colour c, DWORD argument) {
    if (argument & D3DTA_COMPLEMENT) c = Colour{1 - c.r, 1 - c.g, 1 - c.b, 1 - c.a};
    if (argument & D3DTA_ALPHAREPLICATE) c = Colour{c.a, c.a, c.a, c.a};
    return c;
}

struct StageInputs {
    Colour diffuse, specular, texture, current, factor, temp, constant;
};

Colour argumentValue(DWORD argument, const StageInputs& in) {
    Colour c;
    switch (argument & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE: c = in.diffuse; break;
        case D3DTA_CURRENT: c = in.current; break;
        case D3DTA_TEXTURE: c = in.texture; break;
        case D3DTA_TFACTOR: c = in.factor; break;
        case D3DTA_SPECULAR: c = in.specular; break;
        case D3DTA_TEMP: c = in.temp; break;
        case D3DTA_CONSTANT: c = in.constant; break;
        default: break;
    }
    return applyModifiers(c, argument);
}

// One texture operation on one channel; `alphas` are the alphas the blending operations use.
float operate(DWORD op, float a1, float a2, float a0, const StageInputs& in, const Colour& current) {
    switch (op) {
        case D3DTOP_SELECTARG1: return a1;
        case D3DTOP_SELECTARG2: return a2;
        case D3DTOP_MODULATE: return a1 * a2;
        case D3DTOP_MODULATE2X: return std::min(1.0f, a1 * a2 * 2);
        case D3DTOP_MODULATE4X: return std::min(1.0f, a1 * a2 * 4);
        case D3DTOP_ADD: return std::min(1.0f, a1 + a2);
        case D3DTOP_ADDSIGNED: return std::clamp(a1 + a2 - 0.5f, 0.0f, 1.0f);
        case D3DTOP_ADDSIGNED2X: return std::clamp((a1 + a2 - 0.5f) * 2, 0.0f, 1.0f);
        case D3DTOP_SUBTRACT: return std::max(0.0f, a1 - a2);
        case D3DTOP_ADDSMOOTH: return std::min(1.0f, a1 + a2 - a1 * a2);
        case D3DTOP_BLENDDIFFUSEALPHA: return a1 * in.diffuse.a + a2 * (1 - in.diffuse.a);
        case D3DTOP_BLENDTEXTUREALPHA: return a1 * in.texture.a + a2 * (1 - in.texture.a);
        case D3DTOP_BLENDFACTORALPHA: return a1 * in.factor.a + a2 * (1 - in.factor.a);
        case D3DTOP_BLENDTEXTUREALPHAPM: return std::min(1.0f, a1 + a2 * (1 - in.texture.a));
        case D3DTOP_BLENDCURRENTALPHA: return a1 * current.a + a2 * (1 - current.a);
        case D3DTOP_MULTIPLYADD: return std::min(1.0f, a0 + a1 * a2);
        case D3DTOP_LERP: return a0 * a1 + (1 - a0) * a2;
        default: return a1;
    }
}

// Whether a texture operation reads the stage's texture through the arguments it uses.
bool readsTexture(DWORD op, DWORD arg0, DWORD arg1, DWORD arg2) {
    const auto texture = [](DWORD argument) { return (argument & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    switch (op) {
        case D3DTOP_SELECTARG1: return texture(arg1);
        case D3DTOP_SELECTARG2: return texture(arg2);
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDTEXTUREALPHAPM: return true;
        case D3DTOP_MULTIPLYADD:
        case D3DTOP_LERP: return texture(arg0) || texture(arg1) || texture(arg2);
        default: return texture(arg1) || texture(arg2);
    }
}

// A blend factor for all four channels at once.
Colour blendFactor(DWORD factor, const Colour& src, const Colour& dst, const Colour& constant) {
    const auto all = [](float v) { return Colour{v, v, v, v}; };
    switch (factor) {
        case D3DBLEND_ZERO: return all(0);
        case D3DBLEND_ONE: return all(1);
        case D3DBLEND_SRCCOLOR: return src;
        case D3DBLEND_INVSRCCOLOR: return Colour{1 - src.r, 1 - src.g, 1 - src.b, 1 - src.a};
        case D3DBLEND_SRCALPHA: return all(src.a);
        case D3DBLEND_INVSRCALPHA: return all(1 - src.a);
        case D3DBLEND_DESTALPHA: return all(dst.a);
        case D3DBLEND_INVDESTALPHA: return all(1 - dst.a);
        case D3DBLEND_DESTCOLOR: return dst;
        case D3DBLEND_INVDESTCOLOR: return Colour{1 - dst.r, 1 - dst.g, 1 - dst.b, 1 - dst.a};
        case D3DBLEND_SRCALPHASAT: {
            const float f = std::min(src.a, 1 - dst.a);
            return Colour{f, f, f, 1};
        }
        case D3DBLEND_BLENDFACTOR: return constant;
        case D3DBLEND_INVBLENDFACTOR: return Colour{1 - constant.r, 1 - constant.g, 1 - constant.b, 1 - constant.a};
        default: return all(1);
    }
}

float blendOperation(DWORD op, float source, float dest) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return source - dest;
        case D3DBLENDOP_REVSUBTRACT: return dest - source;
        case D3DBLENDOP_MIN: return std::min(source, dest);
        case D3DBLENDOP_MAX: return std::max(source, dest);
        default: return source + dest;
    }
}

Colour Pipeline::blend(const Colour& source, const Colour& dest) const {
    const auto& rs = s_.renderStates;
    DWORD srcColour = rs[D3DRS_SRCBLEND], dstColour = rs[D3DRS_DESTBLEND];
    // The "both" factors set source and destination at once.
    if (srcColour == D3DBLEND_BOTHSRCALPHA) srcColour = D3DBLEND_SRCALPHA, dstColour = D3DBLEND_INVSRCALPHA;
    if (srcColour == D3DBLEND_BOTHINVSRCALPHA) srcColour = D3DBLEND_INVSRCALPHA, dstColour = D3DBLEND_SRCALPHA;
    const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != FALSE;
    const DWORD srcAlpha = separate ? rs[D3DRS_SRCBLENDALPHA] : srcColour;
    const DWORD dstAlpha = separate ? rs[D3DRS_DESTBLENDALPHA] : dstColour;
    const DWORD opColour = rs[D3DRS_BLENDOP];
    const DWORD opAlpha = separate ? rs[D3DRS_BLENDOPALPHA] : opColour;
    const Colour constant = fromArgb(rs[D3DRS_BLENDFACTOR]);
    const Colour fs = blendFactor(srcColour, source, dest, constant);
    const Colour fd = blendFactor(dstColour, source, dest, constant);
    const float fsAlpha = srcAlpha == srcColour ? fs.a : blendFactor(srcAlpha, source, dest, constant).a;
    const float fdAlpha = dstAlpha == dstColour ? fd.a : blendFactor(dstAlpha, source, dest, constant).a;
    const auto mix = [](DWORD op, float s, float f, float d, float g) {
        return std::clamp(blendOperation(op, s * f, d * g), 0.0f, 1.0f);
    };
    return Colour{mix(opColour, source.r, fs.r, dest.r, fd.r), mix(opColour, source.g, fs.g, dest.g, fd.g),
                  mix(opColour, source.b, fs.b, dest.b, fd.b), mix(opAlpha, source.a, fsAlpha, dest.a, fdAlpha)};
}

// The texture stages, until the first disabled colour operation: the pixel's colour before the
// alpha test.
Colour Pipeline::combineStages(const std::array<float, attributeCount>& attr,
                               const std::array<float, attributeCount>& attrDx,
                               const std::array<float, attributeCount>& attrDy) const {
    const auto& rs = s_.renderStates;
    StageInputs in;
    in.diffuse = Colour{attr[0], attr[1], attr[2], attr[3]};
    in.specular = Colour{attr[4], attr[5], attr[6], attr[7]};
    in.factor = fromArgb(rs[D3DRS_TEXTUREFACTOR]);
    Colour current = in.diffuse;
    for (int stage = 0; stage < int(simStageCount); ++stage) {
        const auto& ts = s_.stageStates[std::size_t(stage)];
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        const int set = int(ts[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        const int base = 8 + 2 * std::clamp(set, 0, maxTexSets - 1);
        in.current = current;
        in.constant = fromArgb(ts[D3DTSS_CONSTANT]);
        in.texture = sample(stage, attr[base], attr[base + 1], attrDx[base], attrDx[base + 1], attrDy[base],
                            attrDy[base + 1]);
        // On a stage without a texture an operation that reads the texture passes the current
        // value through unchanged (what wine's device does).
        const bool textureless = s_.textures[std::size_t(stage)] == nullptr;
        const DWORD colourOp = ts[D3DTSS_COLOROP], alphaOp = ts[D3DTSS_ALPHAOP];
        const auto threeArguments = [](DWORD op) { return op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP; };
        const Colour c1 = argumentValue(ts[D3DTSS_COLORARG1], in), c2 = argumentValue(ts[D3DTSS_COLORARG2], in);
        const Colour c0 = threeArguments(colourOp) ? argumentValue(ts[D3DTSS_COLORARG0], in) : Colour{};
        Colour result;
        if (textureless && readsTexture(ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG0], ts[D3DTSS_COLORARG1],
                                        ts[D3DTSS_COLORARG2])) {
            result = current;
        } else {
            result.r = operate(ts[D3DTSS_COLOROP], c1.r, c2.r, c0.r, in, current);
            result.g = operate(ts[D3DTSS_COLOROP], c1.g, c2.g, c0.g, in, current);
            result.b = operate(ts[D3DTSS_COLOROP], c1.b, c2.b, c0.b, in, current);
        }
        // A disabled alpha operation on an enabled stage passes the alpha through.
        if (ts[D3DTSS_ALPHAOP] == D3DTOP_DISABLE ||
            (textureless && readsTexture(ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG0], ts[D3DTSS_ALPHAARG1],
                                         ts[D3DTSS_ALPHAARG2]))) {
            result.a = current.a;
        } else {
            const Colour a1 = argumentValue(ts[D3DTSS_ALPHAARG1], in), a2 = argumentValue(ts[D3DTSS_ALPHAARG2], in);
            const Colour a0 = threeArguments(alphaOp) ? argumentValue(ts[D3DTSS_ALPHAARG0], in) : Colour{};
            result.a = operate(ts[D3DTSS_ALPHAOP], a1.a, a2.a, a0.a, in, current);
        }
        if ((ts[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP) {
            in.temp = result;
        } else {
            current = result;
        }
    }
    return current;
}

// Depth test and write, in the depth surface's precision. A device with reversed depth behaviour
// mirrors every comparison. True when the pixel is drawn.
bool Pipeline::passesDepth(UINT x, UINT y, float z) {
    const auto& rs = s_.renderStates;
    const bool depthOn = rs[D3DRS_ZENABLE] != D3DZB_FALSE && depth_ != nullptr && x < depth_->desc().Width &&
                         y < depth_->desc().Height;
    if (depthOn) {
        SimPixels& d = depth_->pixels();
        float& stored = d.depth[std::size_t(y) * depth_->desc().Width + x];
        const float scale = float((1u << simFormatInfo(depth_->desc().Format).depthBits) - 1u);
        const float incoming = std::round(z * scale) / scale;
        const bool pass = options_.reversedDepth ? compare(rs[D3DRS_ZFUNC], stored, incoming)
                                                 : compare(rs[D3DRS_ZFUNC], incoming, stored);
        if (!pass) return false;
        if (rs[D3DRS_ZWRITEENABLE] != FALSE) stored = incoming;
    }
    return true;
}

// Blending and the colour write mask, into the target.
void Pipeline::writePixel(UINT x, UINT y, const Colour& current) {
    const auto& rs = s_.renderStates;
    SimPixels& out = target_.pixels();
    const bool storesAlpha = target_.desc().Format == D3DFMT_A8R8G8B8;
    const D3DCOLOR before = out.read(x, y);
    Colour dest = fromArgb(before);
    if (!storesAlpha) dest.a = 1.0f;
    const Colour colour = rs[D3DRS_ALPHABLENDENABLE] != FALSE ? blend(current, dest) : current;
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    const D3DCOLOR written = toArgb(colour);
    D3DCOLOR result = 0;
    result |= (mask & D3DCOLORWRITEENABLE_RED ? written : before) & 0x00FF0000u;
    result |= (mask & D3DCOLORWRITEENABLE_GREEN ? written : before) & 0x0000FF00u;
    result |= (mask & D3DCOLORWRITEENABLE_BLUE ? written : before) & 0x000000FFu;
    result |= (mask & D3DCOLORWRITEENABLE_ALPHA ? written : before) & 0xFF000000u;
    if (!storesAlpha) result |= 0xFF000000u;
    out.write(x, y, result);
}

void Pipeline::shadePixel(UINT x, UINT y, float z, const std::array<float, attributeCount>& attr,
                          const std::array<float, attributeCount>& attrDx,
                          const std::array<float, attributeCount>& attrDy) {
    const auto& rs = s_.renderStates;
    // Pre-transformed geometry outside the depth range is clipped away like any other.
    if (z < 0.0f || z > 1.0f) return;

    const Colour current = combineStages(attr, attrDx, attrDy);

    // Alpha test, on the alpha as an 8-bit value.
    if (rs[D3DRS_ALPHATESTENABLE] != FALSE &&
        !compare(rs[D3DRS_ALPHAFUNC], float(toByte(current.a)), float(rs[D3DRS_ALPHAREF] & 0xFF)))
        return;

    if (!passesDepth(x, y, z)) return;
    writePixel(x, y, current);
}

}  // namespace

HRESULT SimDevice::drawTriangles(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride) {
    if (data == nullptr || stride == 0) return D3DERR_INVALIDCALL;
    if (primitiveCount == 0) return D3D_OK;
    // Shaders cannot be set on this device, so the fixed-function pipeline always runs. Without a
    // vertex format there is no position to draw; the call still succeeds, as on wine's device.
    if (state_.fvf == 0) return D3D_OK;
    SimSurface* target = renderTargets_[0];
    if (target == nullptr || !simFormatInfo(target->desc().Format).supported) return D3DERR_INVALIDCALL;
    if (!options_.rasterize) return D3D_OK;
    Pipeline pipeline(state_, options_, *target, depthStencil_);
    return pipeline.draw(type, primitiveCount, static_cast<const std::uint8_t*>(data), stride);
}

}  // namespace trevik::sim
