// The browser's canvas for the SDL platform: the window is the page's 800 x 600 canvas in
// both forms, and the full screen is the page's own, which only the page can enter (on
// Alt+Enter, inside the key's own handler): the program's form follows the page's. The
// page's side of it (its full screen, drawing on the canvas, the picture kept after the
// end) is web_screen.cpp's. Every call here runs on the page's thread, the display's.
#include <SDL.h>

#include "screen/base/geometry.h"
#include "screen/platform/private/sdl_platform_state.h"
#include "screen/platform/web_screen.h"

namespace screen {

bool SdlPlatform::openForm(DisplayForm form) {
  if (!videoStarted_) return false;
  // The full screen can only be followed: the page enters it itself.
  if (form == DisplayForm::FullScreen && !pageFullScreen()) return false;
  if (window_ != nullptr) {
    if (form == DisplayForm::Window) leavePageFullScreen();
    form_ = form;
    wholeSurfaceDirty_ = true;
    return true;
  }
  // The canvas is first set up as the window form; a full screen the page is in already
  // is followed at the next pass (pollEvents).
  if (form == DisplayForm::FullScreen || !canvasUsable()) return false;
  form_ = form;
  if (!openWindow() || !prepareSurface()) {
    if (window_ != nullptr) {
      SDL_SetWindowFullscreen(window_, 0);
      SDL_DestroyWindow(window_);
      SDL_ResetKeyboard();
    }
    window_ = nullptr;
    target_ = nullptr;
    return false;
  }
  showOpenedForm();
  tellPagePictureShown();
  return true;
}

// The canvas, which SDL's window takes; it has no frame to centre.
bool SdlPlatform::openWindow() {
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             ScreenWidth, ScreenHeight, SDL_WINDOW_SHOWN);
  return window_ != nullptr;
}

// The canvas stays until stop(); the full screen is the page's.
void SdlPlatform::closeForm() {
  if (window_ != nullptr && form_ == DisplayForm::FullScreen) leavePageFullScreen();
}

// The canvas is drawn straight from a surface in its own byte order, only the lines that
// changed (present): SDL's web framebuffer would copy and convert the whole canvas in
// JavaScript at every present.
bool SdlPlatform::prepareSurface() {
  if (window_ == nullptr) return false;
  if (private_ == nullptr) {
    private_ =
        SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 32, SDL_PIXELFORMAT_ABGR8888);
    if (private_ == nullptr) return false;
    SDL_FillRect(private_, nullptr, SDL_MapRGBA(private_->format, 0, 0, 0, 255));
  }
  target_ = private_;
  targetFormat_ = PixelFormat::Rgba8888;
  return true;
}

void SdlPlatform::clearToBlack() {
  if (!prepareSurface()) return;
  SDL_Surface* shown = SDL_GetWindowSurface(window_);
  SDL_FillRect(target_, nullptr, SDL_MapRGB(target_->format, 0, 0, 0));
  if (target_ != shown) SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window_);
  wholeSurfaceDirty_ = false;
}

Surface SdlPlatform::surface() {
  if (!prepareSurface()) return Surface{};
  return Surface{static_cast<std::uint8_t*>(target_->pixels), target_->pitch, targetFormat_,
                 PicturePlace{}};
}

void SdlPlatform::present(int firstLine, int lastLine) {
  if (window_ == nullptr || target_ == nullptr) return;
  if (wholeSurfaceDirty_) {
    firstLine = 0;
    lastLine = ScreenHeight - 1;
    wholeSurfaceDirty_ = false;
  }
  presentOnCanvas(private_->pixels, private_->pitch, firstLine, lastLine - firstLine + 1);
}

// The page brings up the phone's keyboard for the line and reads it out (page.js).
void SdlPlatform::showLineInput(const LineInput& input) {
  tellPageLineInput(input);
}

// The canvas stays as the window in both forms until here, and the last picture stays on
// it after: SDL empties it as the window goes.
void SdlPlatform::beforeVideoStops() {
  if (window_ == nullptr) return;
  holdPicture();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  target_ = nullptr;
  if (private_ != nullptr) SDL_FreeSurface(private_);
  private_ = nullptr;
}

void SdlPlatform::afterVideoStopped() {
  showHeldPicture();
}

// The page entered or left the browser's full screen (Alt+Enter, the browser's Esc or
// F11).
bool SdlPlatform::formSwitchedOutside() {
  return window_ != nullptr && pageFullScreen() != (form_ == DisplayForm::FullScreen);
}

// The page has switched already, in the key's own handler; pollEvents follows it.
void SdlPlatform::switchKeyPressed(const SDL_KeyboardEvent&) {}

void SdlPlatform::settleFrame() {}

}  // namespace screen
