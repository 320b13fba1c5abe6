#include "screen/platform/sdl/scaled_presenter.h"

#include <cstdint>

namespace screen {

bool ScaledPresenter::begin(SDL_Window* window, DisplayForm form) {
  end();
  window_ = window;
  form_ = form;
  // Any renderer that draws into the window: the copies are pixel for pixel, so no
  // renderer's scaling filter ever shows.
  renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window, -1, 0);
  if (renderer_ == nullptr) return false;
  SDL_RendererInfo info;
  accelerated_ =
      SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  bool changed = false;
  if (!fit(changed) || !showBlack()) {
    end();
    return false;
  }
  return true;
}

void ScaledPresenter::end() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (picture_ != nullptr) SDL_FreeSurface(picture_);
  picture_ = nullptr;
  window_ = nullptr;
  drawableWidth_ = drawableHeight_ = 0;
  place_ = PicturePlace{};
}

bool ScaledPresenter::fit(bool& changed) {
  changed = false;
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
  if (picture_ != nullptr && width == drawableWidth_ && height == drawableHeight_) return true;
  changed = true;
  drawableWidth_ = width;
  drawableHeight_ = height;
  PicturePlace place;
  if (form_ == DisplayForm::FullScreen) {
    place = fullScreenPlace(width, height);
  } else {
    // As many pixels a program pixel as the drawable has a point of the window: a 2 x 2
    // block at a desktop scale of 2. At a fractional scale (1.5) the picture takes the
    // 1200 x 900 pixels its 800 x 600 points cover, by nearest neighbour: strokes 1 or 2
    // pixels wide, never a blended edge.
    int points = 0;
    SDL_GetWindowSize(window_, &points, nullptr);
    place = windowPlace(width, height, points);
  }
  if (place.width <= 0 || place.height <= 0) return false;
  // A software renderer would widen the whole picture at every present: the display thread
  // widens only the changed lines instead.
  const bool rendererScales = accelerated_ && place.width % ScreenWidth == 0 &&
                              place.width / ScreenWidth * ScreenHeight == place.height;
  const int pictureWidth = rendererScales ? ScreenWidth : place.width;
  const int pictureHeight = rendererScales ? ScreenHeight : place.height;
  if (picture_ == nullptr || picture_->w != pictureWidth || picture_->h != pictureHeight) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (picture_ != nullptr) SDL_FreeSurface(picture_);
    picture_ = nullptr;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 pictureWidth, pictureHeight);
    if (texture_ == nullptr) return false;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    picture_ =
        SDL_CreateRGBSurfaceWithFormat(0, pictureWidth, pictureHeight, 32, SDL_PIXELFORMAT_RGB888);
    if (picture_ == nullptr) return false;
    SDL_FillRect(picture_, nullptr, 0);
    SDL_UpdateTexture(texture_, nullptr, picture_->pixels, picture_->pitch);
  }
  place_ = place;
  return true;
}

Surface ScaledPresenter::surface(bool& placeChanged) {
  placeChanged = false;
  if (renderer_ == nullptr || !fit(placeChanged)) return Surface{};
  return Surface{static_cast<std::uint8_t*>(picture_->pixels), picture_->pitch,
                 PixelFormat::Xrgb8888, PicturePlace{0, 0, picture_->w, picture_->h}};
}

void ScaledPresenter::present(int firstLine, int lastLine) {
  if (renderer_ == nullptr || texture_ == nullptr) return;
  const PicturePlace picture{0, 0, picture_->w, picture_->h};
  const int top = placeLine(picture, firstLine), bottom = placeLine(picture, lastLine + 1);
  if (bottom > top) {
    const SDL_Rect lines{0, top, picture.width, bottom - top};
    SDL_UpdateTexture(texture_, &lines,
                      static_cast<std::uint8_t*>(picture_->pixels) + top * picture_->pitch,
                      picture_->pitch);
  }
  // The renderer's buffers hold nothing from one present to the next: the whole drawable
  // is drawn each time, black around the picture.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect to{place_.left, place_.top, place_.width, place_.height};
  SDL_RenderCopy(renderer_, texture_, nullptr, &to);
  SDL_RenderPresent(renderer_);
}

bool ScaledPresenter::showBlack() {
  if (renderer_ == nullptr) return false;
  if (picture_ != nullptr) {
    SDL_FillRect(picture_, nullptr, 0);
    SDL_UpdateTexture(texture_, nullptr, picture_->pixels, picture_->pitch);
  }
  if (SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer_) != 0)
    return false;
  SDL_RenderPresent(renderer_);
  return true;
}

}  // namespace screen
