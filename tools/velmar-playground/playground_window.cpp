/*
 * Turns window messages into a queue of key and focus events, measures mouse look from the
 * cursor's distance to the window's middle, and makes a Direct3D 9 device sized to the client
 * area. The window procedure and the per-frame functions share one static WindowState without a
 * lock, so they belong on the thread that created the window. Messages reach the procedure while
 * takeWindowInput pumps them, or directly during calls such as SetFocus. The Reset wrapper keeps
 * its own state: resetToWindowSize puts it into the device's method table, where it stays.
 */
#include "playground_window.h"

#include <cstdio>

namespace trevik::playground {
namespace {

struct WindowState {
    HWND window = nullptr;
    WindowInput input;
    bool focus = false;
    bool resync = true;       // the next look only puts the cursor back in the middle
    bool lookCapture = false;  // the cursor belongs to mouse look
    IDirect3D9* direct3d = nullptr;
};

WindowState& state() {
    static WindowState instance;
    return instance;
}

void queueKey(int virtualKey, bool down) {
    state().input.events.push_back({WindowEvent::Kind::key, virtualKey, down});
}

void queueFocus(bool focus) {
    state().focus = focus;
    state().input.events.push_back({WindowEvent::Kind::focus, 0, focus});
}

// Mouse look keeps the cursor at the middle of the window and reads how far it moved from there
// each frame, as games without a raw mouse do; the cursor is hidden meanwhile.
void confineCursor(HWND window, bool confine) {
    // Once the confinement changes, the cursor's distance from the middle no longer measures mouse
    // movement, so the next look must not report it.
    state().resync = true;
    if (!confine) {
        ClipCursor(nullptr);
        return;
    }
    RECT client{};
    GetClientRect(window, &client);
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    // ClipCursor takes screen coordinates, GetClientRect gives client ones. A 1280 x 720 client
    // area whose corner is at (100, 50) on the screen becomes (100, 50) to (1380, 770).
    MapWindowPoints(window, nullptr, corners, 2);
    const RECT area{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    ClipCursor(&area);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
        // A held key repeats this message, so several down events can come before one up. System
        // keys end here too, so Alt combinations are queued like other keys and DefWindowProcW
        // does not act on them.
        case WM_SYSKEYDOWN: queueKey(static_cast<int>(wParam), true); return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP: queueKey(static_cast<int>(wParam), false); return 0;
        // F10 and Alt would open the window's menu: the game's window has none.
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        // The capture brings the button's release here even when the cursor has left the window by
        // then; without it the key could stay down in the queue's account.
        case WM_LBUTTONDOWN: SetCapture(window); queueKey(VK_LBUTTON, true); return 0;
        case WM_LBUTTONUP: ReleaseCapture(); queueKey(VK_LBUTTON, false); return 0;
        case WM_RBUTTONDOWN: queueKey(VK_RBUTTON, true); return 0;
        case WM_RBUTTONUP: queueKey(VK_RBUTTON, false); return 0;
        case WM_MBUTTONDOWN: queueKey(VK_MBUTTON, true); return 0;
        case WM_MBUTTONUP: queueKey(VK_MBUTTON, false); return 0;
        case WM_SETFOCUS:
            queueFocus(true);
            state().resync = true;
            return 0;
        case WM_KILLFOCUS:
            queueFocus(false);
            // Clearing the flag makes the next takeMouseLook with capture see a change and confine
            // the cursor again, which the release below has undone.
            state().lookCapture = false;
            confineCursor(window, false);
            return 0;
        case WM_SIZE:
        case WM_MOVE:
            // The clip rectangle is in screen coordinates, so it has to be computed again when the
            // window moves or changes size.
            if (state().lookCapture) confineCursor(window, true);
            break;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && state().focus && state().lookCapture) {
                // TRUE ends the handling here; DefWindowProcW would put the class's arrow back.
                // Outside the client area the usual border cursors remain.
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        // Only noted, not passed on: DefWindowProcW would destroy the window while the frame loop
        // may still use its handle and device.
        case WM_CLOSE: state().input.closed = true; return 0;
        default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND createGameWindow(std::uint32_t width, std::uint32_t height) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = windowProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = windowClassName;
    RegisterClassW(&wc);
    RECT frame{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    // Grows the client rectangle by the border and caption, so left and top turn negative. With
    // borders of 8 and a top of 31, 1280 x 720 becomes (-8, -31) to (1288, 728), a window of 1296
    // x 759.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const HWND window = CreateWindowExW(0, windowClassName, L"Velmar playground", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                        CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) return nullptr;
    // The procedure has already run during CreateWindowExW, before this is set, which is why it
    // works with its own window parameter.
    state().window = window;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    UpdateWindow(window);
    return window;
}

WindowInput takeWindowInput() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    WindowInput taken = std::move(state().input);
    // A moved-from vector has no promised content, so the queue is replaced with an empty one
    // before the next messages arrive.
    state().input = WindowInput{};
    state().input.closed = taken.closed;  // closing is for good
    return taken;
}

bool windowHasFocus() { return state().focus; }

void takeMouseLook(bool capture, long& dx, long& dy) {
    dx = dy = 0;
    WindowState& window = state();
    // Confines or frees the cursor only on a change, so calling this each frame with the same
    // value does not set resync and lose the movement.
    if (capture != window.lookCapture) {
        window.lookCapture = capture;
        window.resync = true;
        if (!capture) confineCursor(window.window, false);
        if (capture) confineCursor(window.window, true);
    }
    if (!capture || window.window == nullptr) return;
    RECT client{};
    GetClientRect(window.window, &client);
    // With the client area's corner at (100, 50) and a size of 1280 x 720 the middle is (740, 410)
    // on the screen; a cursor found at (752, 405) gives dx 12 and dy -5 and is then put back.
    POINT middle{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ClientToScreen(window.window, &middle);
    POINT cursor{};
    // Leaves resync as it was, so a pending recentring still happens at the next successful look.
    if (!GetCursorPos(&cursor)) return;
    if (!window.resync) {
        dx = cursor.x - middle.x;
        dy = cursor.y - middle.y;
    }
    window.resync = false;
    if (cursor.x != middle.x || cursor.y != middle.y) SetCursorPos(middle.x, middle.y);
}

void clientSize(HWND window, std::uint32_t& width, std::uint32_t& height) {
    RECT client{};
    GetClientRect(window, &client);
    width = client.right > client.left ? static_cast<std::uint32_t>(client.right - client.left) : 0;
    height = client.bottom > client.top ? static_cast<std::uint32_t>(client.bottom - client.top) : 0;
}

IDirect3DDevice9* createGameDevice(HWND window, std::string& error) {
    if (state().direct3d == nullptr) state().direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (state().direct3d == nullptr) {
        error = "Direct3D 9 is not available";
        return nullptr;
    }
    std::uint32_t width = 0, height = 0;
    clientSize(window, width, height);
    D3DPRESENT_PARAMETERS present{};
    // A minimised window has an empty client area; the back buffer is then 1 x 1.
    present.BackBufferWidth = width > 0 ? width : 1;
    present.BackBufferHeight = height > 0 ? height : 1;
    present.BackBufferFormat = D3DFMT_X8R8G8B8;
    present.BackBufferCount = 1;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.hDeviceWindow = window;
    present.Windowed = TRUE;
    present.EnableAutoDepthStencil = TRUE;
    present.AutoDepthStencilFormat = D3DFMT_D24S8;
    // The playground paces its frames itself, at the display's rate.
    present.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* device = nullptr;
    const HRESULT hr = state().direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present, &device);
    if (FAILED(hr)) {
        char text[96];
        std::snprintf(text, sizeof text, "Could not create a Direct3D 9 device (0x%08lX)", static_cast<unsigned long>(hr));
        error = text;
        return nullptr;
    }
    return device;
}

namespace {

// Reset's place in IDirect3DDevice9's method table: the three of IUnknown, TestCooperativeLevel ...
// GetNumberOfSwapChains, then Reset.
constexpr std::size_t resetEntry = 16;

using ResetMethod = HRESULT(WINAPI*)(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*);

struct ResetWrapper {
    void** table = nullptr;
    ResetMethod reset = nullptr;
};

ResetWrapper& resetWrapper() {
    static ResetWrapper instance;
    return instance;
}

// Stands in for the device's Reset, so it must keep the method's calling convention and take the
// device as its first parameter. It changes the caller's own parameters before passing them on.
HRESULT WINAPI resetWithWindowSize(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* parameters) {
    if (parameters != nullptr && parameters->Windowed) {
        D3DDEVICE_CREATION_PARAMETERS creation{};
        device->GetCreationParameters(&creation);
        const HWND window = parameters->hDeviceWindow != nullptr ? parameters->hDeviceWindow : creation.hFocusWindow;
        std::uint32_t width = 0, height = 0;
        clientSize(window, width, height);
        // While the window is minimised the size the game asked for stays.
        if (width > 0 && height > 0) {
            parameters->BackBufferWidth = width;
            parameters->BackBufferHeight = height;
        }
    }
    return resetWrapper().reset(device, parameters);
}

}  // namespace

bool resetToWindowSize(IDirect3DDevice9* device) {
    void** table = *reinterpret_cast<void***>(device);
    // A second call must stop here: it would otherwise save the wrapper as the original Reset, and
    // the wrapper would call itself without end.
    if (table == resetWrapper().table) return true;
    // There is room for one original Reset, so a device with a different method table is refused.
    if (resetWrapper().table != nullptr) return false;
    DWORD old = 0;
    if (VirtualProtect(&table[resetEntry], sizeof(void*), PAGE_READWRITE, &old) == 0) return false;
    // Saved before the entry is replaced, because the wrapper calls through this pointer as soon
    // as it is reachable.
    resetWrapper().reset = reinterpret_cast<ResetMethod>(table[resetEntry]);
    table[resetEntry] = reinterpret_cast<void*>(&resetWithWindowSize);
    DWORD ignored = 0;
    VirtualProtect(&table[resetEntry], sizeof(void*), old, &ignored);
    // Set only after the replacement, so a call that failed at VirtualProtect can be tried again.
    resetWrapper().table = table;
    return true;
}

}  // namespace trevik::playground
