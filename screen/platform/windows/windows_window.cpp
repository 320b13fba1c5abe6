// A desktop window on Windows (windows_window.h): the desktop's window (desktop/), and what
// a window on Windows needs beyond what SDL gives it. SDL's own Windows driver switches
// the display mode.
#include "screen/platform/windows/windows_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <memory>

#include "screen/platform/desktop/desktop_window.h"

namespace screen {
namespace {

// A maximise button: SDL gives a window of fixed size none, and maximising is how the
// window form is switched to full screen there as elsewhere; the window keeps its fixed
// size (no sizing border). And the system's standard application icon: SDL would give the
// window the first icon of the executable, which carries the program's own for Explorer.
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

// Screen pixels a program pixel takes each way in the window form: the largest whole
// number not above the primary monitor's scale (2 at 200 %, 1 at 150 % and 100 %), so
// that the window is 1600 x 1200 at 200 % and each page pixel a 2 x 2 block. The program
// declares that it knows the monitor's pixels (its manifest, SDL's hint), so Windows does
// not enlarge and blur its window itself.
int windowPixelScale() {
  // 96 dots per inch are 100 %; SDL asks the monitor (GetDpiForMonitor) where it can.
  float horizontal = 0;
  if (SDL_GetDisplayDPI(0, nullptr, &horizontal, nullptr) != 0 || horizontal < 96.0f) return 1;
  return static_cast<int>(horizontal / 96.0f + 0.01f);
}

class WindowsWindow final : public DesktopWindow {
 public:
  using DesktopWindow::DesktopWindow;

 protected:
  int wantedWindowScale() override { return windowPixelScale(); }
  void adaptWindow() override { adaptOnWindows(window_); }
};

}  // namespace

void prepareWindows() {
  // Windows scales a program that does not say it knows the screen's pixels, blurring it
  // (1200 x 900 at 150 %): the program says so (its manifest says it too), and makes its
  // window a whole multiple of the picture itself (windowPixelScale).
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  // SDL reports Alt+F4 both as a close request and as the key, whose code is the close
  // request's: the key alone makes one press one close request.
  SDL_SetHintWithPriority(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1", SDL_HINT_OVERRIDE);
}

std::unique_ptr<WindowSystem> makeWindowsWindow(WindowHost& host, const std::string& title) {
  return std::make_unique<WindowsWindow>(host, title);
}

}  // namespace screen
