// On Windows the screen is neither X11's nor a Wayland compositor's: what the SDL platform
// asks of those two (x11_screen.h, wayland_screen.h) finds nothing to do, and SDL's own
// Windows driver switches the display mode.
#include "screen/platform/windows_screen.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "screen/platform/wayland_screen.h"
#include "screen/platform/x11_screen.h"

namespace screen {

// No X server connection exists on Windows, so there are no Xlib error handlers to install.
void keepXErrorsFromEndingTheProgram() {}

void unmapOnX11(SDL_Window*) {}

// SDL's window-manager messages here come from the Windows driver, so no X11 DestroyNotify can
// match.
bool windowGoneOnX11(const SDL_SysWMmsg&, SDL_Window*) {
  return false;
}

void letGoOfGoneWindowOnX11(SDL_Window*) {}

std::string trueColorVisualId() {
  return std::string();
}

struct X11ModeSwitch::Saved {};

// Null, as when XRandR cannot switch: no X11 mode switch is begun, and SDL's driver switches the
// mode instead.
std::unique_ptr<X11ModeSwitch> X11ModeSwitch::begin(SDL_Window*) {
  return nullptr;
}

X11ModeSwitch::X11ModeSwitch(std::unique_ptr<Saved> saved) : saved_(std::move(saved)) {}

X11ModeSwitch::~X11ModeSwitch() = default;

SDL_Rect X11ModeSwitch::shown() const {
  return SDL_Rect{};
}

bool waylandDriverCanStart() {
  return false;
}

bool fullScreenOnceShown(SDL_Window*) {
  return false;
}

// Does nothing unless the window runs on SDL's Windows driver.
void adaptOnWindows(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS) return;
  HWND handle = info.info.win.window;
  const HICON standard = LoadIcon(nullptr, IDI_APPLICATION);
  // The class icons and WM_SETICON are both set, since SDL sets the window's icons and the class
  // keeps its own.
  SetClassLongPtrW(handle, GCLP_HICON, reinterpret_cast<LONG_PTR>(standard));
  SetClassLongPtrW(handle, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(standard));
  SendMessageW(handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(standard));
  SendMessageW(handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(standard));
  const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
  // Only a captioned window gets the button; SWP_FRAMECHANGED redraws the frame with the new style
  // without moving or resizing it.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    SetWindowLongPtrW(handle, GWL_STYLE, style | WS_MAXIMIZEBOX);
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
}

}  // namespace screen
