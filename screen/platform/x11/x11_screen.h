// What X11's window system (x11_window.cpp) does itself on an X11 screen, beyond SDL: the
// full-screen mode switch, the window's visual and scale, XWayland's monitor, X errors.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

namespace screen {

// Makes X errors harmless: Xlib's own handler ends the program at the first request the
// server refuses, with the desktop's mode still switched. Installed before SDL's video
// starts, so that SDL's handler hands on to it; the request that failed is then simply
// not done, and taking the display down goes on with the next step. A connection lost
// (the server ended, or another client closed it) ends the program with
// DisplayLostStatus, the desktop's mode given back first where the server still runs.
void keepXErrorsFromEndingTheProgram();

// Whether the window-system message (SDL_SYSWMEVENT) says that the window no longer exists
// on X11: another client destroyed it (xdotool windowclose). SDL reports nothing of it
// itself. False for anything else and anywhere else.
bool windowGoneOnX11(const SDL_SysWMmsg& message, SDL_Window* window);
// Readies the window for SDL_DestroyWindow when it no longer exists on X11. SDL hides a
// window it still takes for shown before it destroys it, and then waits, without a time
// limit, for the server to report it unmapped; for a window destroyed by another client
// (whose state SDL cannot read any more) that report never comes. One is queued for it,
// which SDL drops unread if it does not wait. Nothing for a window that exists.
void letGoOfGoneWindowOnX11(SDL_Window* window);

// Takes a full-screen window off an X11 screen at once. Leaving full screen while the
// window is still mapped makes SDL wait up to 100 ms for a window manager to answer (with
// none, as on a bare X server, the whole 100 ms), which would delay the end of the
// program; an unmapped window leaves full screen at once. Nothing for a window elsewhere.
void unmapOnX11(SDL_Window* window);

// The id, for SDL's window visual hint, of the X screen's TrueColor visual at its default
// depth; empty when it has none or no X display can be reached. SDL would otherwise take
// a DirectColor visual where the server offers one, and some window managers then draw
// the window's frame black.
std::string trueColorVisualId();

// Where the window's X server only emulates mode switches (XWayland, which marks its
// outputs with the "RANDR Emulation" property): the monitor full screen goes to, its place
// and size on the screen. XWayland takes a switch only for a window already shown, and then
// stretches the mode to the whole monitor, whatever its shape, and smooths it: there the
// program switches nothing and centres the picture on the monitor itself. Nothing on a
// server that switches modes, and anywhere but X11.
std::optional<SDL_Rect> xwaylandMonitor(SDL_Window* window);

// Screen pixels a program pixel takes each way in the window form on an X11 screen: the
// largest whole number not above the desktop's scale, which desktops give X11 programs as
// the resource Xft.dpi (96 is 100 %; GNOME and KDE set 192 at 200 %, for the programs
// XWayland serves too). 1 where none is set, and anywhere but X11.
int x11WindowPixelScale();

// The primary monitor of the window's X screen switched to the full-screen mode, as long
// as this lives. Only that monitor's mode changes: the screen keeps its size and every
// other monitor its mode and place, and window managers keep seeing the monitor as it was,
// so they leave the user's other windows where they are. The layout comes back exactly
// when this ends, and a guardian process gives it back whatever ends the program
// meanwhile (x11_guardian.h).
class X11ModeSwitch {
 public:
  // Switches to the mode chooseFullScreenMode picks from the monitor's modes. Nothing when
  // the window is not on X11, the server cannot switch (no XRandR 1.5) or refuses, or no
  // mode fits.
  static std::unique_ptr<X11ModeSwitch> begin(SDL_Window* window);
  ~X11ModeSwitch();
  X11ModeSwitch(const X11ModeSwitch&) = delete;
  X11ModeSwitch& operator=(const X11ModeSwitch&) = delete;

  // The part of the screen the monitor shows now: its place and the new mode's size.
  SDL_Rect shown() const;

  struct Saved;

 private:
  explicit X11ModeSwitch(std::unique_ptr<Saved> saved);
  std::unique_ptr<Saved> saved_;
};

}  // namespace screen
