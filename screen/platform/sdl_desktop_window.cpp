// A desktop window's forms for the SDL platform (Linux and Windows): the window form, the
// full screen switched by the program itself (X11) or by SDL, or, where no mode is
// switched (a Wayland compositor), the picture at a whole multiple of its size centred on
// the output (sdl_scaled_presenter.h), and the surfaces the display writes into for them. What a
// window on Windows needs beyond SDL is windows_screen.cpp's, and finds nothing to do elsewhere
// (no_windows.cpp).
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "screen/base/geometry.h"
#include "screen/base/picture_place.h"
#include "screen/platform/private/sdl_platform_state.h"
#include "screen/platform/sdl_display_modes.h"
#include "screen/platform/wayland_screen.h"
#include "screen/platform/windows_screen.h"
#include "screen/platform/x11_screen.h"

namespace screen {
namespace {

// Whether the desktop, rather than the program, decides how a window's pixels reach the
// screen: a Wayland compositor switches no modes, and scales windows by the output's
// scale. There the program draws on drawables of the screen's own pixels, repeating the
// picture's pixels itself (ScaledPresenter).
bool scalesWindows() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

// Whether one window serves the whole run, its form switched in place, rather than one
// window for each form. On a Wayland compositor that draws no frames, SDL 2.26 draws them
// through libdecor and never lets go of a window's frame: it only hides it when the window
// is hidden or destroyed, and the compositor's next word to that frame (a change of focus
// as the next window comes) reaches SDL's handler with the window already freed, which
// crashes. A window that is never destroyed before the end keeps its frame valid.
bool needsOneWindow() {
  return scalesWindows() && !compositorDrawsFrames();
}

// Screen pixels a program pixel takes each way in the window form: as many as the
// desktop's scale gives (Windows' own, an X11 desktop's Xft.dpi), as far as the window
// still fits the primary monitor. Wayland compositors scale windows themselves.
int desktopWindowScale() {
  const int wanted = onX11() ? x11WindowPixelScale() : windowPixelScale();
  SDL_Rect monitor{};
  if (wanted == 1 || SDL_GetDisplayBounds(0, &monitor) != 0) return 1;
  return std::clamp(std::min(monitor.w / ScreenWidth, monitor.h / ScreenHeight), 1, wanted);
}

}  // namespace

bool SdlPlatform::openForm(DisplayForm form) {
  if (!videoStarted_) return false;
  closeForm();
  if (window_ == nullptr) keepsOneWindow_ = needsOneWindow();
  form_ = form;
  const bool opened = form == DisplayForm::Window ? openWindow() : openFullScreen();
  // A window whose surface SDL cannot give (a screen layout it has no framebuffer for)
  // would stay blank: the form fails instead.
  if (!opened || !(presenter_.active() || prepareSurface())) {
    presenter_.end();
    if (window_ != nullptr && keepsOneWindow_) {
      unlockSurface();
      target_ = nullptr;
      return false;
    }
    if (window_ != nullptr) {
      unlockSurface();
      SDL_SetWindowFullscreen(window_, 0);
      modeSwitch_.reset();
      SDL_DestroyWindow(window_);
      SDL_ResetKeyboard();
    }
    window_ = nullptr;
    target_ = nullptr;
    return false;
  }
  adaptOnWindows(window_);
  showOpenedForm();
  return true;
}

bool SdlPlatform::openWindow() {
  topOffset_ = 0;
  centredOnMonitor_ = false;
  windowScale_ = desktopWindowScale();
  if (window_ != nullptr) return keptWindowAsWindow();
  // Where the desktop scales windows, the window asks for a drawable of the screen's own
  // pixels (1600 x 1200 for its 800 x 600 points at a scale of 2), which the presenter
  // fills with whole blocks; the compositor would otherwise enlarge 800 x 600 pixels,
  // blurred.
  const Uint32 flags = SDL_WINDOW_SHOWN | (scalesWindows() ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             ScreenWidth * windowScale_, ScreenHeight * windowScale_, flags);
  if (window_ == nullptr) return false;
  if (scalesWindows() && !presenter_.begin(window_, DisplayForm::Window)) return false;
  frameCentred_ = centreFrame();
  return true;
}

bool SdlPlatform::centreFrame() {
  // SDL centres the inner area; with a window manager's frame around it, the frame is
  // what stands centred on the desktop. The frame's size is known only once the window
  // manager has taken the window on, which SDL learns from the window's events.
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_Rect desktop{};
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 ||
      top + left + bottom + right == 0 ||
      SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &desktop) != 0)
    return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  SDL_SetWindowPosition(window_, desktop.x + (desktop.w - (left + width + right)) / 2 + left,
                        desktop.y + (desktop.h - (top + height + bottom)) / 2 + top);
  return true;
}

bool SdlPlatform::openFullScreen() {
  windowScale_ = 1;
  if (onX11()) return openSwitchedFullScreen();
  if (scalesWindows()) return openScaledFullScreen();
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
  std::vector<SDL_DisplayMode> modes;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(0, i, &mode) == 0) modes.push_back(mode);
  }
  const std::optional<SDL_DisplayMode> mode = chooseFullScreenMode(modes, desktop);
  if (!mode) return false;
  topOffset_ = pictureTop(mode->h);
  centredOnMonitor_ = false;
  // The switched mode shows the screen from the display's top-left corner, so that is
  // where the window goes. A window manager would move a full-screen window there itself;
  // without one (a kiosk, an xinit session) the window stays where it was made.
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return false;
  // Built hidden, so that the mode is chosen before the window first shows.
  window_ = SDL_CreateWindow(title_.c_str(), bounds.x, bounds.y, mode->w, mode->h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (window_ == nullptr) return false;
  if (SDL_SetWindowDisplayMode(window_, &*mode) != 0) return false;
  if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) return false;
  SDL_ShowWindow(window_);
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) return false;
  // Showing switches the mode; make sure it is the one asked for.
  SDL_DisplayMode current{};
  return SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &current) == 0 &&
         current.w == mode->w && current.h == mode->h;
}

bool SdlPlatform::openScaledFullScreen() {
  topOffset_ = 0;
  centredOnMonitor_ = false;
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

bool SdlPlatform::openSwitchedFullScreen() {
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
  SDL_SetWindowPosition(window_, shown.x, shown.y);
  SDL_SetWindowSize(window_, shown.w, shown.h);
  if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  SDL_ShowWindow(window_);
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool SdlPlatform::keptWindowAsWindow() {
  if (SDL_SetWindowFullscreen(window_, 0) != 0) return false;
  SDL_SetWindowBordered(window_, SDL_TRUE);
  SDL_SetWindowSize(window_, ScreenWidth * windowScale_, ScreenHeight * windowScale_);
  SDL_ShowWindow(window_);
  frameCentred_ = centreFrame();
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width != ScreenWidth * windowScale_ || height != ScreenHeight * windowScale_) return false;
  return !scalesWindows() || presenter_.begin(window_, DisplayForm::Window);
}

bool SdlPlatform::openCentredFullScreen(const SDL_Rect& monitor) {
  if (monitor.w < ScreenWidth || monitor.h < ScreenHeight) return false;
  topOffset_ = 0;
  centredOnMonitor_ = true;
  // Made the monitor's size before it shows, so that its surface has that size from the
  // first picture on; the window manager keeps a full-screen window so.
  SDL_SetWindowPosition(window_, monitor.x, monitor.y);
  SDL_SetWindowSize(window_, monitor.w, monitor.h);
  if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  SDL_ShowWindow(window_);
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlPlatform::closeForm() {
  if (window_ == nullptr) return;
  unlockSurface();
  const bool scaled = presenter_.active();
  presenter_.end();
  if (keepsOneWindow_) {
    // The window stays, to be switched by the next openForm or destroyed as video stops;
    // nothing of it is drawn or reported meanwhile.
    windowId_ = 0;
    target_ = nullptr;
    closeJustReported_ = false;
    return;
  }
  if (form_ == DisplayForm::FullScreen && !scaled) {
    // The picture's area goes black before the desktop's mode comes back.
    if (SDL_Surface* shown = SDL_GetWindowSurface(window_)) {
      SDL_Rect picture{0, 0, ScreenWidth, ScreenHeight};
      SDL_FillRect(shown, &picture, SDL_MapRGB(shown->format, 0, 0, 0));
      SDL_UpdateWindowSurfaceRects(window_, &picture, 1);
    }
    unmapOnX11(window_);
    modeSwitch_.reset();
    SDL_SetWindowFullscreen(window_, 0);
  }
  letGoOfGoneWindowOnX11(window_);
  SDL_DestroyWindow(window_);
  // Keys held as the window goes are released where no window sees it; SDL would take
  // the next press of them (the next Alt+Enter) for a repeat.
  SDL_ResetKeyboard();
  window_ = nullptr;
  windowId_ = 0;
  target_ = nullptr;
  if (private_ != nullptr) SDL_FreeSurface(private_);
  private_ = nullptr;
  closeJustReported_ = false;
}

bool SdlPlatform::prepareSurface() {
  if (window_ == nullptr) return false;
  // Asked for each time: SDL makes a new one when the window changes.
  SDL_Surface* shown = SDL_GetWindowSurface(window_);
  if (shown == nullptr) return false;
  // On a monitor whose mode stays, the picture centred at a whole multiple of its size;
  // else from the top left, below the margin of a taller mode.
  place_ = centredOnMonitor_ ? fullScreenPlace(shown->w, shown->h)
                             : PicturePlace{0, topOffset_, ScreenWidth * windowScale_,
                                            ScreenHeight * windowScale_};
  if (shown == nullptr || shown->w < place_.left + place_.width ||
      shown->h < place_.top + place_.height)
    return false;
  if (const std::optional<PixelFormat> direct = directPixelFormat(shown->format->format)) {
    if (private_ != nullptr) SDL_FreeSurface(private_);
    private_ = nullptr;
    target_ = shown;
    targetFormat_ = *direct;
  } else {
    // Any other layout: the display code writes XRGB8888 and SDL only copies or repacks
    // those 8-bit components, whose low bits are already zero.
    if (private_ == nullptr || private_->w != shown->w || private_->h != shown->h) {
      if (private_ != nullptr) SDL_FreeSurface(private_);
      private_ =
          SDL_CreateRGBSurfaceWithFormat(0, shown->w, shown->h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (private_ == nullptr) return false;
      SDL_SetSurfaceBlendMode(private_, SDL_BLENDMODE_NONE);
      SDL_FillRect(private_, nullptr, 0);
    }
    target_ = private_;
    targetFormat_ = PixelFormat::Xrgb8888;
  }
  if (!targetLocked_ && SDL_MUSTLOCK(target_)) {
    if (SDL_LockSurface(target_) != 0) return false;
    targetLocked_ = true;
  }
  return true;
}

void SdlPlatform::unlockSurface() {
  if (targetLocked_ && target_ != nullptr) SDL_UnlockSurface(target_);
  targetLocked_ = false;
}

void SdlPlatform::clearToBlack() {
  if (presenter_.active()) {
    presenter_.showBlack();
    return;
  }
  if (!prepareSurface()) return;
  SDL_Surface* shown = SDL_GetWindowSurface(window_);
  unlockSurface();
  SDL_FillRect(target_, nullptr, SDL_MapRGB(target_->format, 0, 0, 0));
  if (target_ != shown) SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window_);
  wholeSurfaceDirty_ = false;
}

Surface SdlPlatform::surface() {
  if (presenter_.active()) {
    bool placeChanged = false;
    const Surface picture = presenter_.surface(placeChanged);
    // A new drawable size (the compositor's answer to full screen, a new scale) gives a
    // new, black picture: the whole page is copied into it at the next pass.
    if (placeChanged) add(WindowEventKind::Repaint);
    return picture;
  }
  if (!prepareSurface()) return Surface{};
  return Surface{static_cast<std::uint8_t*>(target_->pixels), target_->pitch, targetFormat_,
                 place_};
}

void SdlPlatform::present(int firstLine, int lastLine) {
  if (presenter_.active()) {
    presenter_.present(firstLine, lastLine);
    return;
  }
  if (window_ == nullptr || target_ == nullptr) return;
  unlockSurface();
  const int top = placeLine(place_, firstLine);
  SDL_Rect lines{place_.left, place_.top + top, place_.width,
                 placeLine(place_, lastLine + 1) - top};
  if (target_ == private_) {
    SDL_Surface* shown = SDL_GetWindowSurface(window_);
    if (shown == nullptr) return;
    SDL_Rect to = lines;
    SDL_BlitSurface(private_, &lines, shown, &to);
  }
  if (wholeSurfaceDirty_) {
    SDL_UpdateWindowSurface(window_);
    wholeSurfaceDirty_ = false;
  } else {
    SDL_UpdateWindowSurfaceRects(window_, &lines, 1);
  }
}

// A desktop window shows the line in its picture alone.
void SdlPlatform::showLineInput(const LineInput&) {}

// closeForm has taken the window down, but for one kept for the whole run.
void SdlPlatform::beforeVideoStops() {
  if (window_ == nullptr) return;
  unlockSurface();
  presenter_.end();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  target_ = nullptr;
  if (private_ != nullptr) SDL_FreeSurface(private_);
  private_ = nullptr;
}

void SdlPlatform::afterVideoStopped() {}

// Only the program switches a desktop window's form.
bool SdlPlatform::formSwitchedOutside() {
  return false;
}

// Holding Alt+Enter down does not switch back and forth.
void SdlPlatform::switchKeyPressed(const SDL_KeyboardEvent& key) {
  if (key.repeat == 0) add(WindowEventKind::ToggleForm);
}

void SdlPlatform::settleFrame() {
  if (!frameCentred_ && form_ == DisplayForm::Window) frameCentred_ = centreFrame();
}

}  // namespace screen
