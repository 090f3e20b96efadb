#include "sim/game_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "game/game_interface.h"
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
    bool driverResetRequested = false;
};

Render& render() {
    static Render instance;
    return instance;
}

IDirect3DDevice9* device() { return static_cast<IDirect3DDevice9*>(nativeObject(gameDevice())); }

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};
constexpr DWORD screenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// The states the game's flat drawing needs, taken for one pass and put back after it.
class FlatDrawing {
public:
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
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    }
    ~FlatDrawing() {
        device_->SetFVF(fvf_);
        for (std::size_t i = 0; i < states.size(); ++i) device_->SetRenderState(states[i], saved_[i]);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, colourOp_);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp_);
    }
    FlatDrawing(const FlatDrawing&) = delete;
    FlatDrawing& operator=(const FlatDrawing&) = delete;

    void rectangle(float left, float top, float right, float bottom, D3DCOLOR colour) const {
        const ScreenVertex strip[4] = {{left, top, 0.0f, 1.0f, colour},
                                       {right, top, 0.0f, 1.0f, colour},
                                       {left, bottom, 0.0f, 1.0f, colour},
                                       {right, bottom, 0.0f, 1.0f, colour}};
        device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ScreenVertex));
    }

    void disc(float x, float y, float radius, D3DCOLOR colour) const {
        constexpr int segments = 24;
        std::vector<ScreenVertex> list;
        for (int i = 0; i < segments; ++i) {
            const float a0 = 6.2831853f * static_cast<float>(i) / segments;
            const float a1 = 6.2831853f * static_cast<float>(i + 1) / segments;
            list.push_back({x, y, 0.0f, 1.0f, colour});
            list.push_back({x + radius * std::cos(a0), y + radius * std::sin(a0), 0.0f, 1.0f, colour});
            list.push_back({x + radius * std::cos(a1), y + radius * std::sin(a1), 0.0f, 1.0f, colour});
        }
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, segments, list.data(), sizeof(ScreenVertex));
    }

private:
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

Screen screenOf(IDirect3DDevice9* device) {
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    return {static_cast<float>(viewport.Width), static_cast<float>(viewport.Height)};
}

// A world point on the screen through the game's own view and projection; false behind the eye.
bool project(const float (&view)[16], const float (&projection)[16], Vec3 point, Screen screen, float& x, float& y) {
    float v[4];
    for (int c = 0; c < 4; ++c)
        v[c] = point.x * view[0 * 4 + c] + point.y * view[1 * 4 + c] + point.z * view[2 * 4 + c] + view[3 * 4 + c];
    float p[4];
    for (int c = 0; c < 4; ++c)
        p[c] = v[0] * projection[0 * 4 + c] + v[1] * projection[1 * 4 + c] + v[2] * projection[2 * 4 + c] +
               v[3] * projection[3 * 4 + c];
    if (!(p[3] > 0.05f)) return false;
    x = (p[0] / p[3] + 1.0f) * 0.5f * screen.width;
    y = (1.0f - p[1] / p[3]) * 0.5f * screen.height;
    return true;
}

void fill(IDirect3DDevice9* device, float left, float top, float right, float bottom, D3DCOLOR colour) {
    const auto edge = [](float value) { return static_cast<LONG>(std::lround(value)); };
    const D3DRECT area{edge(left), edge(top), edge(right), edge(bottom)};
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
    if (dot(level, level) > 1e-8f) project(view, projection, eye + normalized(level) * 1000.0f, screen, hx, horizon);
    horizon = std::clamp(horizon, 0.0f, screen.height);

    // Flat areas are filled the way the game's sky and distant scenery are: cleared rectangles.
    fill(device, 0.0f, 0.0f, screen.width, horizon, D3DCOLOR_XRGB(0x6E, 0x9E, 0xD2));
    fill(device, 0.0f, horizon, screen.width, screen.height, D3DCOLOR_XRGB(0x5A, 0x6E, 0x3E));

    std::vector<SceneBox> boxes = sceneBoxes();
    std::sort(boxes.begin(), boxes.end(), [&](const SceneBox& a, const SceneBox& b) {
        const Vec3 da = (a.low + a.high) * 0.5f - eye, db = (b.low + b.high) * 0.5f - eye;
        return dot(da, da) > dot(db, db);
    });
    for (const SceneBox& box : boxes) {
        float left = screen.width, top = screen.height, right = 0.0f, bottom = 0.0f;
        bool visible = true;
        for (int corner = 0; corner < 8 && visible; ++corner) {
            const Vec3 point{(corner & 1) ? box.high.x : box.low.x, (corner & 2) ? box.high.y : box.low.y,
                             (corner & 4) ? box.high.z : box.low.z};
            float x = 0.0f, y = 0.0f;
            visible = project(view, projection, point, screen, x, y);
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
        if (visible) fill(device, left, top, right, bottom, boxColour(box.type));
    }
}

// The game's device before it draws: none, lost (nothing is drawn this frame) or ready.
IDirect3DDevice9* readyDevice() {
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

void hudAfterFade(HostAddress) {
    noteRoutineRun(hudDrawCallSite);
    // Subtitles and the mission text, drawn after the screen fade; none in play.
}

HostAddress cameraEndUpdate(HostAddress camera) { return camera; }

// The radar is drawn unless the radar check says it is hidden.
HostAddress radarHidden(HostAddress) { return 0; }

HostAddress healthBar(HostAddress ped, HostAddress, HostAddress, HostAddress) {
    render().hud.healthBar = true;
    IDirect3DDevice9* game = readyDevice();
    if (game == nullptr || ped == 0) return 0;
    const Screen screen = screenOf(game);
    const float share = std::clamp(health(ped) / 100.0f, 0.0f, 1.0f);
    const FlatDrawing drawing(game);
    const float left = screen.width * 0.74f, right = screen.width * 0.95f, top = screen.height * 0.12f;
    drawing.rectangle(left, top, right, top + screen.height * 0.025f, D3DCOLOR_ARGB(0xFF, 0x30, 0x08, 0x08));
    drawing.rectangle(left, top, left + (right - left) * share, top + screen.height * 0.025f,
                      D3DCOLOR_ARGB(0xFF, 0xB4, 0x19, 0x1D));
    return ped;
}

// The wanted stars; the player is wanted by nobody in the simulation, so none are drawn.
void wantedLevel() { render().hud.wantedLevel = true; }

void weaponIcon() {
    render().hud.weaponIcon = true;
    IDirect3DDevice9* game = readyDevice();
    if (game == nullptr) return;
    const Screen screen = screenOf(game);
    const FlatDrawing drawing(game);
    drawing.rectangle(screen.width * 0.60f, screen.height * 0.04f, screen.width * 0.72f, screen.height * 0.20f,
                      D3DCOLOR_ARGB(0xC0, 0xE8, 0xE8, 0xE8));
}

// The clock, the ammunition and the money, then the health bar and the wanted level through the
// routine's calls.
void playerInfo() {
    render().hud.playerInfo = true;
    if (IDirect3DDevice9* game = readyDevice()) {
        const Screen screen = screenOf(game);
        const FlatDrawing drawing(game);
        drawing.rectangle(screen.width * 0.80f, screen.height * 0.04f, screen.width * 0.95f, screen.height * 0.08f,
                          D3DCOLOR_ARGB(0xFF, 0xE0, 0xE0, 0xE0));
        drawing.rectangle(screen.width * 0.80f, screen.height * 0.18f, screen.width * 0.86f, screen.height * 0.205f,
                          D3DCOLOR_ARGB(0xFF, 0x9C, 0xB4, 0xD8));
        drawing.rectangle(screen.width * 0.76f, screen.height * 0.22f, screen.width * 0.95f, screen.height * 0.26f,
                          D3DCOLOR_ARGB(0xFF, 0x2C, 0x6E, 0x31));
    }
    callAt<HostAddress>(healthBarCallSite, healthBarRoutine.address, playerCharacter(), HostAddress{0},
                        HostAddress{0}, HostAddress{0});
    callAt<void>(wantedLevelCallSite, wantedLevelRoutine.address);
}

void hudRoutineBody() {
    noteRoutineRun(hudPassCallSite);
    if (callAt<HostAddress>(radarCheckCallSite, radarHiddenRoutine.address, HostAddress{cameraObject}) == 0) {
        render().hud.radar = true;
        if (IDirect3DDevice9* game = readyDevice()) {
            const Screen screen = screenOf(game);
            const FlatDrawing drawing(game);
            const float radius = screen.height * 0.11f;
            drawing.disc(screen.width * 0.05f + radius, screen.height * 0.95f - radius, radius,
                         D3DCOLOR_ARGB(0xB0, 0x2A, 0x3A, 0x2A));
        }
    }
    callAt<void>(weaponIconCallSite, weaponIconRoutine.address);
    callAt<void>(playerInfoCallSite, playerInfoRoutine.address);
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

void resetDevice() {
    noteRoutineRun(resetCallSite);
    ++render().resets;
    IDirect3DDevice9* game = device();
    if (game == nullptr) return;
    D3DPRESENT_PARAMETERS parameters = presentationOf(game);
    game->Reset(&parameters);
}

// RenderWare's D3D9 driver resets the device itself (its lost-device handling around
// 0x7F795B..0x7F9B8C, then its restore callback) without calling anything the plug-in hooks: a
// Reset that fails then, because an object of the default pool is still held, is a crash of the
// game. Runs after the frame's Present, as the driver's reset comes between frames.
void driverReset() {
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
        if (level == D3DERR_DEVICENOTRESET) runDeviceResetPoint();
        if (game->TestCooperativeLevel() != D3D_OK) return;
        game->BeginScene();
        game->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0x6E, 0x9E, 0xD2), 1.0f, 0);
        drawScene(game);
    }
    callAt<void>(effectsPassCallSite, effectsPassRoutine.address);
    callAt<void>(hudBackgroundCallSite, hud2dRoutine.address);
    noteCallMade(hudDrawCallSite);
    callAt<void>(hudDrawCallSite, hudAfterFadeRoutine.address, HostAddress{cameraObject});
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


void runDeviceResetPoint() {
    GameScope gameScope;
    noteCallMade(resetCallSite);
    callAt<void>(resetCallSite, deviceResetRoutine.address);
}

const HudDrawn& hudDrawn() { return render().hud; }
std::uint32_t framesPresented() { return render().presented; }
std::uint32_t deviceResets() { return render().resets; }

void installRender() {
    provide(hudRoutine, "hud", hudRoutineBody);
    provide(deviceResetRoutine, "device-reset", resetDevice);
    provide(hudAfterFadeRoutine, "hud-after-fade", hudAfterFade);
    provide(effectsPassRoutine, "effects-pass", effectsPass);
    provide(hud2dRoutine, "hud-2d", hud2d);
    provide(cameraEndUpdateRoutine, "camera-end-update", cameraEndUpdate);
    provide(radarHiddenRoutine, "radar-hidden", radarHidden);
    provide(healthBarRoutine, "health-bar", healthBar);
    provide(weaponIconRoutine, "weapon-icon", weaponIcon);
    provide(playerInfoRoutine, "player-info", playerInfo);
    provide(wantedLevelRoutine, "wanted-level", wantedLevel);
}

void drawGamePicture(bool draw) { render().drawPicture = draw; }
void requestDriverReset() { render().driverResetRequested = true; }

void resetRender() { render() = Render{}; }

}  // namespace trevik::game
