// What the Windows program has of its own, run under wine on a private X server: standard
// output byte for byte, Alt+F4, the maximise button and Alt+Enter. The whole runs of
// lister_e2e_test.cpp run on it as well, in the same test program.
#include <string>
#include <vector>

#include "e2e/program_test.h"
#include "lister/lister.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The lines a program wrote, without the carriage returns of a text-mode stream.
std::vector<std::string> linesOf(const std::string& output) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : output) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  return lines;
}

class WineProgram : public ProgramTest {
 protected:
  bool startAt(const std::string& screenSpec, const char* path = COMBINACIONES_PROGRAM) {
    if (!startServer(screenSpec)) return false;
    program = Process::start({path}, server->environment());
    EXPECT_TRUE(program) << "cannot start " << path;
    return program.has_value();
  }
};

// With no display, standard output holds exactly the Linux program's bytes: one line end
// is a carriage return and a line feed, not a carriage return more.
TEST_F(WineProgram, WithNoDisplayWritesTheMessageByteForByte) {
  program = Process::start({COMBINACIONES_PROGRAM}, cleanEnvironment());
  ASSERT_TRUE(program);
  EXPECT_EQ(program->waitForExit(WaitTimeout), 0);
  EXPECT_EQ(program->output(), "Error setting video mode!\r\n");
}

// Alt+F4 is one close request: the key, whose code is the close request's, and no second
// one from the window.
TEST_F(WineProgram, AltF4GivesExactlyOneCloseKey) {
  ASSERT_TRUE(startAt("800x600x24", KEY_ECHO_PROGRAM));
  ASSERT_TRUE(
      waitUntil([&] { return program->output().find("ready") != std::string::npos; }, WaitTimeout));
  ASSERT_TRUE(waitUntil([&] { return server->findWindow("key_echo").has_value(); }));
  ASSERT_TRUE(server->key("alt+F4"));
  ASSERT_TRUE(server->key("a"));
  ASSERT_TRUE(server->key("F12"));
  ASSERT_EQ(program->waitForExit(WaitTimeout), 0);
  EXPECT_EQ(linesOf(program->output()),
            (std::vector<std::string>{"ready", "FF 6B", "61", "FF 86"}));
}

// Alt+Enter switches to the window form and back, each time with the whole picture and
// what was typed so far; asking the window form to maximise switches to full screen, as
// the maximise button does. Full screen is wine's 16-bit mode, which is 5-5-5; the window
// has the screen's own 24 bits.
TEST_F(WineProgram, AltEnterAndTheMaximiseButtonSwitchForms) {
  ASSERT_TRUE(startAt("800x600x24"));
  ASSERT_TRUE(waitForFrame(0, 0, 15));
  const auto fullScreen = [](const WindowInfo& w) { return !w.fixedSize; };
  const auto windowed = [](const WindowInfo& w) { return w.fixedSize; };
  std::optional<WindowInfo> window = waitForWindow(fullScreen);
  ASSERT_TRUE(window) << "no full screen";
  ASSERT_TRUE(server->type("12"));
  const std::string typed = std::string(lister::Prompt) + "12";
  ASSERT_TRUE(waitUntil([&] { return cells(0, 0).text(4, 1, 59) == typed; }));

  for (const bool toWindow : {true, false, true}) {
    const unsigned long before = window->id;
    ASSERT_TRUE(server->key("alt+Return"));
    window = waitForWindow([&](const WindowInfo& w) {
      return w.id != before && (toWindow ? windowed(w) : fullScreen(w));
    });
    ASSERT_TRUE(window) << (toWindow ? "no window" : "no full screen");
    const std::optional<support::CellGrid> grid =
        waitForFrame(window->x, window->y, toWindow ? 24 : 15);
    ASSERT_TRUE(grid) << "picture incomplete";
    EXPECT_EQ(grid->text(4, 1, 59), typed);
  }

  const unsigned long windowed_ = window->id;
  server->announceMaximised(windowed_);
  window = waitForWindow([&](const WindowInfo& w) { return w.id != windowed_ && fullScreen(w); });
  ASSERT_TRUE(window) << "maximising did not switch to full screen";
  ASSERT_TRUE(waitForFrame(0, 0, 15));
  EXPECT_TRUE(program->running());
}

}  // namespace
}  // namespace e2e
