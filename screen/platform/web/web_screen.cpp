// The page's side of the SDL platform's canvas (web_canvas.cpp): its full screen, drawing
// on it, the picture kept after the end. Every call here runs on the page's
// thread, the display's.
#include "screen/platform/web/web_screen.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>

#include "screen/base/codepage.h"
#include "screen/base/geometry.h"
#include "screen/base/picture_text.h"

namespace screen {
namespace {

// The picture the canvas shows: the surface presentOnCanvas last drew from, until the
// window goes (holdPicture).
const std::uint8_t* shownPixels = nullptr;
// Bytes per line of shownPixels; combinacionesDescribe divides it by 4 to get the pixels in a row,
// four bytes each.
int shownPitch = 0;

void putOnCanvas(const void* pixels, int pitch, int firstLine, int lines) {
  EM_ASM(
      {
        var start = $0 + $2 * $1;
        var bytes = HEAPU8.slice(start, start + $3 * $1);
        var image = new ImageData(new Uint8ClampedArray(bytes.buffer), $1 / 4, $3);
        Module['canvas'].getContext('2d').putImageData(image, 0, $2);
      },
      pixels, pitch, firstLine, lines);
}

}  // namespace

bool pageFullScreen() {
  return EM_ASM_INT({ return document.fullscreenElement ? 1 : 0; }) != 0;
}

// exitFullscreen answers with a promise; the empty catch keeps a refused exit from being reported
// as an unhandled rejection.
void leavePageFullScreen() {
  EM_ASM({
    if (document.fullscreenElement) document.exitFullscreen().catch(function(){});
  });
}

// getContext can throw, which is taken as no usable canvas.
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

// The surface is kept so that combinacionesDescribe and combinacionesShowAgain can read the
// picture later, between passes.
void presentOnCanvas(const void* pixels, int pitch, int firstLine, int lines) {
  shownPixels = static_cast<const std::uint8_t*>(pixels);
  shownPitch = pitch;
  putOnCanvas(pixels, pitch, firstLine, lines);
}

void tellPagePictureShown() {
  EM_ASM({
    if (Module['pictureShown']) Module['pictureShown']();
  });
}

// shownPixels is dropped first: the surface it points into is freed after this, in
// WebCanvas::beforeVideoStops. A canvas of zero width or height keeps no copy.
void holdPicture() {
  shownPixels = nullptr;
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

// The canvas gets back its size, then its picture, and the copy is dropped, so a second call does
// nothing.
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

// Each byte of the line is a code page 437 character, sent to the page as UTF-8.
void tellPageLineInput(const LineInput& input) {
  std::string line;
  for (const char c : input.line)
    appendUtf8(line, unicodeFromCodePage437(static_cast<std::uint8_t>(c)));
  EM_ASM(
      {
        if (Module['lineInput']) Module['lineInput']($0 != 0, $1 != 0, UTF8ToString($2), $3, $4);
      },
      input.reading, input.everRead, line.c_str(), input.row, input.column);
}

}  // namespace screen

extern "C" {

EMSCRIPTEN_KEEPALIVE void combinacionesType(int character) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  event.text.timestamp = SDL_GetTicks();
  std::string text;
  screen::appendUtf8(text, static_cast<char32_t>(character));
  // The event was zeroed and the last byte is never written, so the text stays terminated.
  text.copy(event.text.text, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

EMSCRIPTEN_KEEPALIVE void combinacionesPress(int key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.timestamp = SDL_GetTicks();
  event.key.state = SDL_PRESSED;
  if (key == 13) {
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    event.key.keysym.sym = SDLK_RETURN;
  } else if (key == 8) {
    event.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    event.key.keysym.sym = SDLK_BACKSPACE;
  } else {
    // Keys other than Enter and Backspace push no event.
    return;
  }
  SDL_PushEvent(&event);
}

EMSCRIPTEN_KEEPALIVE void combinacionesDescribe() {
  std::string text;
  // With no picture shown (before the first present, or after holdPicture), Module.shownText is
  // set to an empty string.
  if (screen::shownPixels != nullptr) {
    for (int row = 1; row <= screen::GridRows; ++row) {
      text += screen::pictureRowText(reinterpret_cast<const std::uint32_t*>(screen::shownPixels),
                                     screen::shownPitch / 4, row);
      text += '\n';
    }
  }
  EM_ASM({ Module['shownText'] = UTF8ToString($0); }, text.c_str());
}

EMSCRIPTEN_KEEPALIVE void combinacionesShowAgain() {
  if (screen::shownPixels != nullptr)
    screen::putOnCanvas(screen::shownPixels, screen::shownPitch, 0, screen::ScreenHeight);
}

}  // extern "C"
