// A desktop's window (desktop_window.h): the window form, the full screen in a mode SDL
// switches, and the surfaces the display writes into for them.
#include "screen/platform/desktop/desktop_window.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "screen/base/geometry.h"
#include "screen/base/picture_place.h"
#include "screen/platform/sdl/display_modes.h"

namespace screen {

bool DesktopWindow::openForm(DisplayForm form) {
  closeForm();
  form_ = form;
  const bool opened = form == DisplayForm::Window ? openWindow() : openFullScreen();
  // A window whose surface SDL cannot give (a screen layout it has no framebuffer for)
  // would stay blank: the form fails instead.
  if (!opened || !preparePicture()) {
    giveUpForm();
    return false;
  }
  adaptWindow();
  host_.formOpened(window_);
  clearToBlack();
  return true;
}

void DesktopWindow::giveUpForm() {
  if (window_ != nullptr) {
    unlockSurface();
    SDL_SetWindowFullscreen(window_, 0);
    afterLeavingFullScreen();
    SDL_DestroyWindow(window_);
    SDL_ResetKeyboard();
  }
  window_ = nullptr;
  target_ = nullptr;
}

// Screen pixels a program pixel takes each way in the window form: as many as the
// desktop's scale gives, as far as the window still fits the primary monitor.
int DesktopWindow::windowScale() {
  const int wanted = wantedWindowScale();
  SDL_Rect monitor{};
  if (wanted == 1 || SDL_GetDisplayBounds(0, &monitor) != 0) return 1;
  return std::clamp(std::min(monitor.w / ScreenWidth, monitor.h / ScreenHeight), 1, wanted);
}

bool DesktopWindow::openWindow() {
  topOffset_ = 0;
  windowScale_ = windowScale();
  window_ =
      SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       ScreenWidth * windowScale_, ScreenHeight * windowScale_, SDL_WINDOW_SHOWN);
  if (window_ == nullptr) return false;
  frameCentred_ = centreFrame();
  return true;
}

bool DesktopWindow::centreFrame() {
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

bool DesktopWindow::openFullScreen() {
  windowScale_ = 1;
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
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) return false;
  // Showing switches the mode; make sure it is the one asked for.
  SDL_DisplayMode current{};
  return SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &current) == 0 &&
         current.w == mode->w && current.h == mode->h;
}

void DesktopWindow::closeForm() {
  if (window_ == nullptr) return;
  unlockSurface();
  if (form_ == DisplayForm::FullScreen) {
    // The picture's area goes black before the desktop's mode comes back.
    if (SDL_Surface* shown = SDL_GetWindowSurface(window_)) {
      SDL_Rect picture{0, 0, ScreenWidth, ScreenHeight};
      SDL_FillRect(shown, &picture, SDL_MapRGB(shown->format, 0, 0, 0));
      SDL_UpdateWindowSurfaceRects(window_, &picture, 1);
    }
    beforeLeavingFullScreen();
    SDL_SetWindowFullscreen(window_, 0);
  }
  beforeDestroying();
  destroyWindow();
}

void DesktopWindow::destroyWindow() {
  SDL_DestroyWindow(window_);
  // Keys held as the window goes are released where no window sees it; SDL would take
  // the next press of them (the next Alt+Enter) for a repeat.
  SDL_ResetKeyboard();
  window_ = nullptr;
  target_ = nullptr;
  if (private_ != nullptr) SDL_FreeSurface(private_);
  private_ = nullptr;
  host_.formClosed();
}

PicturePlace DesktopWindow::pictureOn(const SDL_Surface&) const {
  return PicturePlace{0, topOffset_, ScreenWidth * windowScale_, ScreenHeight * windowScale_};
}

bool DesktopWindow::prepareSurface() {
  if (window_ == nullptr) return false;
  // Asked for each time: SDL makes a new one when the window changes.
  SDL_Surface* shown = SDL_GetWindowSurface(window_);
  if (shown == nullptr) return false;
  place_ = pictureOn(*shown);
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

void DesktopWindow::unlockSurface() {
  if (targetLocked_ && target_ != nullptr) SDL_UnlockSurface(target_);
  targetLocked_ = false;
}

void DesktopWindow::clearToBlack() {
  if (!prepareSurface()) return;
  unlockSurface();
  showBlack(window_, target_);
  wholeSurfaceDirty_ = false;
}

Surface DesktopWindow::surface(bool&) {
  if (!prepareSurface()) return Surface{};
  return Surface{static_cast<std::uint8_t*>(target_->pixels), target_->pitch, targetFormat_,
                 place_};
}

void DesktopWindow::present(int firstLine, int lastLine) {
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

void DesktopWindow::beforeVideoStops() {
  if (window_ == nullptr) return;
  unlockSurface();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  target_ = nullptr;
  if (private_ != nullptr) SDL_FreeSurface(private_);
  private_ = nullptr;
}

void DesktopWindow::settleFrame() {
  if (!frameCentred_ && form_ == DisplayForm::Window) frameCentred_ = centreFrame();
}

}  // namespace screen
