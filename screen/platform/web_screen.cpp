// The page's canvas and full screen for the SDL platform; X11's and Wayland's calls find
// nothing to do in the browser (no_x11_wayland.cpp). Every call here runs on the page's
// thread, the display's.
#include "screen/platform/web_screen.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

namespace screen {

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

// Draws like putOnCanvas in the other canvas file, but keeps no record of the surface: lines
// firstLine × pitch onward, pitch / 4 pixels wide, go to canvas row firstLine.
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

// Copies the canvas into a canvas kept on Module, for showHeldPicture; a canvas of zero width or
// height keeps nothing.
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

// Resizing the canvas clears it, so the size is set before the copy is drawn back; the copy is
// then deleted, and a later call without a new holdPicture does nothing.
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
