// Platforms with no window system, for tests, benchmarks and fuzzing only: they run the
// whole text screen, display thread included, without a display.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "screen/base/geometry.h"
#include "screen/display/display.h"
#include "screen/platform/platform.h"

namespace support {

using screen::DisplayForm;
using screen::PagePixels;
using screen::Platform;
using screen::Surface;
using screen::WindowEvent;

// The screen is a 32-bit picture in memory, events are whatever a test posts, and a beep
// is only counted.
class HeadlessPlatform : public Platform {
 public:
  // What a test can see and do while the platform runs inside the display.
  struct Probe {
    std::atomic<int> beeps{0};
    std::atomic<int> presents{0};
    // The display thread's rests, and those that ended by a wake (not by an event or the
    // time running out).
    std::atomic<int> rests{0};
    std::atomic<int> wokenRests{0};
    // Whether a rest lasts until an event or a wake however long that takes, past the
    // display's own limit: a test on a busy machine may draw later than that.
    std::atomic<bool> restsWithoutLimit{false};
    std::atomic<bool> failWindow{false};
    std::atomic<bool> failFullScreen{false};
    std::atomic<bool> failStart{false};
    std::atomic<DisplayForm> form{DisplayForm::Window};
    std::atomic<bool> formOpen{false};
    // Screen pixels a page pixel takes each way, as on a screen whose pixels are smaller
    // than the desktop's points; set before the display opens.
    std::atomic<int> scale{1};
    // Whether the screen repeats the picture's pixels into those blocks itself, as a
    // renderer on the graphics processor does: the surface the display writes then stays
    // 800 x 600. Set before the display opens.
    std::atomic<bool> scalesItself{false};

    void post(WindowEvent event);
    // The picture as shown: XRGB pixels, 800 x 600, read under a lock of its own. At a
    // scale above 1 it is the top-left pixel of each page pixel's block.
    std::vector<std::uint32_t> picture();
    // The whole screen as shown, 800 x 600 times the scale each way.
    std::vector<std::uint32_t> screenPixels();

    // What showLineInput was told, in order.
    std::vector<screen::LineInput> lineInputs();

    std::mutex mutex;
    std::condition_variable eventCame;  // with mutex: an event posted, or a wake
    bool woken = false;                 // under mutex: wake called since the last rest
    std::deque<WindowEvent> events;
    std::vector<screen::LineInput> toldLineInputs;
    std::vector<std::uint32_t> screen = std::vector<std::uint32_t>(PagePixels);
    std::vector<std::uint32_t> wholeScreen;  // the whole screen at a scale above 1
  };

  explicit HeadlessPlatform(std::shared_ptr<Probe> probe) : probe_(std::move(probe)) {}

  bool start(const std::string& title) override;
  bool openForm(DisplayForm form) override;
  void closeForm() override;
  DisplayForm form() const override { return form_; }
  void stop() override {}
  Surface surface() override;
  void present(int firstLine, int lastLine) override;
  int pollEvents(WindowEvent* events, int capacity) override;
  bool waitForEvent(int timeoutMs) override;
  void wake() override;
  void showLineInput(const screen::LineInput& input) override;
  void beep() override { ++probe_->beeps; }

 private:
  std::shared_ptr<Probe> probe_;
  DisplayForm form_ = DisplayForm::Window;
  int scale_ = 1;
  bool scalesItself_ = false;
  std::vector<std::uint32_t> frame_ = std::vector<std::uint32_t>(PagePixels);
};

// A headless platform whose screen takes no pixels: with no surface the display thread
// copies no line, so its passes cost nothing and the changed-line flags stay exactly as
// the drawing operations left them.
class ShowsNothingPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  ShowsNothingPlatform() : HeadlessPlatform(std::make_shared<Probe>()) {}
  Surface surface() override { return {}; }
};

// Chooses a headless platform reporting to probe for the displays opened from now on.
template <class Kind = HeadlessPlatform>
void useHeadless(std::shared_ptr<HeadlessPlatform::Probe> probe) {
  screen::usePlatform([probe] { return std::make_unique<Kind>(probe); });
}

// Appends keys to the open display's queue as its thread does, under the display lock.
void pushKeys(const std::vector<screen::KeyCode>& keys);

}  // namespace support
