// A desktop window on a Wayland compositor (wayland_window.h): the desktop's window
// (desktop/) drawn through SDL's renderer at the screen's own pixels, and what the program
// asks the compositor itself, over a connection of its own or the window's.
//
// The compositors' quirks, each met here:
// - One without a seat (weston's headless backend): SDL's driver would crash as it starts,
//   or show a window no key reaches (waylandCanStart).
// - One that draws no frames (mutter, weston): SDL draws them through libdecor, and a
//   window must then live for the whole run (needsOneWindow).
// - One that grants full screen only to a window with a picture (sway): asked again once
//   the window has one (fullScreenOnceShown).
// - One that waits for a window's first picture before it grants full screen: the
//   presenter gives a black one at once.
#include "screen/platform/wayland/wayland_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "screen/base/geometry.h"
#include "screen/platform/desktop/desktop_window.h"
#include "screen/platform/sdl/scaled_presenter.h"

namespace screen {
namespace {

// Whether a Wayland client could name a compositor's socket at all. The Wayland library
// looks for it under XDG_RUNTIME_DIR unless it is handed a socket or an absolute path, and
// without either it writes a complaint to standard error: with no display at all, the
// program's one message line must stay the only output.
bool waylandReachable() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return std::getenv("WAYLAND_SOCKET") != nullptr || (runtime != nullptr && *runtime != '\0') ||
         (display != nullptr && display[0] == '/');
}

// A global the compositor is asked whether it offers, and whether it does.
struct WantedGlobal {
  const char* interface = nullptr;
  bool offered = false;
};

// Notes whether the compositor announces the wanted global.
void noteGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  auto* wanted = static_cast<WantedGlobal*>(data);
  if (std::strcmp(interface, wanted->interface) == 0) wanted->offered = true;
}

void ignoreGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

// Whether the compositor offers the global named `interface` now: its globals, asked
// over a connection of this check's own.
bool compositorOffers(const char* interface) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return false;
  WantedGlobal wanted{interface};
  static const wl_registry_listener listener{noteGlobal, ignoreGlobalRemoved};
  wl_registry* registry = wl_display_get_registry(display);
  const bool answered = registry != nullptr &&
                        wl_registry_add_listener(registry, &listener, &wanted) == 0 &&
                        wl_display_roundtrip(display) >= 0;
  if (registry != nullptr) wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return answered && wanted.offered;
}

// Waits until the compositor has handled every request of the window's connection, and
// lets SDL take in its answers.
void roundTrip(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_WAYLAND)
    wl_display_roundtrip(info.info.wl.display);
  SDL_PumpEvents();
}

// Whether the compositor the environment names draws window frames itself when a client
// asks (it offers the xdg-decoration protocol, as sway does). SDL then asks it for them;
// where it does not (mutter, weston), SDL draws them itself through libdecor. False also
// when no compositor answers.
bool compositorDrawsFrames() {
  if (std::getenv("WAYLAND_SOCKET") != nullptr) return false;
  return compositorOffers("zxdg_decoration_manager_v1");
}

// Whether one window serves the whole run, its form switched in place, rather than one
// window for each form. On a Wayland compositor that draws no frames, SDL 2.26 draws them
// through libdecor and never lets go of a window's frame: it only hides it when the window
// is hidden or destroyed, and the compositor's next word to that frame (a change of focus
// as the next window comes) reaches SDL's handler with the window already freed, which
// crashes. A window that is never destroyed before the end keeps its frame valid. (SDL
// asks the compositor for its frame where it draws one, sway, and libdecor stays allowed.)
bool needsOneWindow() {
  return !compositorDrawsFrames();
}

// Asks again for full screen over the whole desktop for a window that has just been shown
// and given a picture, and waits for the compositor's answer; true when the window is
// full screen then. Some compositors (sway) grant full screen only to a window with a
// picture, and SDL asks as it shows the window, before it has one, and takes the
// compositor's first answer as a refusal.
bool fullScreenOnceShown(SDL_Window* window) {
  roundTrip(window);
  if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  roundTrip(window);
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

class WaylandWindow final : public DesktopWindow {
 public:
  using DesktopWindow::DesktopWindow;

  bool openForm(DisplayForm form) override {
    if (window_ == nullptr) keepsOneWindow_ = needsOneWindow();
    return DesktopWindow::openForm(form);
  }
  void closeForm() override;
  Surface surface(bool& pictureNew) override { return presenter_.surface(pictureNew); }
  void present(int firstLine, int lastLine) override { presenter_.present(firstLine, lastLine); }
  void beforeVideoStops() override {
    presenter_.end();
    DesktopWindow::beforeVideoStops();
  }

 protected:
  bool openWindow() override;
  bool openFullScreen() override;
  // The presenter has taken the window's drawable over as the form opened.
  bool preparePicture() override { return presenter_.active(); }
  void clearToBlack() override { presenter_.showBlack(); }
  void giveUpForm() override;

 private:
  // The kept window (keepsOneWindow_) made the window form; false when it cannot be.
  bool keptWindowAsWindow();

  // The picture through a renderer onto a drawable of the screen's pixels.
  ScaledPresenter presenter_;
  // One window for the whole run, switched between the forms, rather than one for each
  // form (where SDL draws the frame through libdecor, needsOneWindow).
  bool keepsOneWindow_ = false;
};

bool WaylandWindow::openWindow() {
  if (window_ != nullptr) return keptWindowAsWindow();
  // The window asks for a drawable of the screen's own pixels (1600 x 1200 for its
  // 800 x 600 points at a scale of 2), which the presenter fills with whole blocks; the
  // compositor would otherwise enlarge 800 x 600 pixels, blurred.
  window_ =
      SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth,
                       ScreenHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) return false;
  if (!presenter_.begin(window_, DisplayForm::Window)) return false;
  frameCentred_ = centreFrame();
  return true;
}

bool WaylandWindow::keptWindowAsWindow() {
  if (SDL_SetWindowFullscreen(window_, 0) != 0) return false;
  SDL_SetWindowBordered(window_, SDL_TRUE);
  SDL_SetWindowSize(window_, ScreenWidth, ScreenHeight);
  SDL_ShowWindow(window_);
  frameCentred_ = centreFrame();
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width != ScreenWidth || height != ScreenHeight) return false;
  return presenter_.begin(window_, DisplayForm::Window);
}

// No mode is switched: a window over the whole output, at its own pixels, the picture
// centred on black at a whole multiple of its size.
bool WaylandWindow::openFullScreen() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return false;
  // The desktop's own size, not a mode: SDL would emulate a mode by having the compositor
  // stretch an 800 x 600 buffer over the whole output, 16:9 and blurred. Built hidden, so
  // that it first shows full screen.
  if (window_ == nullptr) {
    window_ =
        SDL_CreateWindow(title_.c_str(), bounds.x, bounds.y, bounds.w, bounds.h,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) return false;
  } else {
    SDL_SetWindowBordered(window_, SDL_FALSE);
  }
  if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  SDL_ShowWindow(window_);
  // The presenter gives the window its first picture, black, which some compositors wait
  // for before they grant full screen.
  if (!presenter_.begin(window_, DisplayForm::FullScreen)) return false;
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0 || fullScreenOnceShown(window_);
}

void WaylandWindow::giveUpForm() {
  presenter_.end();
  // The kept window stays, unseen, for the next form.
  if (window_ != nullptr && keepsOneWindow_) return;
  DesktopWindow::giveUpForm();
}

void WaylandWindow::closeForm() {
  if (window_ == nullptr) return;
  presenter_.end();
  if (keepsOneWindow_) {
    // The window stays, to be switched by the next openForm or destroyed as video stops;
    // nothing of it is drawn or reported meanwhile.
    host_.formClosed();
    return;
  }
  // Nothing to give back as it goes: the compositor switched no mode.
  destroyWindow();
}

}  // namespace

bool waylandCanStart() {
  if (!waylandReachable()) return false;
  // A compositor's socket handed over by its parent can be connected to once only: it is
  // left to SDL.
  if (std::getenv("WAYLAND_SOCKET") != nullptr) return true;
  return compositorOffers(wl_seat_interface.name);
}

std::unique_ptr<WindowSystem> makeWaylandWindow(WindowHost& host, const std::string& title) {
  return std::make_unique<WaylandWindow>(host, title);
}

}  // namespace screen
