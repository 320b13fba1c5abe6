#include "support/headless_platform.h"

#include <algorithm>
#include <cstring>

#include "screen/testing.h"

namespace support {

using screen::PixelFormat;
using screen::ScreenWidth;

void HeadlessPlatform::Probe::post(WindowEvent event) {
  std::lock_guard guard(mutex);
  events.push_back(event);
}

std::vector<std::uint32_t> HeadlessPlatform::Probe::picture() {
  std::lock_guard guard(mutex);
  return screen;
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
  if (form == DisplayForm::Window ? probe_->failWindow.load() : probe_->failFullScreen.load())
    return false;
  probe_->form = form;
  probe_->formOpen = true;
  return true;
}

void HeadlessPlatform::closeForm() {
  probe_->formOpen = false;
}

Surface HeadlessPlatform::surface() {
  return Surface{reinterpret_cast<std::uint8_t*>(frame_.data()), ScreenWidth * 4,
                 PixelFormat::Xrgb8888, 0};
}

// The frame is the display thread's own; presenting copies it to where tests read it.
void HeadlessPlatform::present(int firstLine, int lastLine) {
  std::lock_guard guard(probe_->mutex);
  std::copy(frame_.begin() + firstLine * ScreenWidth, frame_.begin() + (lastLine + 1) * ScreenWidth,
            probe_->screen.begin() + firstLine * ScreenWidth);
  ++probe_->presents;
}

int HeadlessPlatform::pollEvents(WindowEvent* events, int capacity) {
  std::lock_guard guard(probe_->mutex);
  int count = 0;
  while (count < capacity && !probe_->events.empty()) {
    events[count++] = probe_->events.front();
    probe_->events.pop_front();
  }
  return count;
}

void HeadlessPlatform::showLineInput(const screen::LineInput& input) {
  std::lock_guard guard(probe_->mutex);
  probe_->toldLineInputs.push_back(input);
}

void pushKeys(const std::vector<screen::KeyCode>& keys) {
  screen::lockDisplay();
  for (const screen::KeyCode key : keys) screen::pushKey(key);
  screen::unlockDisplay();
}

}  // namespace support
