// What the Windows program has of its own, run under wine on a private X server: standard
// output byte for byte, Alt+F4, the maximise button, Alt+Enter on the X screen and inside
// a wine virtual desktop, and the line editing of keys typed at the prompt. The whole runs of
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

// Inside a wine virtual desktop of 1024 x 768 (a window on a larger X screen, wine's
// desktop, whose display modes include 800 x 600): full screen makes the desktop 800 x 600
// with the picture filling it; Alt+Enter gives the desktop its 1024 x 768 back with the
// 800 x 600 window form centred in it, frame and all, and the next Alt+Enter goes back to
// full screen; each time the whole picture shows with what was typed.
TEST_F(WineProgram, AltEnterInsideAVirtualDesktop) {
  ASSERT_TRUE(startServer("1280x1024x24"));
  program = Process::start(
      {WINE_RUN, WINE_PREFIX, "explorer", "/desktop=e2e,1024x768", COMBINACIONES_EXE},
      server->environment());
  ASSERT_TRUE(program);
  const std::string desktopTitle = "e2e - Wine desktop";
  const auto desktopIs = [&](int width, int height) {
    const std::optional<WindowInfo> desktop = server->findWindow(desktopTitle);
    return desktop && desktop->x == 0 && desktop->y == 0 && desktop->width == width &&
           desktop->height == height;
  };
  const auto fullScreen = [](const WindowInfo& w) {
    return w.x == 0 && w.y == 0 && w.width == 800 && w.height == 600;
  };
  ASSERT_TRUE(waitUntil([&] { return desktopIs(800, 600); })) << "no 800 x 600 desktop";
  std::optional<WindowInfo> window = waitForWindow(fullScreen);
  ASSERT_TRUE(window) << "no full screen";
  ASSERT_TRUE(waitForFrame(0, 0, 15));
  ASSERT_TRUE(server->type("12"));
  const std::string typed = std::string(lister::Prompt) + "12";
  ASSERT_TRUE(waitUntil([&] { return cells(0, 0).text(4, 1, 59) == typed; }));

  for (const bool toWindow : {true, false}) {
    const unsigned long before = window->id;
    ASSERT_TRUE(server->key("alt+Return"));
    if (toWindow) {
      ASSERT_TRUE(waitUntil([&] { return desktopIs(1024, 768); })) << "the desktop stays small";
      // The window with wine's frame around the picture, the frame centred in the desktop.
      window = waitForWindow([&](const WindowInfo& w) {
        return w.id != before && w.width > 800 && w.height > 600 && w.x == (1024 - w.width) / 2 &&
               w.y == (768 - w.height) / 2;
      });
      ASSERT_TRUE(window) << "no centred window";
      std::optional<std::pair<int, int>> at;
      ASSERT_TRUE(waitUntil([&] { return (at = findPicture(server->screenshot())).has_value(); }))
          << "no picture";
      EXPECT_GT(at->first, window->x);
      EXPECT_GT(at->second, window->y);
      EXPECT_LE(at->first + 800, window->x + window->width);
      EXPECT_LE(at->second + 600, window->y + window->height);
      const std::optional<support::CellGrid> grid = waitForFrame(at->first, at->second, 24);
      ASSERT_TRUE(grid) << "picture incomplete";
      EXPECT_EQ(grid->text(4, 1, 59), typed);
    } else {
      ASSERT_TRUE(waitUntil([&] { return desktopIs(800, 600); })) << "the desktop stays large";
      window = waitForWindow([&](const WindowInfo& w) { return w.id != before && fullScreen(w); });
      ASSERT_TRUE(window) << "no full screen";
      const std::optional<support::CellGrid> grid = waitForFrame(0, 0, 15);
      ASSERT_TRUE(grid) << "picture incomplete";
      EXPECT_EQ(grid->text(4, 1, 59), typed);
    }
  }
  EXPECT_TRUE(program->running());
}

// Keys pressed with xdotool edit the typed count at the prompt, and Enter lists the count
// the edited line gives. After Enter, the echo's five cells before the web address show
// the line as edited, the cells it left blanked; row 34 names the count listed.
struct LineEdit {
  const char* name;
  std::vector<std::string> keys;  // xdotool key names, Enter not among them
  std::string echo;               // row 4, columns 58 to 62
  std::string summary;            // the start of row 34
};

class WineLineEditing : public WineProgram, public ::testing::WithParamInterface<LineEdit> {};

TEST_P(WineLineEditing, EditedCountIsListed) {
  const LineEdit& edit = GetParam();
  ASSERT_TRUE(startAt("800x600x24"));
  ASSERT_TRUE(waitForFrame(0, 0, 15));
  ASSERT_TRUE(waitUntil([&] { return cells(0, 0).text(4, 1, 57) == lister::Prompt; }))
      << "no prompt";
  std::vector<std::string> command{"key", "--delay", "40"};
  command.insert(command.end(), edit.keys.begin(), edit.keys.end());
  command.push_back("Return");
  ASSERT_TRUE(server->xdotool(command));
  EXPECT_TRUE(waitUntil([&] { return cells(0, 0).rowText(34).starts_with(edit.summary); }))
      << "row 34 reads \"" << cells(0, 0).rowText(34) << "\"";
  const support::CellGrid grid = cells(0, 0);
  EXPECT_EQ(grid.text(4, 58, 5), edit.echo);
  EXPECT_EQ(grid.text(4, 63, 36), lister::WebAddress);
  ASSERT_TRUE(server->key("x"));
  EXPECT_EQ(program->waitForExit(WaitTimeout), 0);
}

const LineEdit LineEdits[] = {
    // Left then Backspace takes out the character before the cursor, in the middle.
    {"LeftThenBackspace",
     {"1", "7", "2", "Left", "BackSpace"},
     "12   ",
     " > 924 COMBINACIONES POSIBLES DE 12 "},
    // Home (and Left there, which does nothing), Delete at the start, typing inserts before
    // the rest; End (and Right there, which does nothing) goes back to the end.
    {"HomeDeleteInsertEnd",
     {"2", "0", "Home", "Left", "Delete", "1", "End", "Right", "5", "BackSpace"},
     "10   ",
     " > 210 COMBINACIONES POSIBLES DE 10 "},
    // Escape from the middle of the line blanks all of it; what follows starts afresh.
    {"EscapeBlanksTheLine",
     {"3", "3", "3", "Left", "Escape", "9"},
     "9    ",
     " > 84 COMBINACIONES POSIBLES DE 9 "},
};

INSTANTIATE_TEST_SUITE_P(Keys, WineLineEditing, ::testing::ValuesIn(LineEdits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
