/*
 * Implements the headless platform over a Probe it shares with the test. The display thread draws
 * into frame_, and present copies the named lines into the probe's pictures under the probe's
 * mutex. Events and wakes meet in the probe's deque and condition variable, where waitForEvent
 * rests and pollEvents drains. openForm sizes the frame from the probe's scale each time the scale
 * differs, so scale and scalesItself must be set before the display opens.
 */
#include "support/headless_platform.h"

#include <algorithm>
#include <cstring>

#include "screen/display/testing.h"

namespace support {

using screen::PixelFormat;
using screen::ScreenWidth;

// The event is pushed under the lock and the notify comes after it is released, so a resting
// waitForEvent finds the event through its predicate.
void HeadlessPlatform::Probe::post(WindowEvent event) {
  {
    std::lock_guard guard(mutex);
    events.push_back(event);
  }
  eventCame.notify_all();
}

std::vector<std::uint32_t> HeadlessPlatform::Probe::picture() {
  std::lock_guard guard(mutex);
  return screen;
}

std::vector<std::uint32_t> HeadlessPlatform::Probe::screenPixels() {
  std::lock_guard guard(mutex);
  // At scale 1 the picture is the whole screen. With a frame already enlarged by the display,
  // present has kept the whole copy in wholeScreen.
  if (scale == 1) return screen;
  if (!scalesItself) return wholeScreen;
  // Repeated here, where the screen is looked at, as a graphics processor does apart from
  // the display thread.
  const int times = scale, width = ScreenWidth * times;
  // At scale 3, for example, width is 2400 and whole pixel (x 5, y 4) takes page pixel (1, 1),
  // index 1 * 800 + 1.
  std::vector<std::uint32_t> whole(screen.size() * static_cast<std::size_t>(times * times));
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const auto y = static_cast<int>(i) / width, x = static_cast<int>(i) % width;
    whole[i] = screen[static_cast<std::size_t>(y / times * ScreenWidth + x / times)];
  }
  return whole;
}

std::vector<screen::LineInput> HeadlessPlatform::Probe::lineInputs() {
  std::lock_guard guard(mutex);
  return toldLineInputs;
}

bool HeadlessPlatform::start(const std::string&) {
  return !probe_->failStart;
}

bool HeadlessPlatform::openForm(DisplayForm form) {
  form_ = form;
  // A failing form returns before the probe is touched, so the probe still reports the last form
  // that opened.
  if (form == DisplayForm::Window ? probe_->failWindow.load() : probe_->failFullScreen.load())
    return false;
  probe_->form = form;
  probe_->formOpen = true;
  // The frame and the whole-screen copy are resized only when the scale changes, and a scale below
  // 1 counts as 1.
  if (scale_ != probe_->scale) {
    scale_ = std::max(1, probe_->scale.load());
    scalesItself_ = probe_->scalesItself;
    frame_.assign(static_cast<std::size_t>(PagePixels * scale_ * scale_), 0);
    std::lock_guard guard(probe_->mutex);
    probe_->wholeScreen.assign(frame_.size(), 0);
  }
  return true;
}

void HeadlessPlatform::closeForm() {
  probe_->formOpen = false;
}

Surface HeadlessPlatform::surface() {
  // When the screen scales itself, the display writes only 800 x 600. Otherwise it writes the
  // enlarged frame, whose pitch is 4 bytes times its width.
  const int written = scalesItself_ ? 1 : scale_;
  return Surface{reinterpret_cast<std::uint8_t*>(frame_.data()), ScreenWidth * written * 4,
                 PixelFormat::Xrgb8888,
                 screen::PicturePlace{0, 0, ScreenWidth * written, screen::ScreenHeight * written}};
}

// The frame is the display thread's own; presenting copies it to where tests read it.
void HeadlessPlatform::present(int firstLine, int lastLine) {
  std::lock_guard guard(probe_->mutex);
  if (scale_ == 1 || scalesItself_) {
    std::copy(frame_.begin() + firstLine * ScreenWidth,
              frame_.begin() + (lastLine + 1) * ScreenWidth,
              probe_->screen.begin() + firstLine * ScreenWidth);
    ++probe_->presents;
    return;
  }
  const int width = ScreenWidth * scale_;
  std::copy(frame_.begin() + firstLine * scale_ * width,
            frame_.begin() + (lastLine + 1) * scale_ * width,
            probe_->wholeScreen.begin() + firstLine * scale_ * width);
  // The picture keeps the top-left pixel of each block: at scale 3, page pixel (x, y) comes from
  // frame row 3y, column 3x.
  for (int y = firstLine; y <= lastLine; ++y)
    for (int x = 0; x < ScreenWidth; ++x)
      probe_->screen[static_cast<std::size_t>(y * ScreenWidth + x)] =
          frame_[static_cast<std::size_t>(y * scale_ * width + x * scale_)];
  ++probe_->presents;
}

int HeadlessPlatform::pollEvents(WindowEvent* events, int capacity) {
  std::lock_guard guard(probe_->mutex);
  // A wake is an event of its own, as on a window system, and taken with the others.
  probe_->woken = false;
  int count = 0;
  // Takes up to capacity events, oldest first; the rest wait for the next poll.
  while (count < capacity && !probe_->events.empty()) {
    events[count++] = probe_->events.front();
    probe_->events.pop_front();
  }
  return count;
}

// The rest as a window system's: an event posted or a wake ends it, whichever comes first.
bool HeadlessPlatform::waitForEvent(int timeoutMs) {
  std::unique_lock guard(probe_->mutex);
  ++probe_->rests;
  const auto ended = [this] { return probe_->woken || !probe_->events.empty(); };
  bool came = true;
  // With restsWithoutLimit the timeout is ignored and came stays true.
  if (probe_->restsWithoutLimit)
    probe_->eventCame.wait(guard, ended);
  else
    came = probe_->eventCame.wait_for(guard, std::chrono::milliseconds(timeoutMs), ended);
  // A rest counts as woken whenever wake was called, even if an event also came.
  if (probe_->woken) ++probe_->wokenRests;
  probe_->woken = false;
  return came;
}

void HeadlessPlatform::wake() {
  {
    std::lock_guard guard(probe_->mutex);
    // Set under the mutex so that the wait's predicate cannot miss it between checking and
    // sleeping.
    probe_->woken = true;
  }
  probe_->eventCame.notify_all();
}

void HeadlessPlatform::showLineInput(const screen::LineInput& input) {
  std::lock_guard guard(probe_->mutex);
  probe_->toldLineInputs.push_back(input);
}

void pushKeys(const std::vector<screen::KeyCode>& keys) {
  // Holding the display lock around all the keys makes them reach the queue together.
  screen::lockDisplay();
  for (const screen::KeyCode key : keys) screen::pushKey(key);
  screen::unlockDisplay();
}

}  // namespace support
