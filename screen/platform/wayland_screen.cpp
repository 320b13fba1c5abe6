#include "screen/platform/wayland_screen.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

namespace screen {
namespace {

// Waits until the compositor has handled every request of the window's connection, and
// lets SDL take in its answers.
void roundTrip(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_WAYLAND)
    wl_display_roundtrip(info.info.wl.display);
  SDL_PumpEvents();
}

}  // namespace

bool fullScreenOnceShown(SDL_Window* window) {
  SDL_Surface* shown = SDL_GetWindowSurface(window);
  if (shown == nullptr) return false;
  SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  roundTrip(window);
  if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) return false;
  roundTrip(window);
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

}  // namespace screen
