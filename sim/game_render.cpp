#include "sim/game_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "game/game_interface.h"
#include "game/game_routines.h"
#include "platform/d3d9_api.h"
#include "sim/game_camera.h"
#include "sim/game_character.h"
#include "sim/game_code.h"
#include "sim/game_foreign_calls.h"
#include "sim/game_image.h"
#include "sim/game_world.h"

namespace trevik::game {
namespace {

struct Render {
    bool drawPicture = true;
    HudDrawn hud;
    std::uint32_t presented = 0;
    std::uint32_t resets = 0;
    std::uint32_t shutdowns = 0;
    bool driverResetRequested = false;
};

Render& render() {
    static Render instance;
    return instance;
}

IDirect3DDevice9* device() { return static_cast<IDirect3DDevice9*>(nativeObject(gameDevice())); }

// The member order is fixed by screenVertexFormat: four position floats, then the diffuse colour.
// The struct's size is also the stride given to DrawPrimitiveUP, so an added member would need a
// matching format flag.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};
constexpr DWORD screenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// The states the game's flat drawing needs, taken for one pass and put back after it.
class FlatDrawing {
public:
    // Reads the old values before the first write, because the destructor can only put back what
    // was read here. An object therefore has to live exactly as long as the drawing it serves.
    explicit FlatDrawing(IDirect3DDevice9* device) : device_(device) {
        device_->GetFVF(&fvf_);
        for (std::size_t i = 0; i < states.size(); ++i) device_->GetRenderState(states[i], &saved_[i]);
        device_->GetTextureStageState(0, D3DTSS_COLOROP, &colourOp_);
        device_->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp_);
        device_->SetFVF(screenVertexFormat);
        device_->SetRenderState(D3DRS_ZENABLE, FALSE);
        device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // The diffuse colour alone, whatever texture a stage holds.
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        // SELECTARG2 takes the stage's second argument, which is not set here. Its Direct3D
        // default is the current colour, and at stage 0 that is the vertex's diffuse colour.
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    }
    ~FlatDrawing() {
        device_->SetFVF(fvf_);
        for (std::size_t i = 0; i < states.size(); ++i) device_->SetRenderState(states[i], saved_[i]);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, colourOp_);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp_);
    }
    // A copy would put the saved states back a second time, possibly in the middle of another
    // pass.
    FlatDrawing(const FlatDrawing&) = delete;
    FlatDrawing& operator=(const FlatDrawing&) = delete;

    // The corners run in a Z (top left, top right, bottom left, bottom right), so the strip's two
    // triangles share a diagonal and cover the rectangle. With rhw at 1 the coordinates are pixels
    // and no transform applies.
    void rectangle(float left, float top, float right, float bottom, D3DCOLOR colour) const {
        const ScreenVertex strip[4] = {{left, top, 0.0f, 1.0f, colour},
                                       {right, top, 0.0f, 1.0f, colour},
                                       {left, bottom, 0.0f, 1.0f, colour},
                                       {right, bottom, 0.0f, 1.0f, colour}};
        device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ScreenVertex));
    }

    void disc(float x, float y, float across, float high, D3DCOLOR colour) const {
        constexpr int segments = 24;
        std::vector<ScreenVertex> list;
        for (int i = 0; i < segments; ++i) {
            const float a0 = 6.2831853f * static_cast<float>(i) / segments;
            const float a1 = 6.2831853f * static_cast<float>(i + 1) / segments;
            list.push_back({x, y, 0.0f, 1.0f, colour});
            list.push_back({x + across * std::cos(a0), y + high * std::sin(a0), 0.0f, 1.0f, colour});
            list.push_back({x + across * std::cos(a1), y + high * std::sin(a1), 0.0f, 1.0f, colour});
        }
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, segments, list.data(), sizeof(ScreenVertex));
    }

private:
    // saved_ is matched to this list by index. A render state newly set in the constructor must be
    // added here too, or it stays changed after the pass.
    static constexpr std::array<D3DRENDERSTATETYPE, 7> states = {
        D3DRS_ZENABLE,          D3DRS_ZWRITEENABLE, D3DRS_CULLMODE, D3DRS_LIGHTING,
        D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,     D3DRS_DESTBLEND};
    IDirect3DDevice9* device_;
    DWORD fvf_ = 0;
    std::array<DWORD, states.size()> saved_{};
    DWORD colourOp_ = 0;
    DWORD alphaOp_ = 0;
};

struct Screen {
    float width;
    float height;
};

// The size is the viewport's, not the back buffer's, and the viewport's offset is not taken into
// account.
Screen screenOf(IDirect3DDevice9* device) {
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    return {static_cast<float>(viewport.Width), static_cast<float>(viewport.Height)};
}

// A world point on the screen through the game's own view and projection; false behind the eye.
bool project(const float (&view)[16], const float (&projection)[16], Vec3 point, Screen screen, float& x, float& y) {
    // Row vector times matrix, as Direct3D lays its matrices out: the fourth row holds the
    // translation and the point's w is taken as 1.
    float v[4];
    for (int c = 0; c < 4; ++c)
        v[c] = point.x * view[0 * 4 + c] + point.y * view[1 * 4 + c] + point.z * view[2 * 4 + c] + view[3 * 4 + c];
    float p[4];
    for (int c = 0; c < 4; ++c)
        p[c] = v[0] * projection[0 * 4 + c] + v[1] * projection[1 * 4 + c] + v[2] * projection[2 * 4 + c] +
               v[3] * projection[3 * 4 + c];
    // Written as a negated comparison so that a NaN is rejected as well. On false, x and y keep
    // the caller's values, which drawScene relies on for its default horizon.
    if (!(p[3] > 0.05f)) return false;
    // Maps -1..1 to 0..width, and the height with y turned over, since screen y grows downwards.
    // On a 640 by 480 screen, p = (2, 2, z, 4) gives x = (0.5 + 1) * 0.5 * 640 = 480 and y = (1 -
    // 0.5) * 0.5 * 480 = 120.
    x = (p[0] / p[3] + 1.0f) * 0.5f * screen.width;
    y = (1.0f - p[1] / p[3]) * 0.5f * screen.height;
    return true;
}

// Clear ignores blending and the other drawing states, so no FlatDrawing is needed around it, and
// only the colour is written, not the depth buffer.
void fill(IDirect3DDevice9* device, float left, float top, float right, float bottom, D3DCOLOR colour) {
    const auto edge = [](float value) { return static_cast<LONG>(std::lround(value)); };
    const D3DRECT area{edge(left), edge(top), edge(right), edge(bottom)};
    // Skips areas that are empty or inverted after rounding: edges at 10.1 and 10.4 both become 10
    // and leave nothing to clear.
    if (area.x1 < area.x2 && area.y1 < area.y2) device->Clear(1, &area, D3DCLEAR_TARGET, colour, 1.0f, 0);
}

D3DCOLOR boxColour(std::uint8_t type) {
    switch (type) {
        case vehicleEntity: return D3DCOLOR_XRGB(0xB0, 0x30, 0x28);
        case objectEntity: return D3DCOLOR_XRGB(0x8C, 0x6A, 0x3C);
        default: return D3DCOLOR_XRGB(0x9A, 0x96, 0x8C);
    }
}

// Sky over ground at the camera's horizon, then the scene's boxes, the farthest first.
void drawScene(IDirect3DDevice9* device) {
    const Screen screen = screenOf(device);
    float view[16], projection[16];
    getDeviceTransform(viewTransform, view);
    getDeviceTransform(projectionTransform, projection);
    const Vec3 eye = cameraPositionVector();
    const Vec3 front = cameraFrontVector();
    const Vec3 level = Vec3{front.x, front.y, 0.0f};
    float hx = 0.0f, horizon = screen.height * 0.5f;
    // The horizon is where a point 1000 units ahead at eye height lands on the screen. When the
    // camera looks straight up or down there is no level direction to normalise, and the middle of
    // the screen stands.
    if (dot(level, level) > 1e-8f) project(view, projection, eye + normalized(level) * 1000.0f, screen, hx, horizon);
    // A horizon above the screen becomes 0: the sky's rectangle is then empty and skipped, and the
    // ground fills everything. Below the screen it is the other way round.
    horizon = std::clamp(horizon, 0.0f, screen.height);

    // Flat areas are filled the way the game's sky and distant scenery are: cleared rectangles.
    fill(device, 0.0f, 0.0f, screen.width, horizon, D3DCOLOR_XRGB(0x6E, 0x9E, 0xD2));
    fill(device, 0.0f, horizon, screen.width, screen.height, D3DCOLOR_XRGB(0x5A, 0x6E, 0x3E));

    std::vector<SceneBox> boxes = sceneBoxes();
    // Cleared rectangles have no depth test, so nearer boxes must be filled later to cover farther
    // ones. Squared distances to the box centres are enough for the order and save the square
    // root.
    std::sort(boxes.begin(), boxes.end(), [&](const SceneBox& a, const SceneBox& b) {
        const Vec3 da = (a.low + a.high) * 0.5f - eye, db = (b.low + b.high) * 0.5f - eye;
        return dot(da, da) > dot(db, db);
    });
    for (const SceneBox& box : boxes) {
        // Starts from inverted bounds, so that the corners pull them apart to the smallest screen
        // rectangle around the box.
        float left = screen.width, top = screen.height, right = 0.0f, bottom = 0.0f;
        bool visible = true;
        for (int corner = 0; corner < 8 && visible; ++corner) {
            // The three bits of the corner number choose low or high per axis: corner 5 (binary
            // 101) is high x, low y, high z.
            const Vec3 point{(corner & 1) ? box.high.x : box.low.x, (corner & 2) ? box.high.y : box.low.y,
                             (corner & 4) ? box.high.z : box.low.z};
            float x = 0.0f, y = 0.0f;
            // One corner behind the eye drops the whole box, because its bounds on the screen
            // would be meaningless.
            visible = project(view, projection, point, screen, x, y);
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
        if (visible) fill(device, left, top, right, bottom, boxColour(box.type));
    }
}

// The game's device before it draws: none, lost (nothing is drawn this frame) or ready.
IDirect3DDevice9* readyDevice() {
    // Null means "draw nothing" to the HUD routines, which still set their flags and make their
    // nested calls.
    IDirect3DDevice9* game = render().drawPicture ? device() : nullptr;
    if (game == nullptr) return nullptr;
    return game->TestCooperativeLevel() == D3D_OK ? game : nullptr;
}

void effectsPass() {
    // The game's particles and coronas; the simulated scene has none.
}

void hud2d() {
    // The game's 2D overlays of the scene: the letterbox bars of cut-scenes, not shown in play.
}

// CFont::DrawFonts: the text the frame printed, drawn after the fade. The simulated HUD draws its
// text where it prints it, so nothing is left for this call.
void drawFonts() { noteRoutineRun(drawFontsCallSite); }

HostAddress cameraEndUpdate(HostAddress camera) { return camera; }

// The game's HUD is laid out on a 640 x 448 screen and stretched to the real one
// (SCREEN_STRETCH_X/Y, common.h in gta-reversed).
float stretchX(const Screen& screen, float x) { return x * screen.width / 640.0f; }
float stretchY(const Screen& screen, float y) { return y * screen.height / 448.0f; }

// A line of the game's text as the box it fills: pricedown and subtitle glyphs advance about 25
// units and stand about 18 high at scale 1. Aligned at `x` on its right edge, or centred on it.
enum class Align { right, centre };
void textLine(const FlatDrawing& drawing, const Screen& screen, std::size_t characters, float scaleX, float scaleY,
              float x, float y, Align align, D3DCOLOR colour) {
    const float width = static_cast<float>(characters) * 25.0f * stretchX(screen, scaleX);
    const float height = 18.0f * stretchY(screen, scaleY);
    const float left = align == Align::right ? x - width : x - width * 0.5f;
    drawing.rectangle(left, y, left + width, y + height, colour);
}

// The weapon types CHud::DrawCrossHairs gives the aiming circle: the pistols to the country
// rifle, the flamethrower and the minigun.
bool aimedWithCircle(std::int32_t type) { return (type >= 22 && type <= 33) || type == 37 || type == 38; }

// The camera mode in which the player aims a gun over the shoulder (MODE_AIMWEAPON, eCamMode.h).
constexpr std::uint16_t aimWeaponMode = 53;

// CHud::DrawCrossHairs: while the player aims a gun over the shoulder, the circle of four
// quarters around the point the shot goes (CCamera::m_f3rdPersonCHairMult, 0.53 and 0.4 of the
// screen). In the other modes of play it draws nothing.
void drawCrossHairs() {
    const HostAddress ped = playerCharacter();
    const HostAddress slot = ped != 0 ? heldSlot(ped) : 0;
    if (cameraMode() != aimWeaponMode || slot == 0 || !aimedWithCircle(readHost<std::int32_t>(slot + slotWeaponType)))
        return;
    render().hud.crossHairs = true;
    IDirect3DDevice9* game = readyDevice();
    if (game == nullptr) return;
    const Screen screen = screenOf(game);
    const FlatDrawing drawing(game);
    // Each quarter is 64 x the weapon's radius on the screen / 2 (0.5 for a standing aim).
    const float x = screen.width * 0.53f, y = screen.height * 0.4f;
    const float half = stretchX(screen, 16.0f), high = stretchY(screen, 16.0f), line = 2.0f;
    const D3DCOLOR white = D3DCOLOR_ARGB(0xFF, 0xFF, 0xFF, 0xFF);
    for (const float side : {-1.0f, 1.0f}) {
        drawing.rectangle(x + side * half - line * 0.5f, y - high * 0.5f, x + side * half + line * 0.5f,
                          y + high * 0.5f, white);
        drawing.rectangle(x - half * 0.5f, y + side * high - line * 0.5f, x + half * 0.5f,
                          y + side * high + line * 0.5f, white);
    }
}

// CHud::DrawAmmo: the player's cartridges as "reserve-clip" in light blue, centred at (x, y), for
// a weapon with a clip; the character's weapon from its slot.
void drawAmmo(HostAddress ped, std::int32_t x, std::int32_t y, float alpha) {
    const HostAddress slot = ped != 0 ? heldSlot(ped) : 0;
    if (slot == 0 || readHost<std::int32_t>(slot + slotWeaponType) == 0) return;
    render().hud.ammo = true;
    IDirect3DDevice9* game = readyDevice();
    if (game == nullptr) return;
    const std::int32_t clip = readHost<std::int32_t>(slot + slotClipAmmo);
    const std::int32_t total = readHost<std::int32_t>(slot + slotTotalAmmo);
    const std::string text = std::to_string(std::max(total - clip, 0)) + "-" + std::to_string(clip);
    const Screen screen = screenOf(game);
    const FlatDrawing drawing(game);
    const auto opacity = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 255.0f));
    textLine(drawing, screen, text.size(), 0.3f, 0.7f, static_cast<float>(x), static_cast<float>(y), Align::centre,
             D3DCOLOR_ARGB(opacity, 0xAC, 0xCB, 0xF1));
}

// The wanted stars; the player is wanted by nobody in the simulation, so none are drawn.
void wantedLevel() { render().hud.wantedLevel = true; }

// CHud::DrawRadar: the radar disc in the bottom left corner, centred 87 units from the left and 66
// from the bottom, 51 by 42 units across each way, its black rim around the map.
void drawRadar() {
    render().hud.radar = true;
    IDirect3DDevice9* game = readyDevice();
    if (game == nullptr) return;
    const Screen screen = screenOf(game);
    const FlatDrawing drawing(game);
    const float x = stretchX(screen, 87.0f), y = screen.height - stretchY(screen, 66.0f);
    const float across = stretchX(screen, 51.0f), high = stretchY(screen, 42.0f);
    drawing.disc(x, y, across, high, D3DCOLOR_ARGB(0xFF, 0x10, 0x10, 0x10));
    drawing.disc(x, y, across - 3.0f, high - 3.0f, D3DCOLOR_ARGB(0xFF, 0x4E, 0x66, 0x4A));
    drawing.disc(x, y, 3.0f, 3.0f, D3DCOLOR_ARGB(0xFF, 0xFF, 0xFF, 0xFF));  // the player's blip
}

// CHud::DrawPlayerInfo, the top right corner, as the game lays it out: the weapon icon
// (CHud::DrawWeaponIcon), the clock, the health bar and the money, then the ammunition below the
// icon through the routine's call of CHud::DrawAmmo, and the wanted level through its call.
void playerInfo() {
    render().hud.playerInfo = true;
    const Screen screen = [] {
        IDirect3DDevice9* game = readyDevice();
        return game != nullptr ? screenOf(game) : Screen{640.0f, 480.0f};
    }();
    // The icon's left edge: 32 units and 0.1734 of the width from the right (CHud::DrawWeapon).
    const float iconLeft = screen.width - (stretchX(screen, 32.0f) + screen.width * 0.17343046f);
    const float right = screen.width - stretchX(screen, 32.0f);
    if (IDirect3DDevice9* game = readyDevice()) {
        const FlatDrawing drawing(game);
        drawing.rectangle(iconLeft, stretchY(screen, 20.0f), iconLeft + stretchX(screen, 47.0f),
                          stretchY(screen, 78.0f), D3DCOLOR_ARGB(0xC0, 0xE8, 0xE8, 0xE8));
        textLine(drawing, screen, 5, 0.55f, 1.1f, right, stretchY(screen, 22.0f), Align::right,
                 D3DCOLOR_ARGB(0xFF, 0xE0, 0xE0, 0xE0));
        // The health bar ends where the clock does, 62 units long at full health (CHud::RenderHealthBar).
        if (const HostAddress ped = playerCharacter()) {
            const float share = std::clamp(health(ped) / 100.0f, 0.0f, 1.0f);
            const float left = right - stretchX(screen, 62.0f), top = stretchY(screen, 77.0f);
            const float bottom = top + stretchY(screen, 9.0f);
            drawing.rectangle(left, top, right, bottom, D3DCOLOR_ARGB(0xFF, 0x30, 0x08, 0x08));
            drawing.rectangle(left, top, left + (right - left) * share, bottom, D3DCOLOR_ARGB(0xFF, 0xB4, 0x19, 0x1D));
        }
        textLine(drawing, screen, 9, 0.55f, 1.1f, right, stretchY(screen, 89.0f), Align::right,
                 D3DCOLOR_ARGB(0xFF, 0x36, 0x68, 0x2C));
    }
    const auto ammoX = static_cast<std::int32_t>(iconLeft + stretchX(screen, 23.5f));
    const auto ammoY =
        static_cast<std::int32_t>(stretchY(screen, 43.0f)) + static_cast<std::int32_t>(stretchY(screen, 20.0f));
    callAt<void>(ammoCallSite, gameroutines::hudDrawAmmo.address, playerCharacter(), ammoX, ammoY, 255.0f);
    callAt<void>(wantedLevelCallSite, wantedLevelRoutine.address);
}

// CHud::Draw: the crosshair, the player's info and the radar, in the game's order.
void hudRoutineBody() {
    noteRoutineRun(hudPassCallSite);
    callAt<void>(crossHairsCallSite, gameroutines::hudDrawCrossHairs.address);
    callAt<void>(playerInfoCallSite, playerInfoRoutine.address);
    callAt<void>(radarCallSite, gameroutines::hudDrawRadar.address);
}

// The game gives its device back to the driver with the same presentation it was created with: as
// the device's swap chain reports it, or else a windowed one of the screen's size.
D3DPRESENT_PARAMETERS presentationOf(IDirect3DDevice9* game) {
    D3DPRESENT_PARAMETERS parameters{};
    if (!devicePresentation(game, parameters)) {
        const Screen screen = screenOf(game);
        parameters = D3DPRESENT_PARAMETERS{};
        parameters.BackBufferWidth = static_cast<UINT>(screen.width);
        parameters.BackBufferHeight = static_cast<UINT>(screen.height);
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = TRUE;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    }
    return parameters;
}

// CGame::ShutdownRenderWare, first in RwTerminate when the game exits: the game's RenderWare
// objects go (world, camera, fonts, HUD textures); RenderWare's own shutdown then lets go of the
// device.
void shutdownRenderWare() {
    noteRoutineRun(shutdownCallSite);
    ++render().shutdowns;
}

// RenderWare's D3D9 driver resets the device itself (its lost-device handling around
// 0x7F795B..0x7F9B8C, then its restore callback) without calling anything the plug-in hooks: a
// Reset that fails then, because an object of the default pool is still held, is a crash of the
// game. Runs after the frame's Present, as the driver's reset comes between frames.
void driverReset() {
    ++render().resets;
    IDirect3DDevice9* game = device();
    if (game == nullptr) return;
    D3DPRESENT_PARAMETERS parameters = presentationOf(game);
    const HRESULT result = game->Reset(&parameters);
    if (result != D3D_OK)
        gameFault("the driver's Reset of the device failed (" + std::to_string(static_cast<long>(result)) +
                  "): an object of the default pool was still held");
}

}  // namespace

void renderFrame() {
    GameScope gameScope;
    render().hud = HudDrawn{};
    // Without its picture the game leaves the device alone altogether.
    IDirect3DDevice9* game = render().drawPicture ? device() : nullptr;
    if (game != nullptr) {
        const HRESULT level = game->TestCooperativeLevel();
        // A device the driver can give back is reset first; a lost one draws nothing this frame.
        if (level == D3DERR_DEVICENOTRESET) driverReset();
        if (game->TestCooperativeLevel() != D3D_OK) return;
        game->BeginScene();
        game->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0x6E, 0x9E, 0xD2), 1.0f, 0);
        drawScene(game);
    }
    callAt<void>(effectsPassCallSite, effectsPassRoutine.address);
    callAt<void>(hudBackgroundCallSite, hud2dRoutine.address);
    noteCallMade(drawFontsCallSite);
    callAt<void>(drawFontsCallSite, gameroutines::drawFonts.address);
    callAt<HostAddress>(cameraPassEndCallSite, cameraEndUpdateRoutine.address, readHost<HostAddress>(renderingCamera));
    noteCallMade(hudPassCallSite);
    callAt<void>(hudPassCallSite, hudRoutine.address);
    if (game != nullptr && game->TestCooperativeLevel() == D3D_OK) {
        game->EndScene();
        if (game->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK) ++render().presented;
    }
    if (render().driverResetRequested) {
        render().driverResetRequested = false;
        driverReset();
    }
}


void resetDeviceInDriver() {
    GameScope gameScope;
    driverReset();
}

void shutDownRenderWare() {
    GameScope gameScope;
    noteCallMade(shutdownCallSite);
    callAt<void>(shutdownCallSite, gameroutines::shutdownRenderWare.address);
}

const HudDrawn& hudDrawn() { return render().hud; }
std::uint32_t framesPresented() { return render().presented; }
std::uint32_t deviceResets() { return render().resets; }
std::uint32_t renderWareShutdowns() { return render().shutdowns; }

void installRender() {
    provide(hudRoutine, "hud", hudRoutineBody);
    provide(gameroutines::shutdownRenderWare, "shutdown-renderware", shutdownRenderWare);
    provide(gameroutines::drawFonts, "draw-fonts", drawFonts);
    provide(effectsPassRoutine, "effects-pass", effectsPass);
    provide(hud2dRoutine, "hud-2d", hud2d);
    provide(cameraEndUpdateRoutine, "camera-end-update", cameraEndUpdate);
    provide(gameroutines::hudDrawCrossHairs, "hud-crosshairs", drawCrossHairs);
    provide(gameroutines::hudDrawAmmo, "hud-ammo", drawAmmo);
    provide(gameroutines::hudDrawRadar, "hud-radar", drawRadar);
    provide(playerInfoRoutine, "player-info", playerInfo);
    provide(wantedLevelRoutine, "wanted-level", wantedLevel);
}

void drawGamePicture(bool draw) { render().drawPicture = draw; }
void requestDriverReset() { render().driverResetRequested = true; }

// Also turns the picture back on, so a test that wants it off must say so after startGame.
void resetRender() { render() = Render{}; }

}  // namespace trevik::game
