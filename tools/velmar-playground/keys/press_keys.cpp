// velmar-playground-keys STEP... : a test program of the win32 build, never shipped. It plays keys
// and mouse buttons into the playground's window through the window's message queue, as the system
// delivers them, so that a test can drive the playground as a player would:
//   wait MS          sleep
//   down KEY, up KEY, press KEY (down, 60 ms, up)
//   size W H         the window resized to a client area of W x H
//   close            the window's close box
// KEY is a letter, a digit, F1..F24, LBUTTON, RBUTTON or a decimal virtual-key code. It waits up to
// 60 s for the window first; status 1 when there is none.

#include <cstdio>
#include <cstdlib>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

int keyCode(const std::string& name) {
    if (name == "LBUTTON") return VK_LBUTTON;
    if (name == "RBUTTON") return VK_RBUTTON;
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    if (name[0] == 'F' && name.size() <= 3) return VK_F1 + std::atoi(name.c_str() + 1) - 1;
    return std::atoi(name.c_str());
}

void post(HWND window, int key, bool down) {
    if (key == VK_LBUTTON) {
        PostMessageW(window, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0, 0);
        return;
    }
    if (key == VK_RBUTTON) {
        PostMessageW(window, down ? WM_RBUTTONDOWN : WM_RBUTTONUP, down ? MK_RBUTTON : 0, 0);
        return;
    }
    // F10 and Alt come as system keys, as the keyboard driver sends them.
    const bool system = key == VK_F10 || key == VK_MENU;
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    const LPARAM lParam = down ? static_cast<LPARAM>(1 | (scan << 16))
                               : static_cast<LPARAM>(1 | (scan << 16) | (1u << 30) | (1u << 31));
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    PostMessageW(window, message, static_cast<WPARAM>(key), lParam);
}

}  // namespace

int main(int argc, char** argv) {
    HWND window = nullptr;
    for (int waited = 0; window == nullptr && waited < 60000; waited += 100) {
        window = FindWindowW(L"VelmarPlayground", nullptr);
        if (window == nullptr) Sleep(100);
    }
    if (window == nullptr) {
        std::fprintf(stderr, "velmar-playground-keys: no playground window\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (step == "wait") {
            Sleep(static_cast<DWORD>(std::atoi(value.c_str())));
            ++i;
        } else if (step == "down" || step == "up") {
            post(window, keyCode(value), step == "down");
            ++i;
        } else if (step == "press") {
            post(window, keyCode(value), true);
            Sleep(60);
            post(window, keyCode(value), false);
            ++i;
        } else if (step == "size" && i + 2 < argc) {
            RECT frame{0, 0, std::atoi(argv[i + 1]), std::atoi(argv[i + 2])};
            AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE);
            SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            i += 2;
        } else if (step == "close") {
            PostMessageW(window, WM_CLOSE, 0, 0);
        } else {
            std::fprintf(stderr, "velmar-playground-keys: unknown step %s\n", step.c_str());
            return 2;
        }
    }
    return 0;
}
