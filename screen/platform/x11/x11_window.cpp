// A desktop window on an X11 screen (x11_window.h): the desktop's window (desktop/) with
// the full screen switched by the program itself, and what X11 needs beyond SDL
// (x11_screen.h).
#include "screen/platform/x11/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <memory>
#include <optional>

#include "screen/base/geometry.h"
#include "screen/base/picture_place.h"
#include "screen/platform/desktop/desktop_window.h"
#include "screen/platform/sdl/display_modes.h"
#include "screen/platform/x11/x11_screen.h"

namespace screen {
namespace {

class X11Window final : public DesktopWindow {
 public:
  X11Window(WindowHost& host, const std::string& title) : DesktopWindow(host, title) {
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, trueColorVisualId().c_str());
    // X's own events, to see the window destroyed by another client (SDL tells nothing of
    // that): the program must never run on without a picture.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }

  bool windowGone(const SDL_SysWMmsg& message) override {
    return window_ != nullptr && windowGoneOnX11(message, window_);
  }

 protected:
  int wantedWindowScale() override { return x11WindowPixelScale(); }
  bool openWindow() override {
    centredOnMonitor_ = false;
    return DesktopWindow::openWindow();
  }
  bool openFullScreen() override;
  // On a monitor whose mode stays, the picture centred at a whole multiple of its size;
  // else as on any desktop.
  PicturePlace pictureOn(const SDL_Surface& shown) const override {
    return centredOnMonitor_ ? fullScreenPlace(shown.w, shown.h) : DesktopWindow::pictureOn(shown);
  }
  // Unmapped first, so that leaving full screen waits for no window manager; the
  // desktop's mode back before the window leaves full screen.
  void beforeLeavingFullScreen() override {
    unmapOnX11(window_);
    modeSwitch_.reset();
  }
  void afterLeavingFullScreen() override { modeSwitch_.reset(); }
  void beforeDestroying() override { letGoOfGoneWindowOnX11(window_); }

 private:
  // Full screen where the X server only emulates mode switches (XWayland): the window covers
  // the monitor at its own mode, with the picture in the middle.
  bool openCentredFullScreen(const SDL_Rect& monitor);
  // The window made `area`'s size and place, then shown full screen: whether it is.
  bool showFullScreenOver(const SDL_Rect& area);

  // The monitor's switched mode while the full-screen form is open.
  std::unique_ptr<X11ModeSwitch> modeSwitch_;
  // Whether the full screen covers a monitor whose mode stays (XWayland), the picture
  // centred on it at a whole multiple of its size.
  bool centredOnMonitor_ = false;
};

// The program switches the monitor's mode itself, and SDL's window covers the monitor as
// it does a desktop's.
bool X11Window::openFullScreen() {
  windowScale_ = 1;
  // Built hidden, so that the mode is switched before the window first shows.
  window_ = SDL_CreateWindow(title_.c_str(), 0, 0, ScreenWidth, ScreenHeight,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (window_ == nullptr) return false;
  if (const std::optional<SDL_Rect> monitor = xwaylandMonitor(window_))
    return openCentredFullScreen(*monitor);
  modeSwitch_ = X11ModeSwitch::begin(window_);
  if (!modeSwitch_) return false;
  const SDL_Rect shown = modeSwitch_->shown();
  topOffset_ = pictureTop(shown.h);
  centredOnMonitor_ = false;
  // The switched mode shows the screen from the monitor's top-left corner: the window
  // covers exactly that. A window manager makes a full-screen window as large as the
  // monitor it knows, whose top-left part then shows; without one (a kiosk, an xinit
  // session) the window stays as it is made. SDL's idea of the monitor stays the
  // desktop's mode, so that its full screen switches nothing.
  return showFullScreenOver(shown);
}

bool X11Window::openCentredFullScreen(const SDL_Rect& monitor) {
  if (monitor.w < ScreenWidth || monitor.h < ScreenHeight) return false;
  topOffset_ = 0;
  centredOnMonitor_ = true;
  // Made the monitor's size before it shows, so that its surface has that size from the
  // first picture on; the window manager keeps a full-screen window so.
  return showFullScreenOver(monitor);
}

bool X11Window::showFullScreenOver(const SDL_Rect& area) {
  SDL_SetWindowPosition(window_, area.x, area.y);
  SDL_SetWindowSize(window_, area.w, area.h);
  if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  SDL_ShowWindow(window_);
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

}  // namespace

void prepareX11() {
  keepXErrorsFromEndingTheProgram();
}

std::unique_ptr<WindowSystem> makeX11Window(WindowHost& host, const std::string& title) {
  return std::make_unique<X11Window>(host, title);
}

}  // namespace screen
