// The program on desktops as people have them: Xorg with its dummy video driver, which
// switches display modes as a monitor's driver does, with and without a window manager
// (openbox); the Wayland desktops, weston and sway nested in Xvfb and GNOME's session, in
// one table with a hook for what each does of its own; and keys typed the moment the
// window appears. Each test keeps one server and runs the program on it several times.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string_view>
#include <thread>

#include "e2e/picture_figures.h"
#include "e2e/program_test.h"
#include "lister/lister.h"
#include "support/expected_screen.h"

namespace e2e {
namespace {

using support::CellGrid;

const std::vector<std::string> DesktopModes{"1024x768", "800x600", "640x480"};

// The processes whose parent is `parent`, from /proc.
std::vector<pid_t> childrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t ppid = 0;
    if (fields >> state >> ppid && ppid == parent) children.push_back(std::stoi(name));
  }
  return children;
}

// Whether the process has ended: gone, or a zombie left for its parent to reap.
bool processEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return true;
  return line[line.rfind(')') + 2] == 'Z';
}

// The program's guardian of the desktop: its child started as "<program> --desktop-guardian".
std::optional<pid_t> guardianOf(pid_t program) {
  for (const pid_t child : childrenOf(program)) {
    std::ifstream cmdline("/proc/" + std::to_string(child) + "/cmdline");
    const std::string arguments{std::istreambuf_iterator<char>(cmdline), {}};
    // The argument with the null that ends it in the command line.
    constexpr char Guardian[] = "--desktop-guardian";
    if (arguments.find(std::string_view(Guardian, sizeof Guardian)) != std::string::npos)
      return child;
  }
  return std::nullopt;
}

// The title bar libdecor draws for SDL's window where the compositor draws none (weston,
// mutter): 24 lines of one colour right above the picture at (left, top), neither the
// desktop's nor the picture's, with the title's letters in its middle and the close
// button at its right end. The window first shows without it, and then with a bar still
// empty: a test waits for the whole bar (titleBarDrawn) and then checks it, saying what
// it lacks.
struct TitleBar {
  bool room = false;  // the picture stands low enough for a bar above it
  std::uint32_t colour = 0;
  int othersLeft = 0;  // pixels not of the bar's colour, left of the title
  int othersTitle = 0;
  int othersClose = 0;
};

TitleBar titleBarAbove(const Screenshot& shot, int left, int top) {
  constexpr int Height = 24;
  TitleBar bar;
  bar.room = top >= Height;
  if (!bar.room) return bar;
  bar.colour = shot.at(left + 2, top - 2);
  const auto others = [&](int x0, int x1) {
    int count = 0;
    for (int y = top - Height; y < top; ++y)
      for (int x = x0; x <= x1; ++x) count += shot.at(x, y) != bar.colour;
    return count;
  };
  bar.othersLeft = others(left, left + 200);
  bar.othersTitle = others(left + 300, left + 500);
  bar.othersClose = others(left + 770, left + 799);
  return bar;
}

bool titleBarDrawn(const Screenshot& shot, int left, int top) {
  const TitleBar bar = titleBarAbove(shot, left, top);
  return bar.room && bar.colour != (lister::ScreenBackground & 0xF8FCF8u) && bar.othersLeft == 0 &&
         bar.othersTitle > 50 && bar.othersClose > 20;
}

void expectDrawnTitleBar(const Screenshot& shot, int left, int top) {
  const TitleBar bar = titleBarAbove(shot, left, top);
  ASSERT_TRUE(bar.room) << "no room for a title bar above the picture at " << left << "," << top;
  EXPECT_NE(bar.colour, lister::ScreenBackground & 0xF8FCF8u);
  EXPECT_EQ(bar.othersLeft, 0) << "no title bar above the picture at " << left << "," << top;
  EXPECT_GT(bar.othersTitle, 50) << "no title in the bar";
  EXPECT_GT(bar.othersClose, 20) << "no close button in the bar";
}

class Desktop : public ProgramTest {
 protected:
  // The screen as cells with the picture where the full-screen form shows it: at the
  // top left where the mode is switched; on Wayland centred on the output, at a whole
  // multiple of its size, read back at 800 x 600.
  CellGrid topLeftCells() {
    if (!scaled_) return cells(monitorLeft_, 0);
    const Screenshot shot = server->screenshot();
    const std::optional<ShotRect> place = findScaledPicture(shot);
    if (!place) return CellGrid{};
    const PictureFigures figures = measurePicture(shot, *place);
    noteSeen(figures.cells, figures.place.x, figures.place.y);
    return figures.cells;
  }

  // Waits until the complete frame and the prompt show at the screen's top left. Weston
  // draws its pointer into the picture at the output's top-left corner (it does not
  // follow the X server's pointer into its window reliably), over the first cells of the
  // empty row 1: on Wayland the frame is read from row 2 down.
  bool promptAtTopLeft(int depth) {
    std::optional<CellGrid> grid;
    const auto framed = [&] {
      if (!scaled_) return showsFrame(*grid, depth);
      const std::uint16_t barEnd = shown565(0x003788, depth);
      return grid->rowText(2) == lister::Banner && grid->text(4, 63, 36) == lister::WebAddress &&
             grid->at(3, 100).background == barEnd && grid->at(33, 100).background == barEnd &&
             grid->at(37, 1).background == shown565(lister::ScreenBackground, depth);
    };
    const bool shown = waitUntil([&] {
      grid = topLeftCells();
      return (framed() && grid->text(4, 1, 57) == lister::Prompt) || programEnded();
    });
    return shown && !programEnded();
  }

  // Starts the program and waits for it at its prompt, full screen in 800 x 600. Where
  // the mode is switched, a guardian of the desktop runs beside it; where it is not, none.
  bool startFullScreen(int depth) {
    if (!startProgram()) return false;
    const bool switched = scaled_ || waitUntil([&] {
                            return server->currentMode(monitor_) == "800x600" || programEnded();
                          });
    EXPECT_TRUE(switched) << "mode " << server->currentMode(monitor_);
    // The guardian is started as the mode switches, and under emulation (qemu runs the
    // spawn as a fork) its command line may come a while after the switch shows.
    guardian_.reset();
    if (!scaled_) {
      waitUntil([&] {
        guardian_ = guardianOf(program->pid());
        return guardian_.has_value() || programEnded();
      });
    }
    EXPECT_EQ(guardian_.has_value(), !scaled_) << "a guardian runs only while a mode is switched";
    const bool prompt = switched && promptAtTopLeft(depth);
    if (!prompt) {
      const CellGrid grid = topLeftCells();
      ADD_FAILURE() << "no complete picture at the top left; rows 1, 2 and 4 read:\n"
                    << grid.rowText(1) << "\n"
                    << grid.rowText(2) << "\n"
                    << grid.rowText(4);
    }
    return prompt;
  }

  // Types n and Enter at the prompt.
  bool enterCount(const std::string& n) { return server->type(n) && server->key("Return"); }
  // A listing that runs long enough to be seen running between two screenshots however
  // fast the program lists: 1,120,529,256 entries (n = 49 can end within a second).
  static constexpr const char* LongListing = "99";

  // The listing runs: its grid shows entries and the summary has not come.
  bool listingRuns() {
    const CellGrid grid = topLeftCells();
    return grid.text(lister::FirstGridRow, lister::FirstGridColumn, 2) == "01" &&
           !grid.rowText(34).starts_with(" > ");
  }

  // The run ends with `status`, and the desktop is back as it was: its own mode, no
  // window left, the screen saver's timeout as the desktop set it.
  void expectDesktopBack(int status, const std::string& what) {
    EXPECT_EQ(program->waitForExit(WaitTimeout), status) << what << "\n" << program->errors();
    EXPECT_EQ(server->currentMode(), "1024x768") << what;
    EXPECT_EQ(server->screenSaverTimeout(), saverTimeout_) << what;
    EXPECT_FALSE(server->findWindow(ProgramTitle)) << what;
    expectGuardianEnded(what);
  }

  // The guardian seen as the run began has ended: none is left behind.
  void expectGuardianEnded(const std::string& what) {
    if (guardian_) {
      EXPECT_TRUE(waitUntil([&] { return processEnded(*guardian_); }))
          << what << ": the guardian " << *guardian_ << " still runs";
    }
  }

  void setScreenSaver(int seconds) {
    saverTimeout_ = seconds;
    server->setScreenSaverTimeout(seconds);
  }

  // With the desktop's screen saver set to come on after a second: it stays off while
  // the display is open, though nothing is typed for longer than that.
  void expectScreenSaverHeldBack() {
    std::this_thread::sleep_for(Milliseconds(2500));
    EXPECT_FALSE(server->screenSaverActive()) << "the screen saver came on";
  }
  // After the end, it comes on again as the desktop has it.
  void expectScreenSaverBack() {
    EXPECT_TRUE(waitUntil([&] { return server->screenSaverActive(); }))
        << "the screen saver does not come on after the end";
  }

  bool scaled_ = false;
  // The monitor full screen goes to, by its output's name (the first one when empty), and
  // its left edge on the screen.
  std::string monitor_;
  int monitorLeft_ = 0;
  std::optional<pid_t> guardian_;

 private:
  int saverTimeout_ = 0;
};

// Without a window manager (a kiosk, an xinit session) full screen switches the screen to
// 800 x 600 with the picture at its top left, and every way out brings the desktop back:
// a key after the summary, the space bar, SIGTERM, SIGINT and SIGHUP at the prompt and
// during the listing, and an Alt+Enter to the window form before the end.
TEST_F(Desktop, WithoutWindowManagerFullScreenAndEveryEnd) {
  ASSERT_TRUE(startXorg({DesktopModes, 24}));
  setScreenSaver(600);

  ASSERT_TRUE(startFullScreen(24));
  const std::optional<WindowInfo> window = waitForWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->x, 0);
  EXPECT_EQ(window->y, 0);
  ASSERT_TRUE(listSeven([&] { return topLeftCells(); }));
  expectKeyEnds();
  expectDesktopBack(0, "a key after the summary");

  ASSERT_TRUE(startFullScreen(24));
  ASSERT_TRUE(enterCount(LongListing));
  ASSERT_TRUE(waitUntil([&] { return listingRuns(); }));
  ASSERT_TRUE(server->key("space"));
  expectDesktopBack(0, "the space bar during the listing");

  // A signal ends the run by that signal after the cleanup (reported as 128 + signal).
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (const bool listing : {false, true}) {
      const std::string what =
          std::string(strsignal(signal)) + (listing ? " during the listing" : " at the prompt");
      ASSERT_TRUE(startFullScreen(24)) << what;
      if (listing) {
        ASSERT_TRUE(enterCount(LongListing));
        ASSERT_TRUE(waitUntil([&] { return listingRuns(); })) << what;
      }
      program->signal(signal);
      expectDesktopBack(128 + signal, what);
    }
  }

  // Alt+Enter gives the desktop its mode back at once, with the window centred on it; the
  // guardian ends with the switch, while the program runs on.
  ASSERT_TRUE(startFullScreen(24));
  ASSERT_TRUE(server->key("alt+Return"));
  EXPECT_TRUE(waitUntil([&] { return server->currentMode() == "1024x768"; }));
  EXPECT_TRUE(waitForWindow([](const WindowInfo& w) { return w.x == 112 && w.y == 84; }));
  EXPECT_TRUE(waitForFrame(112, 84, 24));
  expectGuardianEnded("Alt+Enter");
  EXPECT_FALSE(guardianOf(program->pid())) << "a guardian runs in the window form";
  program->signal(SIGTERM);
  expectDesktopBack(128 + SIGTERM, "SIGTERM in the window form");
}

// A 16-bit desktop, with and without a window manager: the same switch, the picture in
// the screen's own 5-6-5 pixels. Without one, the screen saver stays off while the
// display is open and comes back after a signal.
TEST_F(Desktop, AtDepth16) {
  for (const bool managed : {false, true}) {
    const std::string what = managed ? "under openbox" : "without a window manager";
    ASSERT_TRUE(startXorg({DesktopModes, 16}, managed)) << what;
    setScreenSaver(managed ? 600 : 1);
    ASSERT_TRUE(startFullScreen(16)) << what;
    const std::optional<WindowInfo> window = waitForWindow();
    ASSERT_TRUE(window) << what;
    EXPECT_EQ(window->x, 0) << what;
    EXPECT_EQ(window->y, 0) << what;
    if (!managed) expectScreenSaverHeldBack();
    EXPECT_TRUE(promptAtTopLeft(16)) << what;
    program->signal(SIGTERM);
    expectDesktopBack(128 + SIGTERM, what);
    if (!managed) expectScreenSaverBack();
    program.reset();
    server.reset();
  }
}

// A desktop without any mode 800 pixels wide: the window form, centred, and the
// desktop's mode untouched.
TEST_F(Desktop, WithoutAnEightHundredWideModeTheWindowForm) {
  ASSERT_TRUE(startXorg({{"1024x768", "640x480"}, 24}));
  setScreenSaver(1);
  ASSERT_TRUE(startProgram());
  ASSERT_TRUE(waitForFrame(112, 84, 24));
  const std::optional<WindowInfo> window = waitForWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->x, 112);
  EXPECT_EQ(window->y, 84);
  EXPECT_TRUE(window->fixedSize);
  // The server offers DirectColor visuals too, under whose colour maps some window
  // managers draw the frame black.
  EXPECT_EQ(server->visualClass(window->id), "TrueColor");
  EXPECT_EQ(server->currentMode(), "1024x768");
  EXPECT_FALSE(guardianOf(program->pid())) << "a guardian runs with no mode switched";
  expectScreenSaverHeldBack();
  ASSERT_TRUE(server->type("8"));
  ASSERT_TRUE(server->key("Return"));
  ASSERT_TRUE(waitUntil([&] { return cells(112, 84).rowText(34).starts_with(" > 28 "); }));
  expectKeyEnds();
  expectDesktopBack(0, "a key after the summary");
  expectScreenSaverBack();
}

// Two monitors side by side, the primary one on the right: two 1920 x 1080 monitors, and
// a 1024 x 768 laptop screen left of a 1920 x 1080 monitor. Full screen switches the
// primary one alone, with the picture at its top left, and every way out gives the whole
// layout back (the screen's size, each monitor's mode and place, which one is primary)
// and ends as it would have: a key after the summary, SIGTERM during the listing, and
// Alt+Enter to the window form.
TEST_F(Desktop, TwoMonitorsThePrimaryOnTheRight) {
  ASSERT_TRUE(startXorg({{"1920x1080", "1024x768", "800x600"}, 24, "3840x1080"}));
  for (const char* mode : {"1920x1080", "1024x768", "800x600"})
    ASSERT_TRUE(server->xrandr({"--addmode", "DUMMY1", mode}));
  monitor_ = "DUMMY1";
  for (const char* left : {"1920x1080", "1024x768"}) {
    monitorLeft_ = std::stoi(left);
    ASSERT_TRUE(server->xrandr({"--output", "DUMMY0", "--mode", left, "--pos", "0x0", "--output",
                                "DUMMY1", "--mode", "1920x1080", "--pos",
                                std::to_string(monitorLeft_) + "x0", "--primary"}));
    const std::string desktop = server->layout();
    const auto expectLayoutBack = [&](int status, const std::string& what) {
      EXPECT_EQ(program->waitForExit(WaitTimeout), status) << what << "\n" << program->errors();
      EXPECT_EQ(server->layout(), desktop) << what;
    };
    const std::string with = std::string(" with ") + left + " on the left";

    ASSERT_TRUE(startFullScreen(24)) << with;
    EXPECT_EQ(server->currentMode("DUMMY0"), left) << with;
    ASSERT_TRUE(listSeven([&] { return topLeftCells(); })) << with;
    expectKeyEnds();
    expectLayoutBack(0, "a key after the summary" + with);

    ASSERT_TRUE(startFullScreen(24)) << with;
    ASSERT_TRUE(enterCount(LongListing));
    ASSERT_TRUE(waitUntil([&] { return listingRuns(); })) << with;
    program->signal(SIGTERM);
    expectLayoutBack(128 + SIGTERM, "SIGTERM during the listing" + with);

    ASSERT_TRUE(startFullScreen(24)) << with;
    ASSERT_TRUE(server->key("alt+Return"));
    EXPECT_TRUE(waitUntil([&] { return server->layout() == desktop; }))
        << "Alt+Enter" << with << ":\n"
        << server->layout();
    EXPECT_TRUE(waitForWindow([](const WindowInfo& w) { return w.fixedSize; }));
    program->signal(SIGTERM);
    expectLayoutBack(128 + SIGTERM, "SIGTERM after Alt+Enter" + with);
  }

  // Whatever the server refuses as the display is taken down does not end the program
  // with an error: here another client has removed the monitor the program shows window
  // managers during the run, and the server refuses to remove it again at the end.
  ASSERT_TRUE(startFullScreen(24));
  std::istringstream monitors(
      runCommand({"xrandr", "--listmonitors"}, server->environment()).output);
  std::string line, held;
  while (std::getline(monitors, line))
    if (line.ends_with(" DUMMY1")) held = line.substr(line.find_first_not_of("+* ", 3));
  held = held.substr(0, held.find(' '));
  ASSERT_FALSE(held.empty()) << "no monitor shows DUMMY1";
  ASSERT_TRUE(server->xrandr({"--delmonitor", held}));
  program->signal(SIGTERM);
  EXPECT_EQ(program->waitForExit(WaitTimeout), 128 + SIGTERM) << program->errors();
  EXPECT_EQ(server->currentMode("DUMMY1"), "1920x1080");
}

// Under openbox on a 1920 x 1080 desktop, another program's window near the bottom-right
// corner stays where it is while the program is full screen and after it ends: the
// switch to 800 x 600 does not make the window manager pull windows into it. The
// program's window has a TrueColor visual, though the server offers DirectColor.
TEST_F(Desktop, UnderWindowManagerOtherWindowsStayWhereTheyAre) {
  // The window is up before openbox, which takes on the windows it finds as it starts
  // (a window mapped while it starts may be missed).
  ASSERT_TRUE(startXorg({{"1920x1080", "800x600"}, 24}));
  std::optional<Process> eyes =
      Process::start({"xeyes", "-geometry", "150x100+1700+900"}, server->environment());
  ASSERT_TRUE(eyes);
  ASSERT_TRUE(waitUntil([&] { return server->findWindow("xeyes").has_value(); })) << eyes->errors();
  ASSERT_TRUE(server->startWindowManager());
  std::optional<WindowInfo> before;
  ASSERT_TRUE(waitUntil([&] {
    before = server->findWindow("xeyes");
    return before && before->frameWidth > before->width;
  })) << "openbox does not frame the window";
  const auto expectEyesStay = [&](const char* what) {
    const std::optional<WindowInfo> now = server->findWindow("xeyes");
    ASSERT_TRUE(now) << what;
    EXPECT_EQ(std::pair(now->frameX, now->frameY), std::pair(before->frameX, before->frameY))
        << what;
  };

  ASSERT_TRUE(startFullScreen(24));
  const std::optional<WindowInfo> window = waitForWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(server->visualClass(window->id), "TrueColor");
  // The window manager has acted on the switch once it has handled what came after it.
  ASSERT_TRUE(server->settleWindowManager());
  expectEyesStay("during the run");
  ASSERT_TRUE(listSeven([&] { return topLeftCells(); }));
  expectKeyEnds();
  EXPECT_EQ(server->currentMode(), "1920x1080");
  ASSERT_TRUE(server->settleWindowManager());
  expectEyesStay("after the run");
}

// Under a window manager: full screen at the top left; Alt+Enter to a framed window
// centred on the desktop and back; minimising and restoring; the maximise button; and
// the window manager's close, which gives exactly one close request.
TEST_F(Desktop, UnderWindowManager) {
  ASSERT_TRUE(startXorg({DesktopModes, 24}, true));
  setScreenSaver(600);
  ASSERT_TRUE(startFullScreen(24));
  ASSERT_TRUE(server->type("12"));
  const std::string typed = std::string(lister::Prompt) + "12";
  ASSERT_TRUE(waitUntil([&] { return cells(0, 0).text(4, 1, 59) == typed; }));

  const auto framedAndCentred = [](const WindowInfo& w) {
    return w.width == 800 && w.height == 600 && w.frameWidth > 800 && w.frameHeight > 600 &&
           w.frameX == (1024 - w.frameWidth) / 2 && w.frameY == (768 - w.frameHeight) / 2;
  };
  const auto windowForm = [&](const char* what) {
    const std::optional<WindowInfo> window = waitForWindow(framedAndCentred);
    EXPECT_TRUE(window) << what << ": no framed window centred on the desktop";
    if (!window) return window;
    EXPECT_EQ(server->currentMode(), "1024x768") << what;
    const std::optional<CellGrid> grid = waitForFrame(window->x, window->y, 24);
    EXPECT_TRUE(grid && grid->text(4, 1, 59) == typed) << what << ": picture incomplete";
    return window;
  };
  const auto fullScreen = [&](const char* what) {
    EXPECT_TRUE(waitUntil([&] { return server->currentMode() == "800x600"; })) << what;
    EXPECT_TRUE(waitUntil([&] {
      return cells(0, 0).text(4, 1, 59) == typed && showsFrame(cells(0, 0), 24);
    })) << what
        << ": picture not at the top left";
  };

  ASSERT_TRUE(server->key("alt+Return"));
  std::optional<WindowInfo> window = windowForm("Alt+Enter");
  ASSERT_TRUE(window);
  ASSERT_TRUE(server->key("alt+Return"));
  fullScreen("Alt+Enter back");
  ASSERT_TRUE(server->key("alt+Return"));
  window = windowForm("Alt+Enter again");
  ASSERT_TRUE(window);

  const std::string id = std::to_string(window->id);
  ASSERT_TRUE(server->xdotool({"windowminimize", id}));
  ASSERT_TRUE(waitUntil([&] { return !server->findWindow(ProgramTitle); })) << "not minimised";
  ASSERT_TRUE(server->xdotool({"windowactivate", id}));
  window = windowForm("restored");
  ASSERT_TRUE(window);

  server->showMaximised(window->id);
  fullScreen("maximised");
  program->signal(SIGTERM);
  expectDesktopBack(128 + SIGTERM, "SIGTERM");

  // The window manager's close reaches the program as one close key (0xFF 0x6B).
  program = Process::start({KEY_ECHO_PROGRAM}, server->environment());
  ASSERT_TRUE(program);
  ASSERT_TRUE(waitUntil([&] { return (window = server->findWindow("key_echo")).has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return program->output().starts_with("ready\n"); }));
  server->requestManagerClose(window->id);
  ASSERT_TRUE(waitUntil([&] { return program->output().find("FF 6B\n") != std::string::npos; }));
  // A second request would come from the window manager before what it handles next.
  ASSERT_TRUE(server->settleWindowManager());
  ASSERT_TRUE(server->key("F12"));
  EXPECT_EQ(program->waitForExit(WaitTimeout), 0);
  EXPECT_EQ(program->output(), "ready\nFF 6B\nFF 86\n");
}

// However the program ends while the mode is switched, the whole layout comes back as it
// was (each output's mode and place, which one is primary, the monitors clients see), on
// one monitor and on two with the primary on the right, and the guardian ends: SIGKILL,
// which nothing in the program sees; XKillClient (xdotool windowkill), which closes its X
// connection and ends it with status 1; and the crashes, which still end it by their
// signal. Every ending but SIGKILL has the desktop back before the program has ended.
TEST_F(Desktop, HardEndingsGiveTheDesktopBack) {
  // A crash's core file is no part of the test.
  const rlimit noCore{0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
  struct Layout {
    const char* what;
    XorgDesktop desktop;
    std::vector<std::vector<std::string>> xrandr;
    std::string monitor;
    int monitorLeft;
  };
  const Layout layouts[] = {
      {"one monitor", {DesktopModes, 24}, {}, "", 0},
      {"two monitors, the primary on the right",
       {{"1920x1080", "1024x768", "800x600"}, 24, "3840x1080"},
       {{"--addmode", "DUMMY1", "1920x1080"},
        {"--addmode", "DUMMY1", "800x600"},
        {"--output", "DUMMY0", "--mode", "1920x1080", "--pos", "0x0", "--output", "DUMMY1",
         "--mode", "1920x1080", "--pos", "1920x0", "--primary"}},
       "DUMMY1",
       1920},
  };
  constexpr int ClosedConnection = 0;  // XKillClient rather than a signal
  struct Ending {
    int signal;
    bool listing;
    int status;
  };
  const Ending endings[] = {
      {SIGKILL, true, 128 + SIGKILL}, {ClosedConnection, false, 1},    {ClosedConnection, true, 1},
      {SIGSEGV, true, 128 + SIGSEGV}, {SIGABRT, false, 128 + SIGABRT}, {SIGBUS, true, 128 + SIGBUS},
      {SIGFPE, false, 128 + SIGFPE},  {SIGILL, true, 128 + SIGILL},
  };
  for (const Layout& layout : layouts) {
    ASSERT_TRUE(startXorg(layout.desktop)) << layout.what;
    for (const std::vector<std::string>& arguments : layout.xrandr)
      ASSERT_TRUE(server->xrandr(arguments)) << layout.what;
    monitor_ = layout.monitor;
    monitorLeft_ = layout.monitorLeft;
    const std::string desktop = server->layout();
    for (const Ending& ending : endings) {
      const std::string what =
          (ending.signal == ClosedConnection ? std::string("XKillClient")
                                             : std::string(sigabbrev_np(ending.signal))) +
          (ending.listing ? " during the listing" : " at the prompt") + ", " + layout.what;
      ASSERT_TRUE(startFullScreen(24)) << what;
      ASSERT_TRUE(guardian_) << what;
      const std::optional<WindowInfo> window = waitForWindow();
      ASSERT_TRUE(window) << what;
      if (ending.listing) {
        ASSERT_TRUE(enterCount(LongListing)) << what;
        ASSERT_TRUE(waitUntil([&] { return listingRuns(); })) << what;
      }
      if (ending.signal == ClosedConnection)
        ASSERT_TRUE(server->xdotool({"windowkill", std::to_string(window->id)})) << what;
      else
        program->signal(ending.signal);
      EXPECT_EQ(program->waitForExit(WaitTimeout), ending.status) << what << "\n"
                                                                  << program->errors();
      const auto ended = std::chrono::steady_clock::now();
      if (ending.signal == ClosedConnection) {
        EXPECT_NE(program->errors().find("the connection to the display was lost"),
                  std::string::npos)
            << what << "\n"
            << program->errors();
      }
      if (ending.signal != SIGKILL) {
        EXPECT_EQ(server->layout(), desktop) << what << ": not back as the program ended";
      } else {
        EXPECT_TRUE(waitUntil([&] { return server->layout() == desktop; })) << what << ":\n"
                                                                            << server->layout();
        std::printf("%s: the desktop back %lld ms after the end\n", what.c_str(),
                    static_cast<long long>(std::chrono::duration_cast<Milliseconds>(
                                               std::chrono::steady_clock::now() - ended)
                                               .count()));
      }
      EXPECT_FALSE(server->findWindow(ProgramTitle)) << what;
      expectGuardianEnded(what);
    }
    program.reset();
    server.reset();
  }
}

// Another client destroying the window (xdotool windowclose) does not leave the program
// running unseen: the same form is set up again, with the run as it was (the count typed
// so far), full screen in the switched mode or the window centred, without and with a
// window manager, and the run goes on to its summary and a clean end.
TEST_F(Desktop, WindowDestroyedByAnotherClientIsSetUpAgain) {
  struct Case {
    bool managed, windowForm;
  };
  const std::string typed = std::string(lister::Prompt) + "12";
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}}) {
    const std::string what = std::string(c.windowForm ? "the window form" : "full screen") +
                             (c.managed ? " under openbox" : " without a window manager");
    if (!server || c.managed) {
      server.reset();
      ASSERT_TRUE(startXorg({DesktopModes, 24}, c.managed)) << what;
      setScreenSaver(600);
    }
    const int left = c.windowForm ? 112 : 0, top = c.windowForm ? 84 : 0;
    ASSERT_TRUE(startFullScreen(24)) << what;
    ASSERT_TRUE(server->type("12"));
    if (c.windowForm) {
      ASSERT_TRUE(server->key("alt+Return"));
    }
    const std::optional<WindowInfo> before =
        waitForWindow([&](const WindowInfo& w) { return w.x == left && w.y == top; });
    ASSERT_TRUE(before) << what;
    ASSERT_TRUE(waitUntil([&] { return cells(left, top).text(4, 1, 59) == typed; })) << what;

    ASSERT_TRUE(server->xdotool({"windowclose", std::to_string(before->id)})) << what;
    const std::optional<WindowInfo> after = waitForWindow(
        [&](const WindowInfo& w) { return w.id != before->id && w.x == left && w.y == top; });
    ASSERT_TRUE(after) << what << ": no window set up again";
    EXPECT_EQ(server->currentMode(), c.windowForm ? "1024x768" : "800x600") << what;
    const std::optional<CellGrid> grid = waitForFrame(left, top, 24);
    ASSERT_TRUE(grid) << what;
    EXPECT_EQ(grid->text(4, 1, 59), typed) << what;

    ASSERT_TRUE(server->key("Return"));
    ASSERT_TRUE(waitUntil([&] { return cells(left, top).rowText(34).starts_with(" > 924 "); }))
        << what;
    expectKeyEnds();
    expectDesktopBack(0, what);
  }
}

// Keys typed the moment the window appears, before the prompt is drawn, are all edited
// by the line input in order: 1 Home 0 End 2 Left Left Backspace gives "12", and Enter
// lists n = 12. Ten runs, since a lost key depended on timing.
TEST_F(Desktop, KeysTypedAsTheWindowMapsAreEdited) {
  ASSERT_TRUE(startServer("800x600x24"));
  const std::string typed = std::string(lister::Prompt) + "12";
  for (int run = 1; run <= 10; ++run) {
    ASSERT_TRUE(startProgram());
    // As soon as the window is mapped: the server's notice of it wakes the test.
    ASSERT_TRUE(server->waitForShown(ProgramTitle, WaitTimeout, [&] { return !programEnded(); }))
        << "run " << run;
    ASSERT_TRUE(server->xdotool({"key", "--delay", "0", "1", "Home", "0", "End", "2", "Left",
                                 "Left", "BackSpace", "Return"}));
    EXPECT_TRUE(waitUntil([&] { return cells(0, 0).rowText(34).starts_with(" > 924 "); }))
        << "run " << run << ": no summary of n = 12; row 4 reads \"" << cells(0, 0).text(4, 1, 60)
        << "\"";
    EXPECT_EQ(cells(0, 0).text(4, 1, 59), typed) << "run " << run;
    EXPECT_EQ(terminateProgram(), 128 + SIGTERM);
  }
}

// GNOME's Wayland session, as Debian and Ubuntu start it: mutter without a screen, one
// 1920 x 1080 monitor, XWayland beside it, and the program given both DISPLAY and
// WAYLAND_DISPLAY. Pictures come through mutter's screen cast, a second or two each.
constexpr int GnomeWidth = 1920, GnomeHeight = 1080;
// Where the picture stands when it is not enlarged: in the middle of the monitor.
constexpr int GnomeLeft = (GnomeWidth - 800) / 2, GnomeTop = (GnomeHeight - 600) / 2;
constexpr Milliseconds SessionTimeout(30000);

// Whether GNOME's session can be started here at all: mutter and a session bus.
bool gnomeInstalled() {
  return runShell("command -v mutter && command -v dbus-daemon").status == 0;
}

// The frame with n = 7 listed to its summary, cell for cell, the time as the program shows it.
void expectSevenListed(const CellGrid& grid) {
  const std::string timeLine = grid.rowText(36);
  std::smatch time;
  ASSERT_TRUE(std::regex_match(timeLine, time, support::timeLinePattern())) << timeLine;
  const support::ExpectedScreen expected = support::sevenFinishedScreen(time[1].str());
  for (int row = 1; row <= 36; ++row) {
    EXPECT_EQ(grid.rowText(row), expected.rowText(row)) << "row " << row;
    for (int column = 1; column <= 100; ++column) {
      const support::ExpectedScreen::Cell& want = expected.at(row, column);
      const std::uint16_t background = shown565(want.background, 24);
      const std::uint16_t foreground =
          want.character == ' ' ? background : shown565(want.foreground, 24);
      if (grid.at(row, column).background != background ||
          grid.at(row, column).foreground != foreground) {
        ADD_FAILURE() << "row " << row << " column " << column << ": colours " << std::hex
                      << grid.at(row, column).foreground << " on "
                      << grid.at(row, column).background << ", expected " << foreground << " on "
                      << background;
        break;
      }
    }
  }
}

// Every pixel of the shot outside the rectangle is black, but for the pointer, which the
// screen cast keeps in the bottom-right corner.
void expectBlackAround(const Screenshot& shot, int left, int top, int width, int height) {
  constexpr int Pointer = 32;
  int others = 0;
  std::string first;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if ((x < left || x >= left + width || y < top || y >= top + height) &&
          !(x >= shot.width - Pointer && y >= shot.height - Pointer) && shot.at(x, y) != 0 &&
          others++ == 0)
        first = std::to_string(x) + "," + std::to_string(y);
  EXPECT_EQ(others, 0) << "pixels not black around the picture, the first at " << first;
}

// The Wayland desktops, each with its own hooks; the run is the same on all of them. Full
// screen switches no mode and no guardian runs; Alt+Enter gives the window form with the
// frame the desktop gives it; n = 7 is listed to its summary (in the form the desktop
// names), which the other form shows too; and a key ends the run with status 0.
class WaylandDesktop;
// Where the picture shows, read as cells; empty when the form did not show as it should.
using PictureCells = std::function<CellGrid()>;
struct WaylandCase {
  const char* name;
  // GNOME's session, which not every machine can start.
  bool gnome;
  // Starts the desktop and the program on it; false when either does not start.
  std::function<bool(WaylandDesktop&)> start;
  // Waits for the full-screen form and checks it, then for the window form after
  // Alt+Enter: where each shows the picture.
  std::function<PictureCells(WaylandDesktop&)> fullScreen;
  std::function<PictureCells(WaylandDesktop&)> window;
  // Lists in the window form rather than in full screen.
  bool listsInWindow;
  // What the desktop checks of the summary, and after it (before the key that ends the run).
  std::function<void(WaylandDesktop&, const CellGrid&)> listed;
  std::function<void(WaylandDesktop&, const CellGrid&)> after;
  Milliseconds timeout;
};

class WaylandDesktop : public Desktop, public testing::WithParamInterface<WaylandCase> {
 public:
  static std::vector<WaylandCase> cases();
};

TEST_P(WaylandDesktop, FullScreenWindowAndSummary) {
  const WaylandCase& desktop = GetParam();
  if (desktop.gnome && !gnomeInstalled()) GTEST_SKIP() << "mutter or dbus-daemon is not installed";
  ASSERT_TRUE(desktop.start(*this));
  const PictureCells full = desktop.fullScreen(*this);
  ASSERT_TRUE(full) << "no full-screen picture";
  EXPECT_FALSE(guardianOf(program->pid())) << "a guardian runs with no mode switched";
  std::optional<CellGrid> summary;
  if (!desktop.listsInWindow) {
    summary = listSeven(full, desktop.timeout);
    ASSERT_TRUE(summary);
    desktop.listed(*this, *summary);
  }
  ASSERT_TRUE(pressKeys({"alt+Return"}));
  const PictureCells window = desktop.window(*this);
  ASSERT_TRUE(window) << "no window with the picture";
  if (desktop.listsInWindow) {
    summary = listSeven(window, desktop.timeout);
    ASSERT_TRUE(summary);
    desktop.listed(*this, *summary);
  } else {
    std::optional<CellGrid> grid;
    EXPECT_TRUE(waitUntil(
        [&] {
          grid = window();
          return (showsFrame(*grid, 24) && grid->rowText(34) == summary->rowText(34)) ||
                 programEnded();
        },
        desktop.timeout))
        << "the window's row 34 reads \"" << grid->rowText(34) << "\"";
  }
  if (desktop.after) desktop.after(*this, *summary);
  expectKeyEnds();
}

std::vector<WaylandCase> WaylandDesktop::cases() {
  const auto nothingMore = [](WaylandDesktop&, const CellGrid&) {};
  // Weston and sway, nested in Xvfb with an output of 1024 x 768: full screen is the
  // picture in the middle of the output, 800 x 600, black around it.
  const auto nested = [](XServer::Compositor compositor) {
    return [compositor](WaylandDesktop& t) {
      if (!t.startServer("1024x768x24") || !t.startWayland(compositor)) return false;
      t.scaled_ = true;
      return t.startFullScreen(24);
    };
  };
  const auto topLeft = [](WaylandDesktop& t) -> PictureCells {
    return [&t] { return t.topLeftCells(); };
  };
  // The window's picture where it was first found, once it shows the whole frame.
  const auto cellsAt = [](WaylandDesktop& t, std::pair<int, int> at) -> PictureCells {
    if (!t.waitForFrame(at.first, at.second, 24, SessionTimeout)) return nullptr;
    return [&t, at] { return t.cells(at.first, at.second); };
  };
  const auto gnome = [](std::vector<std::string> env) {
    return [env](WaylandDesktop& t) { return t.startGnome() && t.startProgram(env); };
  };
  return {
      // Weston draws no frames: the window has the title bar libdecor draws, anywhere but
      // where the full screen showed the picture. Alt+Enter goes back to full screen.
      {"Weston", false, nested(XServer::Compositor::Weston),
       [=](WaylandDesktop& t) -> PictureCells {
         const Screenshot full = t.server->screenshot();
         const std::optional<ShotRect> place = findScaledPicture(full);
         if (!place) return nullptr;
         EXPECT_EQ(measurePicture(full, *place).place.x, 112);
         EXPECT_EQ(measurePicture(full, *place).place.y, 84);
         EXPECT_TRUE(full.linesBlack(0, 83)) << "black above the picture";
         return topLeft(t);
       },
       [=](WaylandDesktop& t) -> PictureCells {
         std::optional<std::pair<int, int>> at;
         Screenshot shot;
         const bool shown = t.waitUntil([&] {
           shot = t.server->screenshot();
           at = findPicture(shot);
           return (at && *at != std::pair(112, 84) && titleBarDrawn(shot, at->first, at->second)) ||
                  t.programEnded();
         });
         if (at) expectDrawnTitleBar(shot, at->first, at->second);
         if (!shown || t.programEnded()) return nullptr;
         return cellsAt(t, *at);
       },
       false, nothingMore,
       [](WaylandDesktop& t, const CellGrid& summary) {
         ASSERT_TRUE(t.server->key("alt+Return"));
         EXPECT_TRUE(t.promptAtTopLeft(24));
         EXPECT_TRUE(t.waitUntil([&] {
           return t.topLeftCells().rowText(34) == summary.rowText(34);
         })) << t.topLeftCells().rowText(34);
       },
       WaitTimeout},
      // Sway grants full screen only to a window with a picture, and draws window frames
      // itself (through the xdg-decoration protocol): the window form has sway's title bar,
      // in its focused colour, above the picture, which stands in the middle of the output's
      // width: in the middle of its tile, black around it (sway 1.7, Debian 12), or floating
      // in the middle of the output (sway 1.10, Debian 13, floats a window of fixed size).
      {"Sway", false, nested(XServer::Compositor::Sway), topLeft,
       [=](WaylandDesktop& t) -> PictureCells {
         // Once it stands in the middle (a tile's size comes after the window first shows)
         // under a title bar.
         constexpr std::uint32_t SwayFocusedTitle = 0x285577;
         const auto titled = [](const Screenshot& shot, std::pair<int, int> at) {
           for (int y = 0; y < at.second; ++y)
             if (shot.at(at.first + 400, y) == SwayFocusedTitle) return true;
           return false;
         };
         std::optional<std::pair<int, int>> at;
         if (!t.waitUntil([&] {
               const Screenshot shot = t.server->screenshot();
               at = findPicture(shot);
               return (at && at->first == (1024 - 800) / 2 && titled(shot, *at)) ||
                      t.programEnded();
             }) ||
             t.programEnded()) {
           ADD_FAILURE() << "no window with the picture in the middle under a title bar";
           return nullptr;
         }
         return cellsAt(t, *at);
       },
       true, nothingMore, nullptr, WaitTimeout},
      // The program takes the x11 driver through XWayland. Full screen: the window covers
      // the monitor and the picture stands in its middle, 800 x 600, black around it, its
      // pixels exactly the page's. Alt+Enter gives mutter's frame with the title, close
      // offered.
      {"GnomeThroughXWayland", true, gnome({}),
       [=](WaylandDesktop& t) -> PictureCells {
         const auto coversMonitor = [](const WindowInfo& w) {
           return w.x == 0 && w.y == 0 && w.width == GnomeWidth && w.height == GnomeHeight;
         };
         EXPECT_TRUE(t.waitForWindow(coversMonitor, SessionTimeout))
             << "no window over the monitor";
         EXPECT_TRUE(t.waitForFrame(GnomeLeft, GnomeTop, 24, SessionTimeout))
             << "no frame in the middle";
         if (t.HasFailure()) return nullptr;
         return [&t] { return t.cells(GnomeLeft, GnomeTop); };
       },
       [=](WaylandDesktop& t) -> PictureCells {
         // Read where the window is once mutter has framed it.
         std::optional<WindowInfo> window;
         if (!t.waitUntil(
                 [&] {
                   window = t.server->findWindow(ProgramTitle);
                   if (!window || window->width != 800 || window->height != 600)
                     return t.programEnded();
                   return showsFrame(t.cells(window->x, window->y), 24) || t.programEnded();
                 },
                 SessionTimeout) ||
             t.programEnded())
           return nullptr;
         EXPECT_EQ(window->x, GnomeLeft) << "the window is not centred across the monitor";
         EXPECT_GT(window->frameHeight, 600) << "mutter gives the window no title bar";
         const std::vector<std::string> actions =
             t.server->windowAtoms(window->id, "_NET_WM_ALLOWED_ACTIONS");
         EXPECT_NE(std::find(actions.begin(), actions.end(), "_NET_WM_ACTION_CLOSE"), actions.end())
             << "mutter offers no close button";
         const std::pair<int, int> at(window->x, window->y);
         return [&t, at] { return t.cells(at.first, at.second); };
       },
       false,
       [](WaylandDesktop& t, const CellGrid& summary) {
         expectSevenListed(summary);
         expectBlackAround(t.server->screenshot(), GnomeLeft, GnomeTop, 800, 600);
       },
       nullptr, SessionTimeout},
      // With SDL_VIDEODRIVER=wayland the program is a Wayland client of mutter, which draws
      // no frames: full screen, the picture's empty middle fills the middle of the monitor;
      // the window form has the frame libdecor draws, a title bar with the title and a
      // close button right above the picture. Keys go through mutter.
      {"GnomeAsWaylandClient", true, gnome({"SDL_VIDEODRIVER=wayland"}),
       [=](WaylandDesktop& t) -> PictureCells {
         if (!t.waitUntil(
                 [&] {
                   return t.server->screenshot().at(GnomeWidth / 2, GnomeHeight / 2) ==
                              (lister::ScreenBackground & 0xF8FCF8u) ||
                          t.programEnded();
                 },
                 SessionTimeout) ||
             t.programEnded())
           return nullptr;
         return [&t] { return t.cells(GnomeLeft, GnomeTop); };
       },
       [=](WaylandDesktop& t) -> PictureCells {
         std::optional<std::pair<int, int>> at;
         Screenshot shot;
         const bool shown = t.waitUntil(
             [&] {
               shot = t.server->screenshot();
               at = findPicture(shot);
               return (at && titleBarDrawn(shot, at->first, at->second)) || t.programEnded();
             },
             SessionTimeout);
         if (at) expectDrawnTitleBar(shot, at->first, at->second);
         if (!shown || t.programEnded()) return nullptr;
         return [&t, at] { return t.cells(at->first, at->second); };
       },
       true, [](WaylandDesktop&, const CellGrid& summary) { expectSevenListed(summary); }, nullptr,
       SessionTimeout},
  };
}

INSTANTIATE_TEST_SUITE_P(Desktops, WaylandDesktop, testing::ValuesIn(WaylandDesktop::cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A Wayland desktop (sway) whose programs have no OpenGL or EGL library at all, as where
// nothing installed pulled one in (tests/e2e/without_gl): SDL draws into a Wayland window
// only through a GL renderer, which cannot start there. With the Wayland display alone,
// the message and status 0, never a crash; with Wayland's driver named before X11's and
// an X display beside it (as XWayland gives), the program runs on X11 instead.
TEST_F(Desktop, OnSwayWithoutGl) {
  ASSERT_TRUE(startServer("1024x768x24"));
  ASSERT_TRUE(startWayland(XServer::Compositor::Sway));
  program = Process::start({WITHOUT_GL, COMBINACIONES_PROGRAM}, server->waylandEnvironment());
  ASSERT_TRUE(program);
  // The library folders are overlaid before the program starts: a few seconds more on a
  // busy machine.
  constexpr Milliseconds StartTimeout = WaitTimeout * 4;
  const std::optional<int> status = program->waitForExit(StartTimeout);
  if (status == 77 && program->errors().starts_with("without_gl: "))
    GTEST_SKIP() << program->errors();
  EXPECT_EQ(status, 0) << program->errors();
  EXPECT_EQ(program->output(), "Error setting video mode!\r\n");

  std::vector<std::string> env = server->waylandEnvironment();
  for (const std::string& entry : server->environment())
    if (entry.starts_with("DISPLAY=")) env.push_back(entry);
  env.push_back("SDL_VIDEODRIVER=wayland,x11");
  program = Process::start({WITHOUT_GL, COMBINACIONES_PROGRAM}, env);
  ASSERT_TRUE(program);
  // Xvfb switches no modes: the window form, centred on the X screen, over sway's output.
  ASSERT_TRUE(waitForFrame(112, 84, 24, StartTimeout));
  ASSERT_TRUE(listSeven([&] { return cells(112, 84); }));
  expectKeyEnds();
}

// The picture's figures read from screenshots of a desktop that shows it enlarged.
class ScaledPicture : public ProgramTest {
 protected:
  // The picture's figures once `done` holds for them; the last figures either way.
  std::optional<PictureFigures> pictureWhere(
      const std::function<bool(const PictureFigures&)>& done) {
    std::optional<PictureFigures> figures;
    waitUntil(
        [&] {
          const Screenshot shot = server->screenshot();
          const std::optional<ShotRect> place = findScaledPicture(shot);
          if (place) {
            figures = measurePicture(shot, *place);
            noteSeen(figures->cells, figures->place.x, figures->place.y);
          }
          return (figures && done(*figures)) || programEnded();
        },
        Milliseconds(60000));
    return figures;
  }
};

bool atPrompt(const PictureFigures& f) {
  return f.cells.text(4, 1, 57) == lister::Prompt && showsFrame(f.cells, 24);
}

bool atSummary(const PictureFigures& f) {
  return f.cells.rowText(34).starts_with(" > 7 COMBINACIONES");
}

// Wayland desktops at 3840 x 2160 with the output scaled, as a laptop's 4K screen is
// (200 %, and 150 % on sway, which scales by fractions), and GNOME's session at 200 %,
// through XWayland (the session's default; GNOME's settings give X11 programs the scale as
// Xft.dpi) and as a Wayland client: full screen is the picture at three times its size,
// 2400 x 1800, centred on black, each program pixel a uniform 3 x 3 block with no colour
// of a blend; the window form has as many pixels a program pixel as the desktop has a
// point, a uniform 2 x 2 block at 200 % (at 150 % the 1200 x 900 pixels of its points,
// repeated by nearest neighbour, no colour of a blend), in the middle of sway's tile. The
// run goes on to its summary, in the form the desktop names, and a key ends it.
class ScaledWayland;
struct ScaledDesktop {
  const char* name;
  bool gnome;  // GNOME's session, which not every machine can start
  // Starts the desktop at 3840 x 2160 and the program on it.
  std::function<bool(ScaledWayland&)> start;
  double scale;
  // Sway places its one window in a tile as wide as the output; the others where they like.
  bool tiled;
  bool listsInWindow;
};

class ScaledWayland : public ScaledPicture, public testing::WithParamInterface<ScaledDesktop> {
 public:
  static std::vector<ScaledDesktop> cases();
};

TEST_P(ScaledWayland, PictureIsWholeBlocksCentred) {
  const ScaledDesktop& desktop = GetParam();
  if (desktop.gnome && !gnomeInstalled()) GTEST_SKIP() << "mutter or dbus-daemon is not installed";
  ASSERT_TRUE(desktop.start(*this));
  const auto fullScreenAt = [&](const std::function<bool(const PictureFigures&)>& shown) {
    const std::optional<PictureFigures> full =
        pictureWhere([&](const PictureFigures& f) { return f.crispAt(3) && shown(f); });
    ASSERT_TRUE(full) << "no picture";
    EXPECT_TRUE(full->crispAt(3) && shown(*full)) << full->describe();
    EXPECT_EQ(full->place.x, 720) << full->describe();
    EXPECT_EQ(full->place.y, 180) << full->describe();
  };
  fullScreenAt(atPrompt);
  if (HasFatalFailure()) return;
  if (!desktop.listsInWindow) {
    ASSERT_TRUE(pressKeys({"7", "Return"}));
    fullScreenAt(atSummary);
    if (HasFatalFailure()) return;
  }

  ASSERT_TRUE(pressKeys({"alt+Return"}));
  const bool whole = desktop.scale == static_cast<int>(desktop.scale);
  const int width = static_cast<int>(800 * desktop.scale);
  const auto windowed = [&](const PictureFigures& f,
                            const std::function<bool(const PictureFigures&)>& shown) {
    if (desktop.tiled && f.place.x != (3840 - width) / 2) return false;
    if (whole) return f.crispAt(static_cast<int>(desktop.scale)) && shown(f);
    return f.place.width == width && f.blendedColours == 0;
  };
  const auto windowAt = [&](const std::function<bool(const PictureFigures&)>& shown) {
    const std::optional<PictureFigures> window =
        pictureWhere([&](const PictureFigures& f) { return windowed(f, shown); });
    ASSERT_TRUE(window) << "no window";
    EXPECT_TRUE(windowed(*window, shown))
        << window->describe() << (desktop.tiled ? ", in the middle of the tile" : "");
  };
  if (desktop.listsInWindow) {
    windowAt(atPrompt);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pressKeys({"7", "Return"}));
  }
  windowAt(atSummary);
  if (HasFatalFailure()) return;
  expectKeyEnds();
}

std::vector<ScaledDesktop> ScaledWayland::cases() {
  const auto nested = [](XServer::Compositor compositor, double scale) {
    return [compositor, scale](ScaledWayland& t) {
      if (!t.startServer("3840x2160x24") || !t.startWayland(compositor, scale)) return false;
      // The pointer where it covers no picture: the compositor draws it into the screen.
      return t.server->xdotool({"mousemove", "3839", "2159"}) && t.startProgram();
    };
  };
  const auto gnome = [](std::vector<std::string> env) {
    return [env](ScaledWayland& t) {
      if (!t.startGnome("3840x2160", 2)) return false;
      t.server->setResources("Xft.dpi:\t192\n");
      return t.startProgram(env);
    };
  };
  return {
      {"SwayAt2", false, nested(XServer::Compositor::Sway, 2), 2, true, false},
      {"WestonAt2", false, nested(XServer::Compositor::Weston, 2), 2, false, false},
      {"SwayAt1_5", false, nested(XServer::Compositor::Sway, 1.5), 1.5, true, false},
      {"GnomeAt2ThroughXWayland", true, gnome({}), 2, false, false},
      {"GnomeAt2AsWaylandClient", true, gnome({"SDL_VIDEODRIVER=wayland"}), 2, false, true},
  };
}

INSTANTIATE_TEST_SUITE_P(FourK, ScaledWayland, testing::ValuesIn(ScaledWayland::cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An X11 desktop that gives its scale to X11 programs as Xft.dpi, as GNOME and KDE do
// (on Xvfb, which switches no modes, the program starts in its window form): the window
// is the largest whole multiple of 800 x 600 not above the scale that fits the screen,
// centred, each program pixel a uniform block.
struct X11Scale {
  const char* name;
  const char* screen;
  int dpi;
  int scale;
};

class X11Scaled : public ScaledPicture, public testing::WithParamInterface<X11Scale> {};

TEST_P(X11Scaled, TheWindowIsAWholeMultipleOfThePicture) {
  const X11Scale& desktop = GetParam();
  ASSERT_TRUE(startServer(desktop.screen));
  server->setResources("Xft.dpi:\t" + std::to_string(desktop.dpi) + "\n");
  ASSERT_TRUE(startProgram());
  const std::optional<WindowInfo> window = waitForWindow();
  ASSERT_TRUE(window) << "no window";
  EXPECT_EQ(window->width, 800 * desktop.scale);
  EXPECT_EQ(window->height, 600 * desktop.scale);
  EXPECT_EQ(window->x, (server->screenWidth() - window->width) / 2);
  const std::optional<PictureFigures> figures = pictureWhere(
      [&](const PictureFigures& f) { return f.crispAt(desktop.scale) && atPrompt(f); });
  ASSERT_TRUE(figures) << "no picture";
  EXPECT_TRUE(figures->crispAt(desktop.scale) && atPrompt(*figures)) << figures->describe();
}

INSTANTIATE_TEST_SUITE_P(XftDpi, X11Scaled,
                         testing::Values(X11Scale{"At192", "2000x1500x24", 192, 2},
                                         X11Scale{"At144", "2000x1500x24", 144, 1},
                                         X11Scale{"At192OnAScreenTooSmall", "1280x1024x24", 192,
                                                  1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
