// Where the screen is neither X11's nor a Wayland compositor's (Windows, the browser), what
// the SDL platform asks of those two (x11_screen.h, wayland_screen.h, and the guardian's
// entry, guardian_entry.h) finds nothing to do.
#include <SDL.h>
#include <SDL_syswm.h>

#include "screen/platform/guardian_entry.h"
#include "screen/platform/wayland/wayland_window.h"
#include "screen/platform/x11/x11_screen.h"

namespace screen {

// No mode is switched here, so no guardian is ever started.
void guardDesktopWhenAsked(int, char*[]) {}

void keepXErrorsFromEndingTheProgram() {}

void unmapOnX11(SDL_Window*) {}

bool windowGoneOnX11(const SDL_SysWMmsg&, SDL_Window*) {
  return false;
}

void letGoOfGoneWindowOnX11(SDL_Window*) {}

std::string trueColorVisualId() {
  return std::string();
}

int x11WindowPixelScale() {
  return 1;
}

std::optional<SDL_Rect> xwaylandMonitor(SDL_Window*) {
  return std::nullopt;
}

struct X11ModeSwitch::Saved {};

std::unique_ptr<X11ModeSwitch> X11ModeSwitch::begin(SDL_Window*) {
  return nullptr;
}

X11ModeSwitch::X11ModeSwitch(std::unique_ptr<Saved> saved) : saved_(std::move(saved)) {}

X11ModeSwitch::~X11ModeSwitch() = default;

SDL_Rect X11ModeSwitch::shown() const {
  return SDL_Rect{};
}

bool waylandDriverCanStart() {
  return false;
}

bool compositorDrawsFrames() {
  return false;
}

bool fullScreenOnceShown(SDL_Window*) {
  return false;
}

}  // namespace screen
