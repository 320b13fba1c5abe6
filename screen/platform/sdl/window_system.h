// One window system's side of the SDL platform: the window in its two forms and the picture
// on it. The SDL platform (sdl_platform.cpp) starts SDL, picks the window system that
// serves the video driver SDL started (window_systems.h), and from then on hands it every
// call of the display's that concerns the window, and the events that concern its frame.
// Each system lives in a folder of its own: a desktop's window (desktop/, which X11's,
// Wayland's and Windows' build on) and the browser's canvas (web/).
//
// Everything here runs on the display thread, as the rest of the SDL platform does.
#pragma once

#include <SDL.h>

#include "screen/platform/platform.h"

namespace screen {

// What a window system tells the SDL platform, which translates the window's events.
class WindowHost {
 public:
  // A form's window has just come up: its events are the program's from now on, and it is
  // made ready for the user (the arrow pointer, the keyboard's focus, text input).
  virtual void formOpened(SDL_Window* window) = 0;
  // The form's window is gone, or stays unseen until the next form: none of its events
  // say anything now.
  virtual void formClosed() = 0;

 protected:
  ~WindowHost() = default;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // As Platform's (platform.h). openForm readies a window it opens (WindowHost::formOpened)
  // and clears it to black; a form opened anew after closeForm is a window anew.
  virtual bool openForm(DisplayForm form) = 0;
  virtual void closeForm() = 0;
  virtual DisplayForm form() const = 0;
  // The surface the display writes into; empty when there is none. `pictureNew` turns true
  // when the picture was made anew, black, since the last call (a new drawable size): the
  // whole page must be copied into it again.
  virtual Surface surface(bool& pictureNew) = 0;
  virtual void present(int firstLine, int lastLine) = 0;
  virtual void showLineInput(const LineInput& input) { static_cast<void>(input); }

  // What stopping does with the window: before SDL's video stops, and after.
  virtual void beforeVideoStops() = 0;
  virtual void afterVideoStopped() {}

  // Whether the form was switched outside the program since the last look (the browser's
  // page entered or left its full screen).
  virtual bool formSwitchedOutside() { return false; }
  // Whether a press of the key that switches forms (Alt+Enter) asks the program to switch.
  virtual bool switchKeyToggles(const SDL_KeyboardEvent& key) = 0;
  // An event of the window came: a window manager may put its frame around the window only
  // after it is shown.
  virtual void settleFrame() {}
  // The window's whole surface, margins included, must be shown again at the next present
  // (it was exposed, restored or resized).
  virtual void showWholeSurfaceNext() = 0;
  // Whether the window-system message (SDL_SYSWMEVENT, which only X11's system asks SDL
  // for) says that another client destroyed the window.
  virtual bool windowGone(const SDL_SysWMmsg& message) {
    static_cast<void>(message);
    return false;
  }
  // Whether the display thread's rest may sleep in SDL's wait for an event, which then
  // sleeps on the window system's connection until an event comes or one is pushed. Where
  // not, the rest is a pass's pause, as if something had come.
  virtual bool restsInEventWait() const { return false; }
};

// Black on the window: the picture the display writes and, where the window shows another
// surface, that one too, then the window's surface shown. What a form just opened shows
// before its first pass.
inline void showBlack(SDL_Window* window, SDL_Surface* picture) {
  SDL_Surface* shown = SDL_GetWindowSurface(window);
  SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 0, 0, 0));
  if (picture != shown) SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
}

}  // namespace screen
