// The software device's drawing: Clear, and DrawPrimitiveUP of triangle lists and strips through
// the fixed-function pipeline.

#include <algorithm>
#include <cmath>

#include "sim/platform/sim_d3d9_names.h"
#include "sim/platform/sim_device.h"
#include "sim/platform/sim_device_objects.h"

namespace trevik::sim {

// ---------------------------------------------------------------------------------------------
// Clear.

HRESULT SimDevice::Clear(DWORD rect_count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                         DWORD stencil) {
    const auto text = [&] {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%u, %s, %s, %s, %g, %u", static_cast<unsigned>(rect_count),
                      rects == nullptr ? "null" : "rects", hexValue(flags).c_str(), hexValue(color).c_str(), z,
                      static_cast<unsigned>(stencil));
        return std::string(buffer);
    };
    // A result from begin goes straight back to the caller, so neither clearTargets nor finish
    // runs for that call.
    if (auto injected = begin("Clear", text)) return *injected;
    return finish(clearTargets(rect_count, rects, flags, color, z, stencil));
}

// Checks all arguments before any pixel is written, so a rejected clear leaves every surface as it
// was.
HRESULT SimDevice::clearTargets(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                DWORD stencil) {
    // A count without rects is an error, but rects with a count of zero are ignored and the whole
    // area is cleared.
    if ((rectCount != 0 && rects == nullptr) || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0)
        return D3DERR_INVALIDCALL;
    // Depth and stencil clears need a depth surface that has them.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && depthStencil_ == nullptr) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) != 0 && !simFormatInfo(depthStencil_->desc().Format).stencil)
        return D3DERR_INVALIDCALL;
    // The range of z is checked even when the flags do not ask for a depth clear.
    if (z < 0.0f || z > 1.0f) return D3DERR_INVALIDCALL;
    // This comes after the checks, so a device that does not rasterize still reports the same
    // argument errors.
    if (!options_.rasterize) return D3D_OK;

    // The area: the viewport, cut to the scissor rectangle when that test is on, cut to each rect.
    const D3DVIEWPORT9& vp = state_.viewport;
    // Right and bottom are exclusive: X = 10 with Width = 100 covers columns 10 to 109.
    RECT area{LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
    if (state_.renderStates[D3DRS_SCISSORTESTENABLE] != FALSE) {
        area.left = std::max(area.left, state_.scissorRect.left);
        area.top = std::max(area.top, state_.scissorRect.top);
        area.right = std::min(area.right, state_.scissorRect.right);
        area.bottom = std::min(area.bottom, state_.scissorRect.bottom);
    }
    std::vector<RECT> areas;
    if (rectCount == 0) {
        areas.push_back(area);
    } else {
        for (DWORD i = 0; i < rectCount; ++i) {
            // A rect that misses the area comes out inverted, for example left 150 and right 100,
            // and the loops in fill then write nothing for it.
            areas.push_back(RECT{std::max(area.left, rects[i].x1), std::max(area.top, rects[i].y1),
                                 std::min(area.right, rects[i].x2), std::min(area.bottom, rects[i].y2)});
        }
    }

    // Bounds are cut to each surface's own size here, because the viewport and the rects are not
    // checked against it and the depth surface may differ in size from a target.
    const auto fill = [&](SimSurface& surface, auto&& write) {
        const D3DSURFACE_DESC& d = surface.desc();
        for (const RECT& r : areas) {
            for (LONG y = std::max(0L, long(r.top)); y < std::min(long(r.bottom), long(d.Height)); ++y) {
                for (LONG x = std::max(0L, long(r.left)); x < std::min(long(r.right), long(d.Width)); ++x) write(UINT(x), UINT(y));
            }
        }
    };
    if ((flags & D3DCLEAR_TARGET) != 0) {
        // Clears each bound target, whereas drawTriangles draws to slot 0 only.
        for (SimSurface* target : renderTargets_) {
            if (target == nullptr) continue;
            // X8R8G8B8 keeps its unused byte at 0xFF, as writePixel does: 0x00102030 is stored as
            // 0xFF102030.
            const D3DCOLOR stored = target->desc().Format == D3DFMT_X8R8G8B8 ? (color | 0xFF000000u) : color;
            fill(*target, [&](UINT x, UINT y) { target->pixels().write(x, y, stored); });
        }
    }
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0) {
        SimPixels& depth = depthStencil_->pixels();
        const UINT width = depthStencil_->desc().Width;
        // A device of this kind ignores a clear to the value it cannot clear to.
        const bool depthTakes = (flags & D3DCLEAR_ZBUFFER) != 0 && !(z == 0.0f && !options_.clearDepthToZeroWorks) &&
                                !(z == 1.0f && !options_.clearDepthToOneWorks);
        // Rounds z to the steps of the depth format exactly as passesDepth does, so that an
        // equality test can match a cleared value. With 16 bits, 0.5 becomes 32768 / 65535.
        const UINT bits = simFormatInfo(depthStencil_->desc().Format).depthBits;
        const float scale = float((1u << bits) - 1u);
        const float stored = std::round(z * scale) / scale;
        fill(*depthStencil_, [&](UINT x, UINT y) {
            // Tested apart from the stencil, which is still cleared when the depth value is
            // ignored.
            if (depthTakes) depth.depth[std::size_t(y) * width + x] = stored;
            if ((flags & D3DCLEAR_STENCIL) != 0) depth.stencil[std::size_t(y) * width + x] = std::uint8_t(stencil);
        });
    }
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Drawing.

HRESULT SimDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void* data,
                                   UINT stride) {
    if (auto injected = begin("DrawPrimitiveUP", [&] {
            return std::to_string(primitive_type) + ", " + std::to_string(primitive_count) + ", " +
                   std::to_string(stride);
        }))
        return *injected;
    // The data pointer and stride are checked in drawTriangles, after begin has had its say.
    return finish(drawTriangles(primitive_type, primitive_count, data, stride));
}

}  // namespace trevik::sim
