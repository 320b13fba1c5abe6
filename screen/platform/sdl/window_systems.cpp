// The window systems of this build. CMake builds each system's folder only where it is
// built and says so here (COMBINACIONES_WITH_*): a desktop's window on Linux and Windows, X11
// and Wayland on Linux where their libraries are, Windows' under Windows, the canvas in the
// browser.
#include "screen/platform/sdl/window_systems.h"

#include "screen/platform/guardian_entry.h"

#ifdef COMBINACIONES_WITH_DESKTOP
#include "screen/platform/desktop/desktop_window.h"
#endif
#ifdef COMBINACIONES_WITH_X11
#include "screen/platform/x11/x11_window.h"
#endif
#ifdef COMBINACIONES_WITH_WAYLAND
#include "screen/platform/wayland/wayland_window.h"
#endif
#ifdef COMBINACIONES_WITH_WINDOWS
#include "screen/platform/windows/windows_window.h"
#endif
#ifdef COMBINACIONES_WITH_WEB
#include "screen/platform/web/web_canvas.h"
#endif

namespace screen {

void prepareWindowSystems() {
#ifdef COMBINACIONES_WITH_X11
  prepareX11();
#endif
#ifdef COMBINACIONES_WITH_WINDOWS
  prepareWindows();
#endif
}

bool windowSystemCanStart(VideoDriver driver) {
  if (driver != VideoDriver::Wayland) return true;
#ifdef COMBINACIONES_WITH_WAYLAND
  return waylandCanStart();
#else
  // A desktop window of SDL's own on a compositor would be blurred, and could crash as its
  // frame goes (wayland_window.cpp): SDL's next driver is taken instead.
  return false;
#endif
}

std::unique_ptr<WindowSystem> makeWindowSystem(VideoDriver driver, WindowHost& host,
                                               const std::string& title) {
  switch (driver) {
#ifdef COMBINACIONES_WITH_X11
    case VideoDriver::X11:
      return makeX11Window(host, title);
#endif
#ifdef COMBINACIONES_WITH_WAYLAND
    case VideoDriver::Wayland:
      return makeWaylandWindow(host, title);
#endif
#ifdef COMBINACIONES_WITH_WINDOWS
    case VideoDriver::Windows:
      return makeWindowsWindow(host, title);
#endif
#ifdef COMBINACIONES_WITH_WEB
    case VideoDriver::Canvas:
      return makeWebCanvas(host, title);
#endif
    default:
#ifdef COMBINACIONES_WITH_DESKTOP
      return std::make_unique<DesktopWindow>(host, title);
#else
      return nullptr;
#endif
  }
}

// Only X11's mode switch starts a guardian: elsewhere a process never is one.
void guardDesktopWhenAsked(int argc, char* argv[]) {
#ifdef COMBINACIONES_WITH_X11
  guardX11DesktopWhenAsked(argc, argv);
#else
  static_cast<void>(argc);
  static_cast<void>(argv);
#endif
}

}  // namespace screen
