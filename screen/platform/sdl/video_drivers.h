// Which of SDL's video drivers the program lets SDL start: only those that show a picture
// to a person, and never one that would crash as it starts; and which one runs. SDL's
// names for its drivers are read here and nowhere else.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace screen {

// SDL's video drivers as the program tells them apart.
enum class VideoDriver {
  X11,
  Wayland,
  Windows,
  Canvas,    // the browser's (SDL's "emscripten")
  KmsDrm,    // the bare KMS/DRM one, a console's
  NoScreen,  // drawing into memory ("offscreen", "dummy") or input alone ("evdev")
  Other,     // any other, and none
};

// The driver so named, whatever the name's case.
VideoDriver videoDriverNamed(const char* name);

// The name of the video driver SDL runs; empty when none runs.
std::string runningVideoDriverName();
// The video driver SDL runs.
VideoDriver runningVideoDriver();

// The drivers SDL may try, in order, out of `candidates`. When `named` (the person named
// them in SDL's own variable, SDL_VIDEODRIVER) every one named stays, as asked; otherwise
// (SDL's own list) only those that reach a screen: SDL's drawing into memory and its bare
// input driver go. Either way Wayland's goes when `waylandUsable` says it cannot start,
// which is asked only when Wayland's is among them. Names compare as SDL compares them,
// whatever their case. Empty when none is left.
std::vector<std::string> usableVideoDrivers(const std::vector<std::string>& candidates, bool named,
                                            const std::function<bool()>& waylandUsable);

// The list above for this process, comma-separated as SDL reads it: from SDL_VIDEODRIVER
// when it is set, else from SDL's drivers.
std::string screenDrivers();

// Starts SDL's video with the first driver of screenDrivers() that starts and can draw
// into a window; false (SDL's video stopped again) when none can. A driver without a
// framebuffer of its own (Wayland's) draws only through SDL's GL renderer, whose GL
// library (EGL) it loads only then: where that library cannot be loaded (not installed),
// the driver is passed over for the next one, an X display beside the compositor say.
// Tried in the window itself, SDL 2.32 would take the window down on the failed load
// and then take it down a second time, and crash. On the display thread, as every call
// to SDL's video.
bool startVideo();

// Whether the running video driver gives windows a framebuffer of its own. SDL's Linux
// drivers without one are Wayland's and the bare KMS/DRM one.
bool hasNativeFramebuffer();

}  // namespace screen
