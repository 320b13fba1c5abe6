// The picture through SDL's renderer, on a drawable of the screen's own pixels: where the
// desktop scales what a window shows itself (Wayland), the program gives it pixels that
// need no scaling, and repeats the page's pixels into whole blocks of them itself.
//
// Full screen: the window covers the output at its own pixels (a high-DPI drawable of
// 3840 x 2160 at a desktop scale of 2 too), and the picture stands centred on black at
// the largest whole multiple of 800 x 600 that fits (screen/base/picture_place.h). The window
// form: a high-DPI drawable, the picture at as many pixels per program pixel as the
// drawable has per point of the window (2 x 2 at 200 %), centred where the drawable is
// larger than that. Where the renderer is the graphics processor's and the place is a whole
// multiple of the picture (2 or 3 times), the picture stays 800 x 600 and the renderer
// repeats its pixels into blocks by nearest neighbour, which at a whole multiple is exact:
// the display thread then converts only the page's changed lines, no larger. Elsewhere
// (a software renderer, a fractional scale) the renderer only copies, pixel for pixel:
// the display thread has already widened the page's lines into the picture
// (Surface::place). Either way nothing is ever blended.
//
// Everything here runs on the display thread, like the rest of the SDL platform.
#pragma once

#include <SDL.h>

#include "screen/base/picture_place.h"
#include "screen/platform/platform.h"

namespace screen {

class ScaledPresenter {
 public:
  ScaledPresenter() = default;
  ScaledPresenter(const ScaledPresenter&) = delete;
  ScaledPresenter& operator=(const ScaledPresenter&) = delete;
  ~ScaledPresenter() { end(); }

  // Takes the window's drawable over, black; false when SDL gives it no renderer. The
  // window must have been made with SDL_WINDOW_ALLOW_HIGHDPI.
  bool begin(SDL_Window* window, DisplayForm form);
  // Lets go of the renderer; before the window goes.
  void end();
  bool active() const { return renderer_ != nullptr; }

  // The picture the display thread writes: its lines as large as the place on the
  // drawable. `placeChanged` turns true when the drawable has changed size since the last
  // call (the compositor's answer to full screen, a tile): the picture is then new and
  // black, and the whole page must be copied into it again.
  Surface surface(bool& placeChanged);
  // Shows page lines firstLine..lastLine, already in the picture, and the black around.
  void present(int firstLine, int lastLine);
  // Shows the drawable black, the picture included; false when it cannot.
  bool showBlack();

  // Where the picture stands on the drawable, in its pixels.
  const PicturePlace& place() const { return place_; }

 private:
  // Works out the place for the drawable's size as it is now, and makes the picture and
  // its texture when the place has changed; false when they cannot be had.
  bool fit(bool& changed);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // the picture on the renderer's side, the place's size
  SDL_Surface* picture_ = nullptr;  // the picture as the display thread writes it
  // Whether the renderer is the graphics processor's, which repeats the picture's pixels
  // into whole blocks itself (the picture then stays 800 x 600).
  bool accelerated_ = false;
  DisplayForm form_ = DisplayForm::Window;
  int drawableWidth_ = 0;
  int drawableHeight_ = 0;
  PicturePlace place_;
};

}  // namespace screen
