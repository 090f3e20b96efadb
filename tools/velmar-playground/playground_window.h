#pragma once
// The playground's game window: visible, resizable, 1280 x 720 by default, with the game's device
// on it. What the player does in it (keys, mouse buttons, mouse movement, focus, closing) is
// queued in order and taken once per frame, before the game's frame, as the game polls its input.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9_api.h"
#include "platform/windows_api.h"

namespace trevik::playground {

inline constexpr const wchar_t* windowClassName = L"VelmarPlayground";

struct WindowEvent {
    enum class Kind { key, focus } kind = Kind::key;
    int virtualKey = 0;
    bool down = false;  // key down, or focus gained
};

struct WindowInput {
    std::vector<WindowEvent> events;
    bool closed = false;
};

// Creates and shows the window with a client area of width x height; null on failure.
HWND createGameWindow(std::uint32_t width, std::uint32_t height);

// Runs the thread's pending messages; what came in since the last call.
WindowInput takeWindowInput();

// Whether the window has the keyboard focus now.
bool windowHasFocus();

// Mouse look: with `capture` the cursor is kept hidden in the middle of the window and `dx`, `dy`
// are how far the mouse moved since the last call (0 on the first call after the window gained the
// focus, moved or changed size); without, the cursor is free and nothing is read.
void takeMouseLook(bool capture, long& dx, long& dy);

// The window's client area; 0 x 0 while it is minimised.
void clientSize(HWND window, std::uint32_t& width, std::uint32_t& height);

// The game's device, windowed on `window` with a back buffer of its client area, discarding as the
// game's Reset asks. On failure null, with the reason in `error`.
IDirect3DDevice9* createGameDevice(HWND window, std::string& error);

// From now on the device class's Reset takes the back buffer's size from its window's client area
// when the game resets a windowed device: the game gives its device back to the driver at its reset
// point with the presentation it was made with, and a window that was resized meanwhile has another.
bool resetToWindowSize(IDirect3DDevice9* device);

}  // namespace trevik::playground
