// The browser's canvas for the SDL platform: the window is the page's 800 x 600 canvas in
// both forms, and the full screen is the page's own, which only the page can enter (on
// Alt+Enter, inside the key's own handler): the program's form follows the page's. The
// page's side of it (its full screen, drawing on the canvas, the picture kept after the
// end) is web_screen.cpp's. Every call here runs on the page's thread, the display's.
#include "screen/platform/web/web_canvas.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <utility>

#include "screen/base/geometry.h"
#include "screen/platform/web/web_screen.h"

namespace screen {
namespace {

class WebCanvas final : public WindowSystem {
 public:
  WebCanvas(WindowHost& host, std::string title) : host_(host), title_(std::move(title)) {}
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  bool openForm(DisplayForm form) override;
  void closeForm() override;
  DisplayForm form() const override { return form_; }
  Surface surface(bool& pictureNew) override;
  void present(int firstLine, int lastLine) override;
  void showLineInput(const LineInput& input) override;
  void beforeVideoStops() override;
  void afterVideoStopped() override;
  bool formSwitchedOutside() override;
  bool switchKeyToggles(const SDL_KeyboardEvent& key) override;
  void showWholeSurfaceNext() override { wholeSurfaceDirty_ = true; }

 private:
  bool openWindow();
  bool prepareSurface();
  void clearToBlack();

  WindowHost& host_;
  const std::string title_;
  SDL_Window* window_ = nullptr;
  // The form last asked of openForm and granted: the display's one record of it.
  DisplayForm form_ = DisplayForm::Window;
  // Set when the whole canvas must be drawn again at the next present.
  bool wholeSurfaceDirty_ = false;
  // The picture in the canvas's own byte order (PixelFormat::Rgba8888), which the display
  // writes and present draws from.
  SDL_Surface* picture_ = nullptr;
};

bool WebCanvas::openForm(DisplayForm form) {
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
    return false;
  }
  host_.formOpened(window_);
  clearToBlack();
  tellPagePictureShown();
  return true;
}

// The canvas, which SDL's window takes; it has no frame to centre.
bool WebCanvas::openWindow() {
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             ScreenWidth, ScreenHeight, SDL_WINDOW_SHOWN);
  return window_ != nullptr;
}

// The canvas stays until stop(); the full screen is the page's.
void WebCanvas::closeForm() {
  if (window_ != nullptr && form_ == DisplayForm::FullScreen) leavePageFullScreen();
}

// The canvas is drawn straight from a surface in its own byte order, only the lines that
// changed (present): SDL's web framebuffer would copy and convert the whole canvas in
// JavaScript at every present.
bool WebCanvas::prepareSurface() {
  if (window_ == nullptr) return false;
  if (picture_ == nullptr) {
    picture_ =
        SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 32, SDL_PIXELFORMAT_ABGR8888);
    if (picture_ == nullptr) return false;
    SDL_FillRect(picture_, nullptr, SDL_MapRGBA(picture_->format, 0, 0, 0, 255));
  }
  return true;
}

void WebCanvas::clearToBlack() {
  if (!prepareSurface()) return;
  showBlack(window_, picture_);
  wholeSurfaceDirty_ = false;
}

Surface WebCanvas::surface(bool&) {
  if (!prepareSurface()) return Surface{};
  return Surface{static_cast<std::uint8_t*>(picture_->pixels), picture_->pitch,
                 PixelFormat::Rgba8888, PicturePlace{}};
}

void WebCanvas::present(int firstLine, int lastLine) {
  if (window_ == nullptr || picture_ == nullptr) return;
  if (wholeSurfaceDirty_) {
    firstLine = 0;
    lastLine = ScreenHeight - 1;
    wholeSurfaceDirty_ = false;
  }
  presentOnCanvas(picture_->pixels, picture_->pitch, firstLine, lastLine - firstLine + 1);
}

// The page brings up the phone's keyboard for the line and reads it out (page.js).
void WebCanvas::showLineInput(const LineInput& input) {
  tellPageLineInput(input);
}

// The canvas stays as the window in both forms until here, and the last picture stays on
// it after: SDL empties it as the window goes.
void WebCanvas::beforeVideoStops() {
  if (window_ == nullptr) return;
  holdPicture();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (picture_ != nullptr) SDL_FreeSurface(picture_);
  picture_ = nullptr;
}

void WebCanvas::afterVideoStopped() {
  showHeldPicture();
}

// The page entered or left the browser's full screen (Alt+Enter, the browser's Esc or
// F11).
bool WebCanvas::formSwitchedOutside() {
  return window_ != nullptr && pageFullScreen() != (form_ == DisplayForm::FullScreen);
}

// The page has switched already, in the key's own handler; pollEvents follows it.
bool WebCanvas::switchKeyToggles(const SDL_KeyboardEvent&) {
  return false;
}

}  // namespace

std::unique_ptr<WindowSystem> makeWebCanvas(WindowHost& host, const std::string& title) {
  return std::make_unique<WebCanvas>(host, title);
}

}  // namespace screen
