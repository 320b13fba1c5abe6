// The display as a person sees it on different screens: which form the program takes,
// where the picture stands, the frame it draws, Alt+Enter, the close button, the end of a
// run by a signal, the window's icon, and the message when there is no display at all.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>

#include "e2e/program_test.h"
#include "lister/lister.h"
#include "screen/platform/x11/x11_guardian.h"

namespace e2e {
namespace {

using support::CellGrid;

// The colour of bar cell i (1 to 100).
std::uint32_t barColour(int i) {
  return static_cast<std::uint32_t>(255 - 2 * i) << 8 | 0x88;
}

struct ScreenCase {
  const char* geometry;  // Xvfb's screen: width x height x depth
  int depth;
  bool fullScreen;  // the form the program takes there
  int left, top;    // where the picture's top-left corner stands on the screen
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << c.geometry;
}

class ScreenForms : public ProgramTest, public ::testing::WithParamInterface<ScreenCase> {};

// Full screen wherever an 800-wide mode of 600, 768 or 1024 lines exists, at 16 bits, 15
// bits or the desktop's own depth, with the picture centred vertically in a taller mode;
// elsewhere an 800 x 600 window centred on the desktop.
TEST_P(ScreenForms, PictureStandsWhereTheFormPutsIt) {
  const ScreenCase& screen = GetParam();
  ASSERT_TRUE(startServer(screen.geometry));
  ASSERT_TRUE(startProgram());
  const std::optional<CellGrid> grid = waitForFrame(screen.left, screen.top, screen.depth);
  ASSERT_TRUE(grid) << "no frame at " << screen.left << "," << screen.top;

  const std::optional<WindowInfo> window = waitForWindow();
  ASSERT_TRUE(window);
  const int screenHeight = server->screenHeight();
  if (screen.fullScreen) {
    EXPECT_EQ(window->x, 0);
    EXPECT_EQ(window->y, 0);
    EXPECT_EQ(window->width, 800);
    EXPECT_EQ(window->height, screenHeight);
    EXPECT_FALSE(window->fixedSize);
    // Lines above and below the picture of a taller mode stay black.
    const Screenshot shot = server->screenshot();
    if (screen.top > 0) {
      EXPECT_TRUE(shot.linesBlack(0, screen.top - 1));
      EXPECT_TRUE(shot.linesBlack(screen.top + 600, screenHeight - 1));
    }
  } else {
    EXPECT_EQ(window->x, (server->screenWidth() - 800) / 2);
    EXPECT_EQ(window->y, (screenHeight - 600) / 2);
    EXPECT_EQ(window->width, 800);
    EXPECT_EQ(window->height, 600);
    EXPECT_TRUE(window->fixedSize);
  }
  // Over the picture the pointer is the standard arrow: by its name in X's cursor font
  // (SDL 2.26) or by its name among cursor themes' shapes (SDL 2.32).
  ASSERT_TRUE(server->xdotool(
      {"mousemove", std::to_string(screen.left + 400), std::to_string(screen.top + 300)}));
  const auto standardArrow = [&] {
    const std::string shape = server->pointerShape();
    return shape == "left_ptr" || shape == "default";
  };
  EXPECT_TRUE(waitUntil(standardArrow)) << "pointer: " << server->pointerShape();
  EXPECT_EQ(grid->at(2, 1).foreground, shown565(lister::BannerForeground, screen.depth));
  EXPECT_EQ(grid->at(3, 1).background, shown565(barColour(1), screen.depth));
  EXPECT_EQ(grid->at(4, 63).foreground, shown565(lister::White, screen.depth));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenForms,
                         ::testing::Values(ScreenCase{"800x600x16", 16, true, 0, 0},
                                           ScreenCase{"800x600x15", 15, true, 0, 0},
                                           ScreenCase{"800x600x24", 24, true, 0, 0},
                                           ScreenCase{"800x768x16", 16, true, 0, 84},
                                           ScreenCase{"800x1024x16", 16, true, 0, 212},
                                           ScreenCase{"1024x768x24", 24, false, 112, 84}),
                         // Named by the screen: "800x600x16".
                         [](const auto& info) { return std::string(info.param.geometry); });

// On a 24-bit screen every component shows the page's bits in its high bits, the low
// bits zero: white is 0xF8FCF8.
TEST_F(ProgramTest, TrueColourScreenShowsTheSixteenBitColours) {
  ASSERT_TRUE(startServer("800x600x24"));
  ASSERT_TRUE(startProgram());
  ASSERT_TRUE(waitForFrame(0, 0, 24));
  const Screenshot shot = server->screenshot();
  // Pixel positions: cell (row, column) starts at ((column - 1) * 8, (row - 1) * 16).
  EXPECT_EQ(shot.at(0, 0), 0x000040u);                 // background, row 1
  EXPECT_EQ(shot.at(0, 32), 0x00FC88u);                // bar cell 1, row 3
  EXPECT_EQ(shot.at(99 * 8 + 7, 32 + 15), 0x003488u);  // bar cell 100
  std::uint32_t banner = 0, white = 0;
  for (int y = 16; y < 32; ++y)  // row 2, cell 1 holds an asterisk
    for (int x = 0; x < 8; ++x)
      if (shot.at(x, y) != 0x000040u) banner = shot.at(x, y);
  for (int y = 48; y < 64; ++y)  // row 4, column 63 holds the 'h' of the web address
    for (int x = 62 * 8; x < 63 * 8; ++x)
      if (shot.at(x, y) != 0x000040u) white = shot.at(x, y);
  EXPECT_EQ(banner, 0xA8ECA8u);
  EXPECT_EQ(white, 0xF8FCF8u);
}

// The frame: banner on row 2, bars on rows 3, 5 and 33, the web address at the end of
// row 4, rows 1 and 37 empty.
TEST_F(ProgramTest, FrameShowsBannerBarsAndWebAddress) {
  ASSERT_TRUE(startServer("800x600x16"));
  ASSERT_TRUE(startProgram());
  const std::optional<CellGrid> grid = waitForFrame(0, 0, 16);
  ASSERT_TRUE(grid);
  const std::uint16_t background = support::to565(lister::ScreenBackground);
  const std::string blank(100, ' ');

  EXPECT_EQ(grid->rowText(2), lister::Banner);
  for (int column = 1; column <= 100; ++column) {
    EXPECT_EQ(grid->at(2, column).background, background) << "column " << column;
    if (grid->at(2, column).character != ' ') {
      EXPECT_EQ(grid->at(2, column).foreground, support::to565(lister::BannerForeground));
    }
  }
  for (const int row : {3, 5, 33}) {
    EXPECT_EQ(grid->rowText(row), blank) << "row " << row;
    for (int i = 1; i <= 100; ++i)
      EXPECT_EQ(grid->at(row, i).background, support::to565(barColour(i)))
          << "row " << row << " cell " << i;
  }
  EXPECT_EQ(grid->text(4, 63, 36), lister::WebAddress);
  EXPECT_EQ(grid->at(4, 63).foreground, support::to565(lister::White));
  EXPECT_EQ(grid->at(4, 99).character, ' ');
  for (const int row : {1, 37}) {
    EXPECT_EQ(grid->rowText(row), blank) << "row " << row;
    for (int column = 1; column <= 100; ++column)
      EXPECT_EQ(grid->at(row, column).background, background) << "row " << row;
  }
}

// No display at all: one message line on standard output, status 0, nothing else, and
// nothing on standard error from the drivers that could not start. So too with X11's
// driver named in SDL_VIDEODRIVER and no X server to reach.
// The program takes no arguments: with some on its command line it does just the same.
TEST(NoDisplay, WritesTheMessageAndEndsWithStatusZero) {
  std::vector<std::string> env;
  for (const std::string& entry : cleanEnvironment())
    if (entry.rfind("XDG_RUNTIME_DIR=", 0) != 0) env.push_back(entry);  // no Wayland socket
  std::vector<std::string> x11Named = env;
  x11Named.push_back("SDL_VIDEODRIVER=x11");
  const struct {
    std::vector<std::string> commandLine;
    const std::vector<std::string>& env;
  } runs[] = {{{COMBINACIONES_PROGRAM}, env},
              {{COMBINACIONES_PROGRAM, "--help"}, env},
              {{COMBINACIONES_PROGRAM, "49"}, env},
              {{COMBINACIONES_PROGRAM}, x11Named}};
  for (const auto& run : runs) {
    SCOPED_TRACE((run.commandLine.size() > 1 ? run.commandLine[1] : "no arguments") +
                 (&run.env == &x11Named ? std::string(", SDL_VIDEODRIVER=x11") : ""));
    std::optional<Process> program = Process::start(run.commandLine, run.env);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->waitForExit(WaitTimeout), 0);
    EXPECT_EQ(program->output(), "Error setting video mode!\r\n");
    EXPECT_EQ(program->errors(), "");
  }
}

// The guardian's command line typed by a person: unless descriptor 3 is the local stream
// socket that line names, the program runs as usual. Each case ends the run by SIGTERM.
TEST_F(ProgramTest, GuardianCommandLineWithoutItsSocketRunsTheProgram) {
  ASSERT_TRUE(startServer("800x600x16"));
  int stream[2], datagram[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stream), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, datagram), 0);
  const int file = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  const auto inode = [](int fd) {
    struct stat status = {};
    EXPECT_EQ(fstat(fd, &status), 0);
    return std::to_string(status.st_ino);
  };
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // after --desktop-guardian DISPLAY
    int descriptor3;                     // -1: whatever the test program has there
  };
  const std::vector<Case> cases = {
      {"typed with the display alone", {}, -1},
      {"descriptor 3 a file, its inode named", {inode(file)}, file},
      {"descriptor 3 a datagram socket, its inode named", {inode(datagram[1])}, datagram[1]},
      {"descriptor 3 a stream socket, another inode named", {inode(stream[0])}, stream[1]},
      {"descriptor 3 a stream socket, its inode named with more after it",
       {inode(stream[1]) + "x"},
       stream[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> commandLine = {COMBINACIONES_PROGRAM, "--desktop-guardian",
                                            server->display()};
    commandLine.insert(commandLine.end(), c.arguments.begin(), c.arguments.end());
    program = Process::start(commandLine, server->environment(), c.descriptor3);
    ASSERT_TRUE(program);
    EXPECT_TRUE(waitForFrame(0, 0, 16));
    EXPECT_EQ(terminateProgram(), 128 + SIGTERM);
  }
  for (const int fd : {stream[0], stream[1], datagram[0], datagram[1], file}) close(fd);
}

// A guardian handed its socket but not a layout of this program's version (another one, or
// none before the socket's end) ends at once, with status 0, and shows no window.
TEST_F(ProgramTest, GuardianHandedNoLayoutItCanReadEndsQuietly) {
  ASSERT_TRUE(startServer("800x600x16"));
  for (const bool otherVersion : {true, false}) {
    SCOPED_TRACE(otherVersion ? "a layout of another version" : "the socket closed at once");
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    struct stat status = {};
    ASSERT_EQ(fstat(ends[1], &status), 0);
    program = Process::start({COMBINACIONES_PROGRAM, "--desktop-guardian", server->display(),
                              std::to_string(status.st_ino)},
                             server->environment(), ends[1]);
    close(ends[1]);
    ASSERT_TRUE(program);
    if (otherVersion) {
      screen::DesktopLayout layout;
      layout.version = screen::DesktopLayout::Version + 1;
      layout.outputCount = 1;
      ASSERT_EQ(send(ends[0], &layout, sizeof layout, MSG_NOSIGNAL),
                static_cast<ssize_t>(sizeof layout));
    } else {
      close(ends[0]);
    }
    // Kept open in the first case: the guardian must not wait for the program's end.
    EXPECT_EQ(program->waitForExit(WaitTimeout), 0) << program->errors();
    EXPECT_FALSE(server->findWindow(ProgramTitle));
    if (otherVersion) close(ends[0]);
  }
}

// A Wayland compositor with no input devices and no X display (weston's headless backend):
// SDL before 2.30 cannot start its Wayland driver where the compositor offers no seat, and
// later ones show a window no key can reach. The program takes it as a display it cannot
// use, on every SDL: the message and status 0, never a crash nor a run without end. So
// too when the driver is named in SDL_VIDEODRIVER, as guides for Wayland desktops advise,
// alone or before X11's.
TEST(NoDisplay, WaylandWithoutInputDevicesWritesTheMessage) {
  const std::unique_ptr<HeadlessWayland> wayland = HeadlessWayland::start();
  ASSERT_NE(wayland, nullptr) << "weston's headless backend did not start";
  for (const std::string named : {"", "wayland", "wayland,x11"}) {
    SCOPED_TRACE("SDL_VIDEODRIVER=" + named);
    std::vector<std::string> env = wayland->environment();
    if (!named.empty()) env.push_back("SDL_VIDEODRIVER=" + named);
    std::optional<Process> program = Process::start({COMBINACIONES_PROGRAM}, env);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->waitForExit(WaitTimeout), 0) << program->errors();
    EXPECT_EQ(program->output(), "Error setting video mode!\r\n");
    EXPECT_EQ(program->errors(), "");
  }
}

// A screen SDL has no window surface for (8-bit palette, 10 bits a component) cannot show
// the picture in either form: the same message, status 0, and no window left behind.
TEST_F(ProgramTest, ScreenWithoutAUsableSurfaceGivesTheMessage) {
  for (const char* geometry : {"800x600x8", "800x600x30"}) {
    ASSERT_TRUE(startServer(geometry));
    ASSERT_TRUE(startProgram());
    EXPECT_EQ(program->waitForExit(WaitTimeout), 0) << geometry;
    EXPECT_EQ(program->output(), "Error setting video mode!\r\n") << geometry;
    EXPECT_FALSE(server->findWindow(ProgramTitle)) << geometry;
  }
}

// Alt+Enter switches between full screen and window, again and again, each time with the
// whole picture and with what was typed so far. On an 800 x 768 screen the two forms
// differ: full screen covers it all, the window stands centred with a fixed size.
TEST_F(ProgramTest, AltEnterSwitchesFormsBackAndForth) {
  ASSERT_TRUE(startServer("800x768x16"));
  ASSERT_TRUE(startProgram());
  ASSERT_TRUE(waitForFrame(0, 84, 16));
  const auto fullScreen = [](const WindowInfo& w) { return w.height == 768 && !w.fixedSize; };
  const auto windowed = [](const WindowInfo& w) {
    return w.height == 600 && w.y == 84 && w.fixedSize;
  };
  std::optional<WindowInfo> window = waitForWindow(fullScreen);
  ASSERT_TRUE(window);
  ASSERT_TRUE(server->type("12"));
  const std::string typed = std::string(lister::Prompt) + "12";
  ASSERT_TRUE(waitUntil([&] { return cells(0, 84).text(4, 1, 59) == typed; }));

  for (int round = 0; round < 3; ++round) {
    for (const bool toWindow : {true, false}) {
      const unsigned long before = window->id;
      ASSERT_TRUE(server->key("alt+Return"));
      window = waitForWindow([&](const WindowInfo& w) {
        return w.id != before && (toWindow ? windowed(w) : fullScreen(w));
      });
      ASSERT_TRUE(window) << "round " << round << (toWindow ? ": no window" : ": no full screen");
      const std::optional<CellGrid> grid = waitForFrame(0, 84, 16);
      ASSERT_TRUE(grid) << "round " << round << ": picture incomplete";
      EXPECT_EQ(grid->text(4, 1, 59), typed);
    }
  }
}

// The close button asks, but the window stays and the run goes on: the prompt still takes
// typing afterwards.
TEST_F(ProgramTest, CloseButtonDoesNotCloseTheWindow) {
  ASSERT_TRUE(startServer("1024x768x24"));
  ASSERT_TRUE(startProgram());
  ASSERT_TRUE(waitForFrame(112, 84, 24));
  const std::optional<WindowInfo> window = waitForWindow();
  ASSERT_TRUE(window);
  server->requestClose(window->id);
  ASSERT_TRUE(server->type("9"));
  const std::string typed = std::string(lister::Prompt) + "9";
  EXPECT_TRUE(waitUntil([&] { return cells(112, 84).text(4, 1, 58) == typed; }));
  const std::optional<WindowInfo> after = server->findWindow(ProgramTitle);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->id, window->id);
  EXPECT_TRUE(program->running());
}

// An ending signal takes the window down and then ends the program by that signal, so a
// shell that started it sees it killed: sh names the signal and goes on with 128 + its
// number, and on Ctrl+C (SIGINT to the whole process group) bash ends its script instead
// of running the next command, as it does for a program killed by it. A program that
// merely exited with 128 + the number would have the script go on in every case.
TEST_F(ProgramTest, EndingSignalTakesTheWindowDownAndKillsTheProgram) {
  struct SignalCase {
    int signal;
    const char* shell;
    bool wholeGroup;     // the shell's process group, as Ctrl+C in a terminal
    const char* output;  // the script's standard output
    const char* report;  // what the shell writes for its command on standard error
    int status;          // the shell's own status
  };
  const SignalCase cases[] = {
      {SIGTERM, "sh", false, "next 143\n", "Terminated\n", 0},
      {SIGHUP, "sh", false, "next 129\n", "Hangup\n", 0},
      {SIGINT, "bash", true, "", "", 128 + SIGINT},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    ASSERT_TRUE(startServer("800x600x16"));
    // setsid makes the shell the leader of a process group of its own, the program in it.
    const std::string script = std::string(COMBINACIONES_PROGRAM) + "; echo \"next $?\"";
    program = Process::start({"setsid", c.shell, "-c", script}, server->environment());
    ASSERT_TRUE(program);
    ASSERT_TRUE(waitForFrame(0, 0, 16));
    if (c.wholeGroup) {
      kill(-program->pid(), c.signal);
    } else {
      std::ifstream children("/proc/" + std::to_string(program->pid()) + "/task/" +
                             std::to_string(program->pid()) + "/children");
      pid_t lister = 0;
      ASSERT_TRUE(children >> lister) << "the shell runs no program";
      kill(lister, c.signal);
    }
    EXPECT_EQ(program->waitForExit(WaitTimeout), c.status);
    EXPECT_EQ(program->output(), c.output);
    EXPECT_NE(program->errors().find(c.report), std::string::npos) << program->errors();
    EXPECT_FALSE(server->findWindow(ProgramTitle));
    program.reset();
    server.reset();
  }
}

// The window keeps the platform's standard application icon: it sets no picture of its own.
TEST_F(ProgramTest, WindowCarriesTheStandardIcon) {
  ASSERT_TRUE(startServer("1024x768x24"));
  ASSERT_TRUE(startProgram());
  const std::optional<WindowInfo> window = waitForWindow();
  ASSERT_TRUE(window);
  ASSERT_TRUE(waitForFrame(window->x, window->y, 24));
  EXPECT_TRUE(server->windowIcon(window->id).empty());
}

}  // namespace
}  // namespace e2e
