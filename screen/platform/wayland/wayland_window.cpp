#include "screen/platform/wayland/wayland_window.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace screen {
namespace {

// A global the compositor is asked whether it offers, and whether it does.
struct WantedGlobal {
  const char* interface = nullptr;
  bool offered = false;
};

// Notes whether the compositor announces the wanted global.
void noteGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  auto* wanted = static_cast<WantedGlobal*>(data);
  if (std::strcmp(interface, wanted->interface) == 0) wanted->offered = true;
}

void ignoreGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

// Whether the compositor offers the global named `interface` now: its globals, asked
// over a connection of this check's own.
bool compositorOffers(const char* interface) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return false;
  WantedGlobal wanted{interface};
  static const wl_registry_listener listener{noteGlobal, ignoreGlobalRemoved};
  wl_registry* registry = wl_display_get_registry(display);
  const bool answered = registry != nullptr &&
                        wl_registry_add_listener(registry, &listener, &wanted) == 0 &&
                        wl_display_roundtrip(display) >= 0;
  if (registry != nullptr) wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return answered && wanted.offered;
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
  return compositorOffers(wl_seat_interface.name);
}

bool compositorDrawsFrames() {
  if (std::getenv("WAYLAND_SOCKET") != nullptr) return false;
  return compositorOffers("zxdg_decoration_manager_v1");
}

bool fullScreenOnceShown(SDL_Window* window) {
  roundTrip(window);
  if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  roundTrip(window);
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

}  // namespace screen
