// A Wayland compositor's window system for the SDL platform (wayland_window.cpp), as the
// platform's choice of window system (sdl/window_systems.cpp) sees it. Every quirk of a
// compositor the program knows of is met in wayland_window.cpp.
#pragma once

#include <memory>
#include <string>

#include "screen/platform/sdl/window_system.h"

namespace screen {

// Whether SDL's Wayland driver can start on the compositor the environment names, and
// take keys there: whether a compositor's socket can be named at all, and the compositor
// offers a seat (its input devices). SDL before 2.30 takes the seat for granted as the
// driver starts, and crashes where the compositor offers none (weston's headless backend,
// a kiosk or a remote session before anyone connects); SDL 2.30 and later start there,
// and show a window that no key can reach, so that the run could never end. Either way
// such a compositor is passed over like a display that cannot be reached. False also when
// no compositor answers.
bool waylandCanStart();

// A desktop window on a Wayland compositor, for SDL's Wayland driver. The compositor
// switches no modes and scales windows itself: the program draws on drawables of the
// screen's own pixels through SDL's renderer (ScaledPresenter), the full screen a window
// over the whole output with the picture centred at a whole multiple of its size.
std::unique_ptr<WindowSystem> makeWaylandWindow(WindowHost& host, const std::string& title);

}  // namespace screen
