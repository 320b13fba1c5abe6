// What the Windows program has of its own, run under wine on a private X server: standard
// output byte for byte, Alt+F4, the maximise button, Alt+Enter on the X screen and inside
// a wine virtual desktop, the line editing of keys typed at the prompt, and the installer
// with its Start-menu entry and its uninstaller. The whole runs of lister_e2e_test.cpp run
// on it as well, in the same test program.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/picture_figures.h"
#include "e2e/program_test.h"
#include "lister/lister.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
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

// The major version of the wine that runs the tests (8 on Debian 12, 10 on Debian 13).
int wineVersion() {
  const CommandResult result = runCommand({WINE_RUN, WINE_PREFIX, "--version"}, cleanEnvironment());
  const std::string::size_type dash = result.output.find("wine-");
  return dash == std::string::npos ? 0 : std::atoi(result.output.c_str() + dash + 5);
}

// Alt+Enter switches to the window form and back, each time with the whole picture and
// what was typed so far. Full screen is wine's 16-bit mode, which is 5-5-5; the window
// has the screen's own 24 bits.
TEST_F(WineProgram, AltEnterSwitchesForms) {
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
  EXPECT_TRUE(program->running());
}

// Asking the window form to maximise switches to full screen, as the maximise button
// does. The request is a window manager's, as the test gives it on a bare X server; wine
// 10 passes it on to no Windows program (a build with Debian 12's SDL misses it the same
// way), so the case runs under earlier wines (Debian 12's 8).
TEST_F(WineProgram, TheMaximiseButtonSwitchesToFullScreen) {
  if (const int version = wineVersion(); version >= 10)
    GTEST_SKIP() << "wine " << version << " takes no maximise from a stand-in window manager";
  ASSERT_TRUE(startAt("800x600x24"));
  ASSERT_TRUE(waitForFrame(0, 0, 15));
  std::optional<WindowInfo> window = waitForWindow();
  ASSERT_TRUE(window) << "no full screen";
  const unsigned long fullScreenId = window->id;
  ASSERT_TRUE(server->key("alt+Return"));
  window = waitForWindow([&](const WindowInfo& w) { return w.id != fullScreenId && w.fixedSize; });
  ASSERT_TRUE(window) << "no window";
  // Maximised once wine has the window up, picture and all.
  ASSERT_TRUE(waitForFrame(window->x, window->y, 24)) << "picture incomplete";
  const unsigned long windowed = window->id;
  server->announceMaximised(windowed);
  window = waitForWindow([&](const WindowInfo& w) { return w.id != windowed && !w.fixedSize; });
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
  // Wine 8 calls it "e2e - Wine desktop", wine 10 "e2e - Wine Desktop".
  const auto desktopIs = [&](int width, int height) {
    std::optional<WindowInfo> desktop = server->findWindow("e2e - Wine desktop");
    if (!desktop) desktop = server->findWindow("e2e - Wine Desktop");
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

// Windows at 200 % and 150 % (wine's DPI at 192 and 144): the program knows the monitor's
// pixels (its manifest), so nothing enlarges and blurs its window; it makes the window
// the largest whole multiple of 800 x 600 not above the scale itself: 1600 x 1200 at
// 200 %, each page pixel a 2 x 2 block, and 800 x 600 at 150 %.
class WineScaled : public WineProgram, public testing::WithParamInterface<int> {
 protected:
  // How long a registry change may take: wine starts its server again for it after the
  // last test ended it, which a loaded machine makes slow.
  static constexpr Milliseconds RegistryTimeout{60000};
  // Sets wine's DPI in the prefix's registry, where wine's settings dialog puts it, then
  // ends the wine server `reg` started: it has no X display, and a program started next
  // would join it and find no screen to open its form on.
  bool setDpi(int dpi) {
    bool set = true;
    for (const char* key : {"HKCU\\Control Panel\\Desktop", "HKCC\\Software\\Fonts"}) {
      const CommandResult result =
          runCommand({WINE_RUN, WINE_PREFIX, "reg", "add", key, "/v", "LogPixels", "/t",
                      "REG_DWORD", "/d", std::to_string(dpi), "/f"},
                     cleanEnvironment(), RegistryTimeout);
      set = set && result.status == 0;
    }
    runCommand({WINE_STOP, WINE_PREFIX}, cleanEnvironment(), RegistryTimeout);
    return set;
  }
  void TearDown() override {
    WineProgram::TearDown();
    EXPECT_TRUE(setDpi(96)) << "the prefix's DPI is not 96 again";
  }
};

TEST_P(WineScaled, TheWindowIsAWholeMultipleOfThePicture) {
  const int dpi = GetParam();
  const int scale = dpi / 96;
  ASSERT_TRUE(setDpi(dpi));
  ASSERT_TRUE(startAt("2000x1500x24"));
  // Full screen first (at the screen's top-left corner) where wine can switch to 800 x 600;
  // the window form either way, centred.
  std::optional<WindowInfo> window = waitForWindow();
  ASSERT_TRUE(window) << "no window";
  if (!window->fixedSize || (window->x == 0 && window->y == 0)) {
    const unsigned long before = window->id;
    ASSERT_TRUE(server->key("alt+Return"));
    window = waitForWindow([&](const WindowInfo& w) {
      return w.id != before && w.fixedSize && (w.x != 0 || w.y != 0);
    });
    ASSERT_TRUE(window) << "no window form";
  }
  EXPECT_EQ(window->width, 800 * scale);
  EXPECT_EQ(window->height, 600 * scale);
  // The picture on the whole screen: wine draws the window's caption itself, within what
  // the X server counts as the window.
  std::optional<PictureFigures> figures;
  const bool crisp = waitUntil([&] {
    const Screenshot shot = server->screenshot();
    const std::optional<ShotRect> place = findScaledPicture(shot);
    if (!place) return false;
    figures = measurePicture(shot, *place);
    return figures->crispAt(scale) && showsFrame(figures->cells, 24);
  });
  EXPECT_TRUE(crisp) << (figures ? figures->describe() : "no picture in the window")
                     << "; the window " << window->width << "x" << window->height << " at "
                     << window->x << "," << window->y;
  EXPECT_TRUE(program->running());
}

INSTANTIATE_TEST_SUITE_P(Dpi, WineScaled, testing::Values(192, 144),
                         [](const auto& info) { return "At" + std::to_string(info.param); });

// The installer as a user meets it: run silently, then the program started from its
// Start-menu entry as the desktop starts it (the shell opens the shortcut), through a run
// to the summary and its end; then the uninstaller, silently, which leaves no folder,
// shortcut or registry key. The installer is packed from the Windows build for the test.
class WineInstaller : public WineProgram {
 protected:
  void SetUp() override {
    WineProgram::SetUp();
    char pattern[] = "/tmp/combinaciones-installer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
  }
  void TearDown() override {
    WineProgram::TearDown();
    if (!scratch_.empty()) fs::remove_all(scratch_);
  }

  // Runs a Windows program of the prefix on the test's X server: wine's session (its
  // desktop process among them) keeps the display of the first program it starts.
  CommandResult wine(std::vector<std::string> argv, Milliseconds timeout = WaitTimeout) {
    argv.insert(argv.begin(), {WINE_RUN, WINE_PREFIX});
    return runCommand(argv, server->environment(), timeout);
  }
  bool registryHas(const std::string& key) { return wine({"reg", "query", key}).status == 0; }

  // The prefix's processes running the installed program (other prefixes' are not ours).
  static bool installedProgramRuns() {
    const std::string prefix = std::string("WINEPREFIX=") + WINE_PREFIX;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string command = readAll(entry.path() / "cmdline");
      const std::string environment = readAll(entry.path() / "environ");
      if (command.find("Combinaciones\\combinaciones.exe") != std::string::npos &&
          std::string_view(environment).find(prefix + '\0') != std::string::npos)
        return true;
    }
    return false;
  }

  const fs::path programs = fs::path(WINE_PREFIX) / "drive_c/Program Files/Combinaciones";
  const fs::path menu = fs::path(WINE_PREFIX) /
                        "drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Combinaciones";
  fs::path scratch_;

 private:
  static std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(WineInstaller, StartMenuEntryRunsTheProgramAndUninstallingLeavesNothing) {
  ASSERT_TRUE(startServer("800x600x24"));
  // A run that failed half-way may have left an installation: it goes first.
  if (fs::exists(programs / "Uninstall.exe")) {
    wine({(programs / "Uninstall.exe").string(), "/S"});
    waitUntil([&] { return !fs::exists(programs) && !fs::exists(menu); });
  }
  // Packed as it is built: no generator named that would build the tree again first.
  const CommandResult packed =
      runCommand({COMBINACIONES_CPACK, "--config", COMBINACIONES_WINDOWS_BUILD "/CPackConfig.cmake",
                  "-G", "NSIS64", "-D", "CPACK_CMAKE_GENERATOR=Ninja", "-B", scratch_.string()},
                 cleanEnvironment(), Milliseconds(120000));
  ASSERT_EQ(packed.status, 0) << packed.output;
  fs::path installer;
  for (const auto& entry : fs::directory_iterator(scratch_))
    if (entry.path().extension() == ".exe") installer = entry.path();
  ASSERT_FALSE(installer.empty()) << packed.output;

  const CommandResult installed = wine({installer.string(), "/S"}, Milliseconds(60000));
  ASSERT_EQ(installed.status, 0) << installed.output;
  ASSERT_TRUE(fs::is_regular_file(programs / "combinaciones.exe"));
  const fs::path shortcut = menu / "Combinaciones.lnk";
  ASSERT_TRUE(fs::is_regular_file(shortcut));
  // PATH stays as it was: the installer has no PATH option.
  const CommandResult path = wine(
      {"reg", "query", "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment",
       "/v", "PATH"});
  EXPECT_EQ(path.output.find("Combinaciones"), std::string::npos) << path.output;

  // The shortcut opened as the Start menu opens it: the shell starts what it points to
  // and returns.
  ASSERT_TRUE(startServer("800x600x24"));
  const CommandResult started =
      runCommand({WINE_RUN, WINE_PREFIX, "start", "/unix", shortcut.string()},
                 server->environment(), WaitTimeout);
  ASSERT_EQ(started.status, 0) << started.output;
  ASSERT_TRUE(waitForFrame(0, 0, 15)) << "the Start-menu entry opened no picture";
  ASSERT_TRUE(waitUntil([&] { return cells(0, 0).text(4, 1, 57) == lister::Prompt; }))
      << "no prompt";
  ASSERT_TRUE(server->type("7"));
  ASSERT_TRUE(server->key("Return"));
  ASSERT_TRUE(waitUntil([&] {
    return cells(0, 0).rowText(36).starts_with(" > TIEMPO INVERTIDO: ");
  })) << "no summary; row 36 reads \""
      << cells(0, 0).rowText(36) << "\"";
  EXPECT_TRUE(cells(0, 0).rowText(34).starts_with(" > 7 COMBINACIONES POSIBLES DE 7 "));
  ASSERT_TRUE(server->key("x"));
  EXPECT_TRUE(waitUntil([&] {
    return !server->findWindow(ProgramTitle) && !installedProgramRuns();
  })) << "the program runs on after the key";

  const CommandResult uninstalled = wine({(programs / "Uninstall.exe").string(), "/S"});
  ASSERT_EQ(uninstalled.status, 0) << uninstalled.output;
  // The uninstaller copies itself elsewhere and returns at once; its copy takes a moment.
  EXPECT_TRUE(waitUntil([&] { return !fs::exists(programs) && !fs::exists(menu); }))
      << "left behind: " << programs << (fs::exists(programs) ? " (stays)" : "") << ", " << menu
      << (fs::exists(menu) ? " (stays)" : "");
  for (const char* key :
       {"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Combinaciones",
        "HKLM\\Software\\combinaciones\\Combinaciones", "HKLM\\Software\\combinaciones"})
    EXPECT_FALSE(registryHas(key)) << key << " stays in the registry";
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
