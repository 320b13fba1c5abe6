// What the SDL platform does itself on a Wayland desktop. Only systems with Wayland build
// this file's code.
#pragma once

#include <SDL.h>

namespace screen {

// Whether SDL's Wayland driver can start on the compositor the environment names. SDL
// before 2.30 takes the compositor's seat (its input devices) for granted as the driver
// starts, and crashes where the compositor offers none: a compositor with no keyboard or
// pointer (weston's headless backend, a kiosk or a remote session before anyone
// connects). Such a compositor is then passed over like a display that cannot be
// reached. False also when no compositor answers.
bool waylandDriverCanStart();

// Asks again for full screen over the whole desktop for a window that has just been shown
// and given a picture, and waits for the compositor's answer; true when the window is
// full screen then. Some compositors (sway) grant full screen only to a window with a
// picture, and SDL asks as it shows the window, before it has one, and takes the
// compositor's first answer as a refusal.
bool fullScreenOnceShown(SDL_Window* window);

}  // namespace screen
