// In the browser the screen is neither X11's nor a Wayland compositor's: what the SDL
// platform asks of those two (x11_screen.h, wayland_screen.h) finds nothing to do. Every
// call here runs on the page's thread, the display's.
#include "screen/platform/web_screen.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

#include "screen/platform/wayland_screen.h"
#include "screen/platform/x11_screen.h"

namespace screen {

void keepXErrorsFromEndingTheProgram() {}

void unmapOnX11(SDL_Window*) {}

bool windowGoneOnX11(const SDL_SysWMmsg&, SDL_Window*) {
  return false;
}

void letGoOfGoneWindowOnX11(SDL_Window*) {}

std::string trueColorVisualId() {
  return std::string();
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

bool fullScreenOnceShown(SDL_Window*) {
  return false;
}

bool pageFullScreen() {
  return EM_ASM_INT({ return document.fullscreenElement ? 1 : 0; }) != 0;
}

void leavePageFullScreen() {
  EM_ASM({
    if (document.fullscreenElement) document.exitFullscreen().catch(function(){});
  });
}

bool canvasUsable() {
  return EM_ASM_INT({
           var canvas = Module['canvas'];
           try {
             return canvas && canvas.getContext && canvas.getContext('2d') ? 1 : 0;
           } catch (e) {
             return 0;
           }
         }) != 0;
}

void presentOnCanvas(const void* pixels, int pitch, int firstLine, int lines) {
  EM_ASM(
      {
        var start = $0 + $2 * $1;
        var bytes = HEAPU8.slice(start, start + $3 * $1);
        var image = new ImageData(new Uint8ClampedArray(bytes.buffer), $1 / 4, $3);
        Module['canvas'].getContext('2d').putImageData(image, 0, $2);
      },
      pixels, pitch, firstLine, lines);
}

void tellPagePictureShown() {
  EM_ASM({
    if (Module['pictureShown']) Module['pictureShown']();
  });
}

void holdPicture() {
  EM_ASM({
    var canvas = Module['canvas'];
    if (!canvas || !canvas.width || !canvas.height) return;
    var held = document.createElement('canvas');
    held.width = canvas.width;
    held.height = canvas.height;
    held.getContext('2d').drawImage(canvas, 0, 0);
    Module['heldPicture'] = held;
  });
}

void showHeldPicture() {
  EM_ASM({
    var held = Module['heldPicture'];
    var canvas = Module['canvas'];
    if (!held || !canvas) return;
    canvas.width = held.width;
    canvas.height = held.height;
    canvas.getContext('2d').drawImage(held, 0, 0);
    delete Module['heldPicture'];
  });
}

}  // namespace screen
