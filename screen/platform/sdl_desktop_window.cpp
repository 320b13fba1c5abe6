// A desktop window's forms for the SDL platform (Linux and Windows): the window form, the
// full screen switched by the program itself (X11) or by SDL, or emulated by scaling (a
// Wayland compositor), and the surfaces the display writes into for them. What a window on
// Windows needs beyond SDL is windows_screen.cpp's, and finds nothing to do elsewhere
// (no_windows.cpp).
#include <SDL.h>

#include <cstring>
#include <optional>
#include <vector>

#include "screen/geometry.h"
#include "screen/platform/private/sdl_platform_state.h"
#include "screen/platform/sdl_display_modes.h"
#include "screen/platform/wayland_screen.h"
#include "screen/platform/windows_screen.h"
#include "screen/platform/x11_screen.h"

namespace screen {
namespace {

// Whether the driver shows a full-screen mode by scaling the window to the output rather
// than switching the screen: a Wayland compositor switches no modes, and the display
// mode SDL reports stays the output's own.
bool emulatesModes() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

}  // namespace

bool SdlPlatform::openForm(DisplayForm form) {
  if (!videoStarted_) return false;
  closeForm();
  form_ = form;
  const bool opened = form == DisplayForm::Window ? openWindow() : openFullScreen();
  // A window whose surface SDL cannot give (a screen layout it has no framebuffer for)
  // would stay blank: the form fails instead.
  if (!opened || !prepareSurface()) {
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
  windowId_ = SDL_GetWindowID(window_);
  adaptOnWindows(window_);
  if (arrow_ != nullptr) SDL_SetCursor(arrow_);
  SDL_ShowCursor(SDL_ENABLE);
  SDL_RaiseWindow(window_);
  SDL_StartTextInput();
  clearToBlack();
  return true;
}

bool SdlPlatform::openWindow() {
  topOffset_ = 0;
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             ScreenWidth, ScreenHeight, SDL_WINDOW_SHOWN);
  if (window_ == nullptr) return false;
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
  SDL_SetWindowPosition(window_, desktop.x + (desktop.w - (left + ScreenWidth + right)) / 2 + left,
                        desktop.y + (desktop.h - (top + ScreenHeight + bottom)) / 2 + top);
  return true;
}

bool SdlPlatform::openFullScreen() {
  if (onX11()) return openSwitchedFullScreen();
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
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0 &&
      !(emulatesModes() && fullScreenOnceShown(window_)))
    return false;
  // Showing switches the mode; make sure it is the one asked for. Where the mode is
  // emulated, the window itself has the mode's size and the compositor scales it to the
  // output, as a monitor's own scaler shows a real 800 x 600 mode.
  if (emulatesModes()) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return width == mode->w && height == mode->h;
  }
  SDL_DisplayMode current{};
  return SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &current) == 0 &&
         current.w == mode->w && current.h == mode->h;
}

bool SdlPlatform::openSwitchedFullScreen() {
  // Built hidden, so that the mode is switched before the window first shows.
  window_ = SDL_CreateWindow(title_.c_str(), 0, 0, ScreenWidth, ScreenHeight,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (window_ == nullptr) return false;
  modeSwitch_ = X11ModeSwitch::begin(window_);
  if (!modeSwitch_) return false;
  const SDL_Rect shown = modeSwitch_->shown();
  topOffset_ = pictureTop(shown.h);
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

void SdlPlatform::closeForm() {
  if (window_ == nullptr) return;
  unlockSurface();
  if (form_ == DisplayForm::FullScreen) {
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
  if (shown == nullptr || shown->w < ScreenWidth || shown->h < topOffset_ + ScreenHeight)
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
  if (!prepareSurface()) return;
  SDL_Surface* shown = SDL_GetWindowSurface(window_);
  unlockSurface();
  SDL_FillRect(target_, nullptr, SDL_MapRGB(target_->format, 0, 0, 0));
  if (target_ != shown) SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window_);
  wholeSurfaceDirty_ = false;
}

Surface SdlPlatform::surface() {
  if (!prepareSurface()) return Surface{};
  return Surface{static_cast<std::uint8_t*>(target_->pixels), target_->pitch, targetFormat_,
                 topOffset_};
}

void SdlPlatform::present(int firstLine, int lastLine) {
  if (window_ == nullptr || target_ == nullptr) return;
  unlockSurface();
  SDL_Rect lines{0, topOffset_ + firstLine, ScreenWidth, lastLine - firstLine + 1};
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

// closeForm has taken the window down.
void SdlPlatform::beforeVideoStops() {}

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
