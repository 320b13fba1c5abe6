#include "screen/display/display.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

#include "screen/base/picture_place.h"
#include "screen/display/display_lock.h"
#include "screen/display/draw_target.h"
#include "screen/display/key_queue.h"
#include "screen/display/pixels.h"
#include "screen/display/private/display_state.h"
#include "screen/platform/platform.h"
#include "screen/system/clock.h"
#include "screen/system/display_thread.h"
#include "screen/system/program.h"

namespace screen {
namespace {

constexpr auto PassPause = std::chrono::milliseconds(10);
constexpr int EventsPerPass = 64;
// The longest rest of the display thread while nothing happens. An ending (a signal) has
// no way to wake it from inside its handler, so it is acted on within this time.
constexpr int RestLimitMs = 500;
// Passes in a row that find nothing to do before the thread rests: half a second.
constexpr int IdlePassesBeforeRest = 50;

// ---------------------------------------------------------------------------------------
// Endings: what asks the program to end from outside (screen/system/program.h)
// ---------------------------------------------------------------------------------------

// The ending caught and not yet acted on, 0 for none, and whether a display thread runs
// that will act on it. The handler and the end of the display thread each write one and
// read the other (sequentially consistent), so at least one of them acts. Acting on it
// ends the process the way the ending would have (endBy), once the display is down or
// when none was up.
std::atomic<int> pendingSignal{0};
std::atomic<bool> displayThreadRuns{false};

void onEndingSignal(int signal) {
  pendingSignal.store(signal);
  // With no display thread, no window is up and nothing is left to restore.
  if (!displayThreadRuns.load()) endBy(signal);
}

// ---------------------------------------------------------------------------------------
// The open display
// ---------------------------------------------------------------------------------------

DisplayForm otherForm(DisplayForm form) {
  return form == DisplayForm::Window ? DisplayForm::FullScreen : DisplayForm::Window;
}

// Everything that belongs to one open display: built by openScreen, and gone, window and
// all, when the object goes. Adding state to the display means adding a member here: to
// DisplayState (private/display_state.h) when the program's thread reads it too.
//
// The program's thread writes the work page, sets changed-line flags and takes keys
// under the display lock; the display thread copies the shown page, clears flags and
// pushes keys under the same lock. Only the display thread touches the platform (but for
// the beep), which keeps the current form, and the activity.
//
// The display thread (screen/system/display_thread.h) runs one state machine in its ticks:
// the window brought up at the first, a refresh pass at each, and the window taken down at
// the first after the display is told to close, an ending comes or no form is left. A pass
// that finds nothing to do (no event, no line to copy) puts the thread to rest: it then
// sleeps until the window has an event or the program's thread wakes it (wake), which the
// first change after the rest does.
class OpenDisplay : public DisplayState {
 public:
  OpenDisplay(std::unique_ptr<Platform> platform, DisplayForm requested, std::string title)
      : platform_(std::move(platform)), requested_(requested), title_(std::move(title)) {}
  OpenDisplay(const OpenDisplay&) = delete;
  OpenDisplay& operator=(const OpenDisplay&) = delete;

  // Starts the display thread and waits until it has the window up in the requested form
  // or, failing that, the other one: true. False when neither could be had; the thread
  // has then ended and left nothing on the screen.
  bool start() {
    std::future<bool> up = started_.get_future();
    running_.store(true, std::memory_order_release);
    displayThreadRuns = true;
    thread_.start([this] { return tick(); }, PassPause,
                  [this] { return platform_->waitForEvent(RestLimitMs); });
    return up.get();
  }

  // The one teardown: the display thread is told to stop, takes the window down at its
  // next tick (whichever way the run ends) and this waits for it.
  ~OpenDisplay() {
    running_.store(false, std::memory_order_release);
    wake();
    thread_.finish();
  }

  // Ends the display thread's rest, or the next one. From the program's thread, which
  // clears `resting` under the display lock first, so that one rest is woken once.
  void wake() {
    platform_->wake();
    thread_.wake();
  }

  // The flags drawing sets: those of the page lines when the work page is the shown one,
  // else none, since nothing drawn then needs copying.
  std::uint8_t* flagsForDrawing() { return work == shown ? changed.data() : nullptr; }
  void beep() { platform_->beep(); }

 private:
  // One tick of the display thread: what is to follow it.
  DisplayThread::Next tick() {
    if (!begun_) {
      begun_ = true;
      up_ = bringUp();
      if (up_) {
        // A raised priority keeps the picture current while the lister keeps a core busy;
        // without the right to raise it, the thread simply runs at the normal one.
        raiseThreadPriority();
        started_.set_value(true);
      }
    }
    if (up_ && goesOn())
      return refreshPass() ? DisplayThread::Next::Tick : DisplayThread::Next::Rest;
    finish();
    return DisplayThread::Next::End;
  }

  bool goesOn() const {
    return running_.load(std::memory_order_acquire) && pendingSignal.load() == 0 && !lost_;
  }

  // Every way out of a display comes here, on the thread that built the window: the
  // failed open, closeScreen, the end of the program and an ending signal.
  void finish() {
    platform_->closeForm();
    platform_->stop();
    // The opening still waits when the window did not come up.
    if (!up_) started_.set_value(false);
    displayThreadRuns = false;
    if (const int signal = pendingSignal.load()) endBy(signal);
    // No form could be set up again: the program does not run on without a picture. Only
    // this thread ends here, with nothing left to take down; the program's thread may be
    // anywhere, so nothing of the process is run down either.
    if (lost_) std::_Exit(DisplayLostStatus);
  }

  bool bringUp() {
    if (!platform_->start(title_)) return false;
    if (!platform_->openForm(requested_) && !platform_->openForm(otherForm(requested_)))
      return false;
    active_ = true;
    return true;
  }

  void flagAllLines() { changed.fill(1); }

  // Copies the flagged lines of the shown page into the screen's surface, converting them.
  // Returns the first and last line copied (first > last when none was).
  std::pair<int, int> copyChangedLines() {
    int first = ScreenHeight, last = -1, copied = 0;
    if (!active_ && platform_->form() == DisplayForm::FullScreen) return {first, last};
    const Surface target = platform_->surface();
    if (target.pixels == nullptr) return {first, last};
    const std::uint16_t* source = page(shown);
    const PicturePlace& place = target.place;
    const bool ownSize = place.width == ScreenWidth && place.height == ScreenHeight;
    std::uint8_t* const origin =
        target.pixels + place.top * target.pitchBytes + place.left * bytesPerPixel(target.format);
    for (int y = 0; y < ScreenHeight; ++y) {
      if (!changed[y]) continue;
      if (ownSize) {
        convertLine(source + y * ScreenWidth, origin + y * target.pitchBytes, ScreenWidth,
                    target.format);
      } else {
        // A larger (or smaller) picture: the line is widened once, then repeated over the
        // screen lines it covers.
        const int top = placeLine(place, y), bottom = placeLine(place, y + 1);
        if (top < bottom) {
          std::uint8_t* const first = origin + top * target.pitchBytes;
          convertWidenedLine(source + y * ScreenWidth, first, place.width, target.format);
          const auto bytes = static_cast<std::size_t>(place.width * bytesPerPixel(target.format));
          for (int line = top + 1; line < bottom; ++line)
            std::memcpy(origin + line * target.pitchBytes, first, bytes);
        }
      }
      changed[y] = 0;
      first = std::min(first, y);
      last = y;
      ++copied;
    }
    copiedLineCount.fetch_add(static_cast<std::uint64_t>(copied), std::memory_order_relaxed);
    return {first, last};
  }

  // Takes the form down and sets up `first`, else `second`; with neither, the display is
  // lost and the thread ends.
  void setFormUp(DisplayForm first, DisplayForm second) {
    platform_->closeForm();
    if (!platform_->openForm(first) && !platform_->openForm(second)) lost_ = true;
    flagAllLines();
    active_ = true;
  }

  void handleEvent(const WindowEvent& event) {
    switch (event.kind) {
      case WindowEventKind::Key:
        keys.push(event.keyCode);
        break;
      case WindowEventKind::CloseRequest:
        keys.push(KeyClose);
        break;
      case WindowEventKind::ToggleForm:
        if (active_) setFormUp(otherForm(platform_->form()), platform_->form());
        break;
      case WindowEventKind::WindowGone:
        // Another client destroyed the window. The run goes on where it was, as after a
        // switch of form that fails: the same form again, its picture whole. Ending the
        // program instead would lose the run to what is no request to end.
        setFormUp(platform_->form(), otherForm(platform_->form()));
        break;
      case WindowEventKind::Activated:
      case WindowEventKind::Deactivated:
        active_ = event.kind == WindowEventKind::Activated;
        flagAllLines();
        break;
      case WindowEventKind::Repaint:
        flagAllLines();
        break;
      case WindowEventKind::Tap:
        // Past its line input the program waits for a key (the listing's space bar, the
        // summary's any key): a tap is the space bar. At the prompt it is no key; the
        // platform brings up its keyboard.
        if (lineInput.everRead && !lineInput.reading) keys.push(KeySpace);
        break;
    }
  }

  // One pass; false when the thread is to rest.
  bool refreshPass();

  // Set before the display thread starts, read by it alone:
  std::unique_ptr<Platform> platform_;
  const DisplayForm requested_;
  const std::string title_;
  // The display thread's own:
  bool begun_ = false;  // the first tick has come
  bool up_ = false;     // the window came up at it
  bool active_ = false;
  bool lost_ = false;   // no form could be set up again
  int idlePasses_ = 0;  // passes in a row that found nothing to do
  // Shared: the opening's answer, set by the display thread once; and whether the display
  // goes on, cleared by the program's thread to close it.
  std::promise<bool> started_;
  std::atomic<bool> running_{false};
  DisplayThread thread_;  // last, so that it goes first
};

DisplayLock displayLock;
std::function<std::unique_ptr<Platform>()> platformFactory;
std::unique_ptr<OpenDisplay> display;
bool titleKnown = false;
std::string title;

bool OpenDisplay::refreshPass() {
  WindowEvent events[EventsPerPass];
  const auto waitStart = std::chrono::steady_clock::now();
  displayLock.lockForDisplay();
  const auto locked = std::chrono::steady_clock::now();
  const std::int64_t waited =
      std::chrono::duration_cast<std::chrono::nanoseconds>(locked - waitStart).count();
  if (waited > longestWaitNanos.load(std::memory_order_relaxed))
    longestWaitNanos.store(waited, std::memory_order_relaxed);
  const long long cpuStart = threadCpuNanos();
  // The window's events first, so that what they ask for (a whole picture after a repaint,
  // an activation or a new form) is on the screen at the end of this pass, not the next.
  const int count = platform_->pollEvents(events, EventsPerPass);
  for (int i = 0; i < count; ++i) handleEvent(events[i]);
  const auto [first, last] = copyChangedLines();
  // Under the lock, so that the line is read as the program's thread left it, uncopied.
  const bool lineTold = lineInputChanged;
  if (lineTold) {
    platform_->showLineInput(lineInput);
    lineInputChanged = false;
  }
  // Nothing came and nothing changed for a while: the thread rests, and the program's
  // thread, which sees this under the lock, wakes it at its next change. The while keeps
  // the passes going through what a window system settles after a change without an event
  // of its own (a compositor's new drawable size, seen only by looking at each pass).
  const bool busy = count > 0 || first <= last || lineTold;
  idlePasses_ = busy ? 0 : idlePasses_ + 1;
  const bool rests = idlePasses_ > IdlePassesBeforeRest;
  resting.store(rests, std::memory_order_relaxed);
  displayLock.unlockForDisplay();
  // The surface belongs to this thread, so it can reach the screen outside the lock.
  if (first <= last) platform_->present(first, last);
  const std::int64_t took = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now() - locked)
                                .count();
  passNanos.fetch_add(took, std::memory_order_relaxed);
  const std::uint64_t pass = passCount.load(std::memory_order_relaxed);
  const long long cpuEnd = threadCpuNanos();
  recentPassCpuNanos[pass % RecentPasses].store(
      static_cast<std::int32_t>(cpuStart < 0 ? -1 : cpuEnd - cpuStart), std::memory_order_relaxed);
  passCount.store(pass + 1, std::memory_order_release);
  return !rests;
}

}  // namespace

std::string windowTitleFor(const std::string& programPath) {
  std::string name = programPath.substr(programPath.find_last_of(pathSeparators()) + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

void usePlatform(std::function<std::unique_ptr<Platform>()> factory) {
  platformFactory = std::move(factory);
}

bool openDisplay(bool fullScreen) {
  if (!titleKnown) {
    title = windowTitleFor(programPath());
    titleKnown = true;
  }
  catchEndings(onEndingSignal);
  if (!platformFactory) {
    std::fputs("combinaciones: a display was opened with no platform chosen (usePlatform)\n",
               stderr);
    std::abort();
  }
  auto opened = std::make_unique<OpenDisplay>(
      platformFactory(), fullScreen ? DisplayForm::FullScreen : DisplayForm::Window, title);
  // A display that does not come up goes the way every display goes: its destructor.
  if (!opened->start()) return false;
  display = std::move(opened);
  return true;
}

bool displayOpen() {
  return display != nullptr;
}

void closeDisplay() {
  if (!display) return;
  if (onDisplayThread()) {
    // The process is ending from the display thread itself: the window system library
    // does that when the connection to the display is lost. Nothing can be taken down
    // any more, and the thread cannot wait for itself: end at once.
    std::_Exit(1);
  }
  display.reset();
}

DrawTarget displayDrawTarget() {
  if (!display) return DrawTarget{nullptr, nullptr, &displayLock, nullptr, nullptr, nullptr};
  return DrawTarget{display->page(display->work),
                    display->flagsForDrawing(),
                    &displayLock,
                    &soundBeep,
                    &display->resting,
                    &wakeDisplay};
}

void wakeDisplay() {
  if (display) display->wake();
}

void lockDisplay() {
  displayLock.lockForProgram();
}

void unlockDisplay(int firstLine, int lastLine) {
  if (firstLine == NoLine) {
    displayLock.unlockForProgram();
    return;
  }
  flagAndUnlock(displayDrawTarget(), firstLine, lastLine);
}

DisplayState* openDisplayState() {
  return display.get();
}

KeyQueue* displayKeyQueue() {
  return display ? &display->keys : nullptr;
}

void setLineInput(bool reading, std::string&& line, int row, int column) {
  if (!display) return;
  displayLock.lockForProgram();
  LineInput& input = display->lineInput;
  input.everRead = input.everRead || (input.reading && !reading);
  input.reading = reading;
  input.line.swap(line);
  input.row = row;
  input.column = column;
  display->lineInputChanged = true;
  const bool wasResting = display->resting.exchange(false, std::memory_order_relaxed);
  displayLock.unlockForProgram();
  if (wasResting) display->wake();
}

void soundBeep() {
  if (display) display->beep();
}

}  // namespace screen
