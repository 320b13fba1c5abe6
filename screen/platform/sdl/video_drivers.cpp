#include "screen/platform/sdl/video_drivers.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>

#include "screen/platform/sdl/subsystems.h"
#include "screen/platform/sdl/window_systems.h"

namespace screen {
namespace {

bool sameName(const std::string& a, const char* b) {
  return SDL_strcasecmp(a.c_str(), b) == 0;
}

// SDL's names for the drivers the program tells apart.
struct DriverName {
  const char* name;
  VideoDriver driver;
};
constexpr DriverName DriverNames[] = {
    {"x11", VideoDriver::X11},         {"wayland", VideoDriver::Wayland},
    {"windows", VideoDriver::Windows}, {"emscripten", VideoDriver::Canvas},
    {"kmsdrm", VideoDriver::KmsDrm},   {"offscreen", VideoDriver::NoScreen},
    {"dummy", VideoDriver::NoScreen},  {"evdev", VideoDriver::NoScreen},
};

// The names in a comma-separated list, empty ones left out.
std::vector<std::string> splitNames(const std::string& list) {
  std::vector<std::string> names;
  std::size_t from = 0;
  while (from <= list.size()) {
    std::size_t comma = list.find(',', from);
    if (comma == std::string::npos) comma = list.size();
    if (comma > from) names.push_back(list.substr(from, comma - from));
    from = comma + 1;
  }
  return names;
}

// The names of a comma-separated list after `name`; empty when it has none.
std::string namesAfter(const std::string& list, const std::string& name) {
  const std::vector<std::string> names = splitNames(list);
  std::string after;
  bool found = false;
  for (const std::string& each : names) {
    if (found) after += (after.empty() ? "" : ",") + each;
    found = found || sameName(each, name.c_str());
  }
  return after;
}

// Whether windows of the running driver can be drawn into: always with a framebuffer of
// the driver's own; else through SDL's GL renderer, whose library must load.
bool canDrawWindows() {
  if (hasNativeFramebuffer()) return true;
  if (SDL_GL_LoadLibrary(nullptr) != 0) return false;
  SDL_GL_UnloadLibrary();
  return true;
}

}  // namespace

VideoDriver videoDriverNamed(const char* name) {
  for (const DriverName& each : DriverNames)
    if (SDL_strcasecmp(name, each.name) == 0) return each.driver;
  return VideoDriver::Other;
}

std::string runningVideoDriverName() {
  const char* name = SDL_GetCurrentVideoDriver();
  return name != nullptr ? name : "";
}

VideoDriver runningVideoDriver() {
  return videoDriverNamed(runningVideoDriverName().c_str());
}

std::vector<std::string> usableVideoDrivers(const std::vector<std::string>& candidates, bool named,
                                            const std::function<bool()>& waylandUsable) {
  std::vector<std::string> usable;
  int waylandAnswer = -1;  // not asked yet
  for (const std::string& name : candidates) {
    const VideoDriver driver = videoDriverNamed(name.c_str());
    if (!named && driver == VideoDriver::NoScreen) continue;
    if (driver == VideoDriver::Wayland) {
      if (waylandAnswer < 0) waylandAnswer = waylandUsable() ? 1 : 0;
      if (waylandAnswer == 0) continue;
    }
    usable.push_back(name);
  }
  return usable;
}

std::string screenDrivers() {
  // SDL's own variable, which would otherwise win over the program's choice as it is: a
  // person who names Wayland's driver (as guides for Wayland desktops advise) gets it
  // only where it can start, as everyone else does.
  const char* named = std::getenv("SDL_VIDEODRIVER");
  std::vector<std::string> candidates;
  if (named != nullptr && *named != '\0') {
    candidates = splitNames(named);
  } else {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) candidates.push_back(SDL_GetVideoDriver(i));
  }
  const std::vector<std::string> usable =
      usableVideoDrivers(candidates, named != nullptr && *named != '\0',
                         [] { return windowSystemCanStart(VideoDriver::Wayland); });
  std::string list;
  for (const std::string& name : usable) list += (list.empty() ? "" : ",") + name;
  return list;
}

bool startVideo() {
  std::string drivers = screenDrivers();
  while (!drivers.empty()) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    const std::lock_guard subsystems(sdlSubsystemLock());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (canDrawWindows()) return true;
    // SDL took the first driver of the list that started: the next try begins after it.
    // SDL as a whole stays, with the hints set for the next try.
    drivers = namesAfter(drivers, runningVideoDriverName());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return false;
}

bool hasNativeFramebuffer() {
  const std::string name = runningVideoDriverName();
  const VideoDriver driver = videoDriverNamed(name.c_str());
  return !name.empty() && driver != VideoDriver::Wayland && driver != VideoDriver::KmsDrm;
}

}  // namespace screen
