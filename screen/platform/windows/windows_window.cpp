// What a window on Windows needs beyond what SDL gives it; SDL's own Windows driver
// switches the display mode, and X11's and Wayland's calls find nothing to do there
// (no_x11_wayland.cpp).
#include "screen/platform/windows/windows_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace screen {

void adaptOnWindows(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS) return;
  HWND handle = info.info.win.window;
  const HICON standard = LoadIcon(nullptr, IDI_APPLICATION);
  SetClassLongPtrW(handle, GCLP_HICON, reinterpret_cast<LONG_PTR>(standard));
  SetClassLongPtrW(handle, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(standard));
  SendMessageW(handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(standard));
  SendMessageW(handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(standard));
  const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
  if ((style & WS_CAPTION) == WS_CAPTION) {
    SetWindowLongPtrW(handle, GWL_STYLE, style | WS_MAXIMIZEBOX);
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
}

int windowPixelScale() {
  // 96 dots per inch are 100 %; SDL asks the monitor (GetDpiForMonitor) where it can.
  float horizontal = 0;
  if (SDL_GetDisplayDPI(0, nullptr, &horizontal, nullptr) != 0 || horizontal < 96.0f) return 1;
  return static_cast<int>(horizontal / 96.0f + 0.01f);
}

}  // namespace screen
