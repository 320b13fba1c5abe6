// What the SDL platform does itself on a Wayland desktop. Only systems with Wayland build
// this file's code.
#pragma once

#include <SDL.h>

namespace screen {

// Whether SDL's Wayland driver can start on the compositor the environment names, and
// take keys there: whether the compositor offers a seat (its input devices). SDL before
// 2.30 takes the seat for granted as the driver starts, and crashes where the compositor
// offers none (weston's headless backend, a kiosk or a remote session before anyone
// connects); SDL 2.30 and later start there, and show a window that no key can reach, so
// that the run could never end. Either way such a compositor is passed over like a
// display that cannot be reached. False also when no compositor answers.
bool waylandDriverCanStart();

// Whether the compositor the environment names draws window frames itself when a client
// asks (it offers the xdg-decoration protocol, as sway does). SDL then asks it for them;
// where it does not (mutter, weston), SDL draws them itself through libdecor. False also
// when no compositor answers.
bool compositorDrawsFrames();

// Asks again for full screen over the whole desktop for a window that has just been shown
// and given a picture, and waits for the compositor's answer; true when the window is
// full screen then. Some compositors (sway) grant full screen only to a window with a
// picture, and SDL asks as it shows the window, before it has one, and takes the
// compositor's first answer as a refusal.
bool fullScreenOnceShown(SDL_Window* window);

}  // namespace screen
