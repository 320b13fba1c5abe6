// A desktop's window (Linux, Windows): the window form, centred on the desktop with its
// frame, at a whole multiple of the picture's size where the desktop is scaled; the full
// screen in a display mode SDL switches; and the window surface the display writes into,
// or a private one of the program's where the surface's format is not one it writes.
//
// As it stands, it serves the drivers the program knows nothing particular of (SDL's
// drawing into memory, the bare KMS/DRM one). The desktops that need more build on it,
// each in its own folder: X11 switches the monitor's mode itself (x11/), a Wayland
// compositor switches none and scales windows itself (wayland/), Windows scales a window
// by the monitor's scale (windows/).
#pragma once

#include <SDL.h>

#include <string>
#include <utility>

#include "screen/base/picture_place.h"
#include "screen/platform/platform.h"
#include "screen/platform/sdl/window_system.h"

namespace screen {

class DesktopWindow : public WindowSystem {
 public:
  DesktopWindow(WindowHost& host, std::string title) : host_(host), title_(std::move(title)) {}
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  bool openForm(DisplayForm form) override;
  void closeForm() override;
  DisplayForm form() const override { return form_; }
  Surface surface(bool& pictureNew) override;
  void present(int firstLine, int lastLine) override;
  // closeForm has taken the window down, but for one kept for the whole run.
  void beforeVideoStops() override;
  // Holding Alt+Enter down does not switch back and forth.
  bool switchKeyToggles(const SDL_KeyboardEvent& key) override { return key.repeat == 0; }
  void settleFrame() override;
  void showWholeSurfaceNext() override { wholeSurfaceDirty_ = true; }
  // SDL's X11 and Windows drivers sleep on the window system's connection.
  bool restsInEventWait() const override { return true; }

 protected:
  // Screen pixels a program pixel should take each way in the window form, as the
  // desktop's scale gives; windowScale() keeps it to what fits the primary monitor.
  virtual int wantedWindowScale() { return 1; }
  // Builds the window form's window; false when it cannot be.
  virtual bool openWindow();
  // Builds the full screen: a window in the display mode chooseFullScreenMode picks, which
  // SDL switches to as the window shows.
  virtual bool openFullScreen();
  // Takes the surface the display writes ready for writing (prepareSurface); false when it
  // cannot be had or is too small for the picture.
  virtual bool preparePicture() { return prepareSurface(); }
  // Where the picture stands on the window's surface `shown`: from the top left, below
  // the margin of a taller mode.
  virtual PicturePlace pictureOn(const SDL_Surface& shown) const;
  // What the system does to a window just opened beyond SDL (Windows' maximise button).
  virtual void adaptWindow() {}
  // Clears the window, the picture and its margins, to black.
  virtual void clearToBlack();
  // Takes down the window of a form that failed to open; nothing is left on screen.
  virtual void giveUpForm();
  // Before a full-screen window leaves full screen as its form closes, its picture black
  // already; and after one whose form failed has left it. Where the program switched the
  // display's mode itself (X11), it is given back here.
  virtual void beforeLeavingFullScreen() {}
  virtual void afterLeavingFullScreen() {}
  // Before the window is destroyed as its form closes.
  virtual void beforeDestroying() {}

  // The window scale for the window form (wantedWindowScale, as far as it fits).
  int windowScale();
  // Puts the window form's frame in the middle of the desktop; false while the frame's
  // size is not known.
  bool centreFrame();
  bool prepareSurface();
  void unlockSurface();
  // Destroys the window of a form closing, and forgets it and its surfaces.
  void destroyWindow();

  WindowHost& host_;
  const std::string title_;
  SDL_Window* window_ = nullptr;
  // The form last asked of openForm: the display's one record of it (Platform::form).
  DisplayForm form_ = DisplayForm::Window;
  // Screen pixels a program pixel takes each way in the window form, where the window is
  // made in the screen's pixels and the desktop is scaled (Windows at 200 %, an X11
  // desktop whose Xft.dpi is 192).
  int windowScale_ = 1;
  // Lines above the picture in a full-screen mode taller than it.
  int topOffset_ = 0;
  // Whether the window form's frame stands in the middle of the desktop.
  bool frameCentred_ = true;
  // Set when the window's whole surface, margins of a taller mode included, must be shown
  // again at the next present.
  bool wholeSurfaceDirty_ = false;

  // Where the picture stands on the surface.
  PicturePlace place_;
  // The surface written this pass: the window's own, or, when its format is not one the
  // display code writes, a private one of the program's, shown from there at present.
  SDL_Surface* target_ = nullptr;
  SDL_Surface* private_ = nullptr;
  bool targetLocked_ = false;
  PixelFormat targetFormat_ = PixelFormat::Rgb565;
};

}  // namespace screen
