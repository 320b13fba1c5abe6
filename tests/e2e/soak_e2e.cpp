// The soak: the real program, built with ThreadSanitizer, through one short run after
// another on a private X server until the time given in COMBINACIONES_SOAK_SECONDS (60 s
// when unset) is up. Each run types random keys at the prompt, then a small n; during the
// listing it presses random keys, Alt+Enter and the close button; it ends the run with a
// key in the final wait, the space bar, the close button or a signal. Every run must end
// as it should with no report from the sanitizer. Not part of the test suite: scripts/soak
// runs it, and it prints what it ran.
//
// The runs follow a random sequence; COMBINACIONES_SOAK_SEED repeats one.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <random>

#include "e2e/program_test.h"
#include "lister/lister.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr Milliseconds SlowTimeout(20000);

// Keys that edit the line or do nothing at the prompt (never Enter), and keys the listing
// takes and ignores (never the space bar).
const char* const PromptKeys[] = {"1",   "2",      "x",   "BackSpace", "Left", "Right", "Home",
                                  "End", "Delete", "Tab", "F1",        "Up",   "Down",  "ctrl+a"};
const char* const ListingKeys[] = {"a", "5", "Return", "Escape", "F10", "Left", "ctrl+c", "Tab"};

struct Tally {
  int runs = 0;
  int endedByKey = 0;
  int endedByCloseButton = 0;
  int endedBySpace = 0;
  int endedBySignal = 0;
  long keys = 0;
  int formSwitches = 0;
  int closeRequests = 0;
  long combinations = 0;
};

long combinationsOf(int n) {
  long c = 1;
  for (int k = 0; k < 6; ++k) c = c * (n - k) / (k + 1);
  return n < 6 ? 0 : c;
}

class Soak : public ProgramTest {
 protected:
  // 800 x 768, where the forms differ: full screen covers it, the window has a fixed size.
  static constexpr int Top = 84;

  support::CellGrid screen() { return cells(0, Top); }

  bool pressKey(const char* key) {
    ++tally.keys;
    return server->key(key);
  }

  // Alt+Enter, waiting for the other form's window: a press sent while the window is
  // being rebuilt would reach no window.
  bool switchForm() {
    const std::optional<WindowInfo> before = waitForWindow();
    if (!before || !server->key("alt+Return")) return false;
    ++tally.formSwitches;
    return waitForWindow([&](const WindowInfo& w) { return w.id != before->id; }, SlowTimeout)
        .has_value();
  }

  bool requestClose() {
    const std::optional<WindowInfo> window = waitForWindow();
    if (!window) return false;
    server->requestClose(window->id);
    ++tally.closeRequests;
    return true;
  }

  // A random key of `keys`, or now and then Alt+Enter or the close button, none of which
  // ends the run at the prompt or during the listing; false when it could not be made.
  bool randomAction(const char* const* keys, std::size_t count) {
    const int roll = static_cast<int>(random() % 10);
    if (roll == 0) return switchForm();
    if (roll == 1) return requestClose();
    return pressKey(keys[random() % count]);
  }

  bool summaryShown(int n) {
    return screen().text(34, 1, 3 + static_cast<int>(std::to_string(combinationsOf(n)).size())) ==
           " > " + std::to_string(combinationsOf(n));
  }

  // One run from start to end; adds a failure and returns false when it goes wrong.
  bool oneRun() {
    if (!startProgram({"TSAN_OPTIONS=halt_on_error=1 exitcode=66"})) return false;
    ++tally.runs;
    const bool prompt = waitForFrame(0, Top, 16, SlowTimeout) &&
                        waitUntil([&] { return screen().text(4, 1, 57) == lister::Prompt; });
    EXPECT_TRUE(prompt) << "run " << tally.runs << ": no prompt";
    if (!prompt) return false;

    for (int i = static_cast<int>(random() % 5); i > 0; --i)
      if (!randomAction(PromptKeys, std::size(PromptKeys))) return false;
    // Whatever was typed goes, then n: 6 to 14 lists up to 3003 combinations, 49 runs
    // until the space bar, the close button in the final wait or a signal stops it.
    const int n = random() % 8 == 0 ? 49 : 6 + static_cast<int>(random() % 9);
    const std::string typed = std::to_string(n);
    if (!pressKey("Escape") || !server->type(typed) || !pressKey("Return")) return false;
    tally.keys += static_cast<long>(typed.size());

    enum class End { Key, CloseButton, Space, Signal };
    End end = End::Key;
    if (n == 49) {
      // A long listing: keys it takes and ignores, switches and close requests while it
      // draws, then the space bar or a signal.
      const bool listing = waitUntil([&] {
        const std::string entry = screen().text(6, 2, 12);
        return std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; });
      });
      EXPECT_TRUE(listing) << "run " << tally.runs << ": the listing does not start";
      if (!listing) return false;
      for (int i = static_cast<int>(random() % 6); i > 0; --i)
        if (!randomAction(ListingKeys, std::size(ListingKeys))) return false;
      end = random() % 2 ? End::Space : End::Signal;
    } else {
      // A short listing is over at once: switches in the final wait, which take no key,
      // then a key or the close button ends it.
      const bool summary =
          waitUntil([&] { return summaryShown(n) || programEnded(); }, SlowTimeout);
      EXPECT_TRUE(summary) << "run " << tally.runs << ": no summary for n = " << n;
      if (!summary) return false;
      tally.combinations += combinationsOf(n);
      for (int i = static_cast<int>(random() % 3); i > 0; --i)
        if (!switchForm()) return false;
      end = random() % 3 == 0 ? End::CloseButton : End::Key;
    }
    switch (end) {
      case End::Key:
        ++tally.endedByKey;
        if (!pressKey("x")) return false;
        break;
      case End::CloseButton:
        ++tally.endedByCloseButton;
        if (!requestClose()) return false;
        break;
      case End::Space:
        ++tally.endedBySpace;
        if (!pressKey("space")) return false;
        break;
      case End::Signal:
        ++tally.endedBySignal;
        program->signal(random() % 2 ? SIGINT : SIGTERM);
        break;
    }
    const std::optional<int> status = program->waitForExit(SlowTimeout);
    EXPECT_TRUE(status.has_value()) << "run " << tally.runs << ": the program does not end";
    if (end != End::Signal) {
      EXPECT_EQ(status, 0) << "run " << tally.runs;
    }
    const std::string errors = program->errors();
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << "run " << tally.runs << ":\n"
                                                           << errors;
    EXPECT_TRUE(waitUntil([&] { return !server->findWindow(ProgramTitle); }, 2000ms))
        << "run " << tally.runs << ": the window stays";
    return !::testing::Test::HasFailure();
  }

  long random() { return static_cast<long>(generator() >> 1); }

  std::mt19937_64 generator;
  Tally tally;
};

TEST_F(Soak, ShortRunsWithRandomKeysFormSwitchesAndCloseRequests) {
  const char* secondsSetting = std::getenv("COMBINACIONES_SOAK_SECONDS");
  const char* seedSetting = std::getenv("COMBINACIONES_SOAK_SEED");
  const auto seconds = std::chrono::seconds(secondsSetting ? std::atol(secondsSetting) : 60);
  const std::uint64_t seed =
      seedSetting ? std::strtoull(seedSetting, nullptr, 10) : std::random_device{}();
  generator.seed(seed);
  ASSERT_TRUE(startServer("800x768x16"));
  const auto deadline = Clock::now() + seconds;
  while (Clock::now() < deadline && oneRun()) program.reset();

  std::cout << "soak (seed " << seed << "): " << tally.runs << " runs in "
            << std::chrono::duration_cast<std::chrono::seconds>(seconds).count()
            << " s: " << tally.endedByKey << " ended by a key in the final wait, "
            << tally.endedByCloseButton << " by the close button, " << tally.endedBySpace
            << " by the space bar during n = 49, " << tally.endedBySignal << " by a signal; "
            << tally.combinations << " combinations listed, " << tally.keys << " keys, "
            << tally.formSwitches << " Alt+Enter switches, " << tally.closeRequests
            << " close requests\n";
}

}  // namespace
}  // namespace e2e
