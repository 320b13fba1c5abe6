#include "screen/platform/window_icon.h"

#include <SDL.h>

namespace screen {

void setWindowIcon(SDL_Window* window) {
  // SDL only reads the pixels while the call copies them into the window's property.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(WindowIconPixels), WindowIconSize, WindowIconSize, 32,
      WindowIconSize * 4, SDL_PIXELFORMAT_RGB888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace screen
