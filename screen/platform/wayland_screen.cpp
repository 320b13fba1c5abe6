#include "screen/platform/wayland_screen.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace screen {
namespace {

// Notes whether the compositor announces a seat among its globals.
void noteGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

void ignoreGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

// Whether the compositor offers a seat now: its globals, asked over a connection of
// this check's own.
bool compositorOffersSeat() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return false;
  bool seat = false;
  static const wl_registry_listener listener{noteGlobal, ignoreGlobalRemoved};
  wl_registry* registry = wl_display_get_registry(display);
  const bool answered = registry != nullptr &&
                        wl_registry_add_listener(registry, &listener, &seat) == 0 &&
                        wl_display_roundtrip(display) >= 0;
  if (registry != nullptr) wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return answered && seat;
}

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

bool waylandDriverCanStart() {
  // A compositor's socket handed over by its parent can be connected to once only: it is
  // left to SDL.
  if (std::getenv("WAYLAND_SOCKET") != nullptr) return true;
  return compositorOffersSeat();
}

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
