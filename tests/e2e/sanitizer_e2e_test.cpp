// The real program built with AddressSanitizer + UndefinedBehaviorSanitizer, or with
// ThreadSanitizer, through the runs a person makes: the frame and n = 7 to the end,
// Alt+Enter and the space bar during a listing, and a signal during a listing. The
// sanitizers stop the program at their first report and write it to standard error; any
// report fails the run, and so does a leak at the end.
#include <csignal>
#include <sstream>

#include "e2e/program_test.h"
#include "lister/lister.h"

namespace e2e {
namespace {

using support::CellGrid;
using namespace std::chrono_literals;

// Sanitized, everything is slower: start-up, drawing, and above all the listing.
constexpr Milliseconds SlowTimeout(20000);
// Where the picture stands on an 800 x 768 screen, in both forms.
constexpr int PictureTop = 84;
// A report ends the program at once with a status of its own.
const std::vector<std::string> ReportOptions{"ASAN_OPTIONS=exitcode=66",
                                             "UBSAN_OPTIONS=print_stacktrace=1",
                                             "TSAN_OPTIONS=halt_on_error=1 exitcode=66"};

// The first line of a sanitizer's report in `errors`, or "".
std::string firstReport(const std::string& errors) {
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);)
    if (line.find("Sanitizer") != std::string::npos ||
        line.find("runtime error") != std::string::npos)
      return line;
  return "";
}

// LeakSanitizer lists the suppressions it used as "count bytes template" lines between
// dashed lines. Each may only ever match a leak made once per process.
std::string suppressionUsedMoreThanOnce(const std::string& errors) {
  const std::size_t table = errors.find("count      bytes template\n");
  if (table == std::string::npos) return "";
  std::istringstream lines(errors.substr(table));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && line.find("---") == std::string::npos) {
    std::istringstream fields(line);
    long count = 0;
    fields >> count;
    if (count != 1) return line;
  }
  return "";
}

class SanitizedRun : public ProgramTest {
 protected:
  // An 800 x 768 screen, where full screen covers it all and the window stands centred with
  // a fixed size, and the program at its prompt.
  bool startAtPrompt() {
    if (!startServer("800x768x16")) return false;
    if (!startProgram(ReportOptions)) return false;
    const bool prompt = waitForFrame(0, PictureTop, 16, SlowTimeout) &&
                        waitUntil([&] { return screen().text(4, 1, 57) == lister::Prompt; });
    EXPECT_TRUE(prompt) << "no prompt";
    return prompt;
  }

  CellGrid screen() { return cells(0, PictureTop); }

  // Types n, waits for its echo, presses Enter.
  bool enterCount(const std::string& n) {
    const std::string echoed = std::string(lister::Prompt) + n;
    const bool typed = server->type(n) && waitUntil([&] {
                         return screen().text(4, 1, static_cast<int>(echoed.size())) == echoed;
                       });
    EXPECT_TRUE(typed) << "no echo of " << n;
    return typed && server->key("Return");
  }

  // Whether the listing grid changes within the timeout while no summary shows.
  bool listingRuns() {
    const auto gridText = [&] {
      const CellGrid grid = screen();
      std::string text;
      for (int row = lister::FirstGridRow; row <= lister::LastGridRow; ++row)
        text += grid.rowText(row);
      return text;
    };
    const std::string before = gridText();
    return waitUntil([&] { return gridText() != before || programEnded(); }, SlowTimeout) &&
           program->running() && screen().rowText(34) == std::string(100, ' ');
  }

  // Alt+Enter, and the window of the other form shows.
  bool switchForm(bool toWindow) {
    const std::optional<WindowInfo> before = waitForWindow();
    if (!before || !server->key("alt+Return")) return false;
    return waitForWindow(
               [&](const WindowInfo& w) { return w.id != before->id && w.fixedSize == toWindow; },
               SlowTimeout)
        .has_value();
  }

  void expectNoReport() {
    const std::string errors = program->errors();
    EXPECT_EQ(firstReport(errors), "") << errors;
    EXPECT_EQ(suppressionUsedMoreThanOnce(errors), "") << errors;
  }

  void expectWindowGone() {
    EXPECT_TRUE(waitUntil([&] { return !server->findWindow(ProgramTitle); }, 2000ms))
        << "the window stays";
  }
};

TEST_F(SanitizedRun, FrameAndSevenElementsToTheEnd) {
  ASSERT_TRUE(startAtPrompt());
  ASSERT_TRUE(enterCount("7"));
  ASSERT_TRUE(waitUntil(
      [&] {
        return screen().text(34, 1, 64) ==
                   " > 7 COMBINACIONES POSIBLES DE 7 ELEMENTOS TOMADOS DE 6 EN 6    " ||
               programEnded();
      },
      SlowTimeout))
      << "no summary";
  EXPECT_EQ(screen().text(12, 2, 12), "020304050607");
  ASSERT_TRUE(server->key("x"));
  EXPECT_EQ(program->waitForExit(SlowTimeout), 0);
  expectWindowGone();
  expectNoReport();
}

// The display thread takes the window down and builds the other form while the listing
// draws; then the space bar ends the run.
TEST_F(SanitizedRun, AltEnterAndTheSpaceBarDuringAListing) {
  ASSERT_TRUE(startAtPrompt());
  ASSERT_TRUE(enterCount("49"));
  ASSERT_TRUE(listingRuns()) << "the listing does not run";
  ASSERT_TRUE(switchForm(true)) << "no window";
  EXPECT_TRUE(listingRuns()) << "the listing stopped in the window";
  ASSERT_TRUE(switchForm(false)) << "no full screen";
  EXPECT_TRUE(listingRuns()) << "the listing stopped in full screen";
  ASSERT_TRUE(server->key("space"));
  EXPECT_EQ(program->waitForExit(SlowTimeout), 0);
  expectWindowGone();
  expectNoReport();
}

// A signal ends the run from the display thread while the listing draws. How the process
// ends is the signal tests' concern; here the desktop must be left as it was (no window)
// and nothing reported.
TEST_F(SanitizedRun, SignalDuringAListing) {
  ASSERT_TRUE(startAtPrompt());
  ASSERT_TRUE(enterCount("49"));
  ASSERT_TRUE(listingRuns()) << "the listing does not run";
  program->signal(SIGINT);
  EXPECT_TRUE(program->waitForExit(SlowTimeout)) << "the program does not end";
  expectWindowGone();
  expectNoReport();
}

// Full screen on Xorg, which switches modes: a guardian of the desktop runs beside the
// program, started from the display thread while the program's thread runs. Alt+Enter and
// back (one guardian dismissed, another started), then n = 7 to the end; and the X
// connection closed under the program (XKillClient), which has the guardian give the
// desktop back and ends the program with status 1. Nothing is reported, and the desktop's
// mode is back each time.
TEST_F(SanitizedRun, GuardedModeSwitchOnXorg) {
  ASSERT_TRUE(startXorg({{"1024x768", "800x600"}, 24}));
  for (const bool killed : {false, true}) {
    const char* what = killed ? "XKillClient" : "a key after the summary";
    ASSERT_TRUE(startProgram(ReportOptions));
    ASSERT_TRUE(waitForFrame(0, 0, 24, SlowTimeout)) << what;
    EXPECT_EQ(server->currentMode(), "800x600") << what;
    if (killed) {
      const std::optional<WindowInfo> window = waitForWindow();
      ASSERT_TRUE(window);
      ASSERT_TRUE(server->xdotool({"windowkill", std::to_string(window->id)}));
      EXPECT_EQ(program->waitForExit(SlowTimeout), 1) << program->errors();
    } else {
      ASSERT_TRUE(switchForm(true)) << "no window";
      ASSERT_TRUE(switchForm(false)) << "no full screen";
      ASSERT_TRUE(waitForFrame(0, 0, 24, SlowTimeout));
      ASSERT_TRUE(server->type("7") && server->key("Return"));
      ASSERT_TRUE(
          waitUntil([&] { return cells(0, 0).rowText(34).starts_with(" > 7 "); }, SlowTimeout))
          << "no summary";
      ASSERT_TRUE(server->key("x"));
      EXPECT_EQ(program->waitForExit(SlowTimeout), 0) << program->errors();
    }
    EXPECT_EQ(server->currentMode(), "1024x768") << what;
    expectNoReport();
  }
}

}  // namespace
}  // namespace e2e
