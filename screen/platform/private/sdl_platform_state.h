// The SDL platform's one object, shared by its files and private to them: what every
// target does alike (sdl_platform.cpp: starting and stopping SDL, events and their
// translation) and the forms of the one target the program is built for, which CMake
// picks: a desktop window's (sdl_desktop_window.cpp: the window, the switched or emulated
// full screen, their surfaces) or the browser's canvas (sdl_web_canvas.cpp). Each target's
// file defines the operations marked as its own below; the rest are defined once.
//
// Everything but the beep runs on the display thread: SDL is started, its window built,
// drawn and polled there and nowhere else.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "screen/base/picture_place.h"
#include "screen/platform/platform.h"
#include "screen/platform/sdl_beep.h"
#include "screen/platform/sdl_keys.h"
#include "screen/platform/sdl_scaled_presenter.h"
#include "screen/platform/x11_screen.h"

namespace screen {

// Whether SDL's running video driver is X11's.
bool onX11();

class SdlPlatform final : public Platform {
 public:
  // Shared (sdl_platform.cpp).
  bool start(const std::string& title) override;
  DisplayForm form() const override { return form_; }
  void stop() override;
  int pollEvents(WindowEvent* events, int capacity) override;
  bool waitForEvent(int timeoutMs) override;
  void wake() override;
  void beep() override { beeper_.beep(); }

  // The target's own.
  bool openForm(DisplayForm form) override;
  void closeForm() override;
  Surface surface() override;
  void present(int firstLine, int lastLine) override;
  void showLineInput(const LineInput& input) override;

 private:
  // The target's own: what stopping does with the window before SDL's video stops, and
  // after; whether the form was switched outside the program since the last look (the
  // browser's page entered or left its full screen); what the key that switches forms
  // (Alt+Enter) does; and what the window's events do to its frame, which a window
  // manager may put around it only after it is shown.
  void beforeVideoStops();
  void afterVideoStopped();
  bool formSwitchedOutside();
  void switchKeyPressed(const SDL_KeyboardEvent& key);
  void settleFrame();

  // A desktop window's (sdl_desktop_window.cpp).
  // Puts the window form's frame in the middle of the desktop; false while the frame's
  // size is not known.
  bool centreFrame();
  bool openFullScreen();
  // The full screen where no mode is switched (Wayland): a window over the whole output,
  // at its own pixels, the picture centred on black at a whole multiple of its size.
  bool openScaledFullScreen();
  // X11's full screen: the program switches the monitor's mode itself, and SDL's window
  // covers the monitor as it does a desktop's.
  bool openSwitchedFullScreen();
  // Full screen where the X server only emulates mode switches (XWayland): the window covers
  // the monitor at its own mode, with the picture in the middle.
  bool openCentredFullScreen(const SDL_Rect& monitor);
  // The kept window (keepsOneWindow_) made the window form; false when it cannot be.
  bool keptWindowAsWindow();
  void unlockSurface();

  // The target's own: builds the window form's window (in the browser, the canvas's);
  // takes the surface the display writes ready for writing, false when it cannot be had
  // or is too small for the picture; clears both to black.
  bool openWindow();
  bool prepareSurface();
  void clearToBlack();

  // Shared (sdl_platform.cpp): readies the window of a form just opened for the user (the
  // pointer, the keyboard's focus and text input) and clears it to black.
  void showOpenedForm();
  // SDL's events into the display's.
  void translate(const SDL_Event& event);
  void translateWindowEvent(const SDL_WindowEvent& event);
  void add(WindowEventKind kind, KeyCode code = 0) { pending_.push_back(WindowEvent{kind, code}); }

  SdlBeeper beeper_;
  SdlKeyTranslator keys_;
  std::string title_;
  bool videoStarted_ = false;
  bool saverWasEnabled_ = true;
  SDL_Cursor* arrow_ = nullptr;

  SDL_Window* window_ = nullptr;
  Uint32 windowId_ = 0;
  // X11's switched mode while the full-screen form is open (a desktop's).
  std::unique_ptr<X11ModeSwitch> modeSwitch_;
  // The form last asked of openForm: the display's one record of it (Platform::form).
  DisplayForm form_ = DisplayForm::Window;
  // One window for the whole run, switched between the forms, rather than one for each
  // form (a desktop's: where SDL draws the frame through libdecor, needsOneWindow).
  bool keepsOneWindow_ = false;
  // Lines above the picture in a full-screen mode taller than it (a desktop's).
  int topOffset_ = 0;
  // Screen pixels a program pixel takes each way in the window form, where the window is
  // made in the screen's pixels and the desktop is scaled (Windows at 200 %, an X11
  // desktop whose Xft.dpi is 192).
  int windowScale_ = 1;
  // Where the picture stands on the target: below the top in a taller mode, a whole
  // multiple of its size in a window on a scaled desktop (a desktop's).
  PicturePlace place_;
  // The picture through a renderer onto a drawable of the screen's pixels, where the
  // desktop scales windows itself (Wayland; a desktop's).
  ScaledPresenter presenter_;
  // Whether the full screen covers a monitor whose mode stays (XWayland), the picture
  // centred on it at a whole multiple of its size (a desktop's).
  bool centredOnMonitor_ = false;
  // Whether the window form's frame stands in the middle of the desktop (a desktop's).
  bool frameCentred_ = true;
  // Set when the window's whole surface, margins of a taller mode included, must be shown
  // again at the next present.
  bool wholeSurfaceDirty_ = false;

  // The surface written this pass: the window's own, or, when its format is not one the
  // display code writes (and always in the browser), a private one of the program's, shown
  // from there at present.
  SDL_Surface* target_ = nullptr;
  SDL_Surface* private_ = nullptr;
  bool targetLocked_ = false;
  PixelFormat targetFormat_ = PixelFormat::Rgb565;

  // Translated events not yet handed out: one SDL event may give several.
  std::vector<WindowEvent> pending_;
  std::size_t pendingTaken_ = 0;
  // SDL may report one close request twice, as a window close and then as a quit.
  bool closeJustReported_ = false;

  // Whether wake, which comes from other threads, may push its event: from the start of
  // SDL's video to its stop.
  std::mutex wakeMutex_;
  bool wakeable_ = false;
  // Whether SDL sleeps on the window system until an event comes (waitForEvent).
  bool waitsForEvents_ = false;
};

}  // namespace screen
