// The window systems this build has (CMake adds each one's folder where it is built), and
// the one that serves the video driver SDL started. The only file that knows which systems
// a build has is window_systems.cpp.
#pragma once

#include <memory>
#include <string>

#include "screen/platform/sdl/video_drivers.h"
#include "screen/platform/sdl/window_system.h"

namespace screen {

// Sets up what the build's window systems need before SDL's video starts, whichever then
// starts: X11's error handlers, Windows' hints. Called on the display thread.
void prepareWindowSystems();

// Whether the window system that would serve `driver` can start here: Wayland's only on a
// compositor that answers and offers a seat, and never in a build without it. True for
// every other driver.
bool windowSystemCanStart(VideoDriver driver);

// The window system for the video driver SDL runs, made once SDL's video has started:
// X11's, Wayland's or Windows' for their drivers, the browser's canvas for the page's, a
// desktop window that leaves modes to SDL for any other driver of a desktop build (SDL's
// drawing into memory, the bare KMS/DRM one). Nothing when the build has none for it.
std::unique_ptr<WindowSystem> makeWindowSystem(VideoDriver driver, WindowHost& host,
                                               const std::string& title);

}  // namespace screen
