// The fixture of the end-to-end tests: the real program on a private X server, driven by
// key presses and read back from screenshots as cells. A test starts a server with the
// screen it needs, starts the program, waits for what a person would see, and acts.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/process.h"
#include "e2e/x_server.h"
#include "support/cell_reader.h"

namespace e2e {

// The program's window title: its file name.
inline const std::string ProgramTitle = "combinaciones";
// How long a test waits for what a person would see: a wait ends as soon as it shows, so a
// long limit costs nothing but on a busy machine, where a nested compositor's first
// picture can take more than 5 s. The builds for the program under wine and under
// emulation set the same.
#ifndef E2E_WAIT_MILLISECONDS
#define E2E_WAIT_MILLISECONDS 20000
#endif
constexpr Milliseconds WaitTimeout(E2E_WAIT_MILLISECONDS);

// The colour a screen of `depth` bits shows for 0xRRGGBB, in the 5-6-5 form cells are read
// in: a 15-bit screen has no lowest green bit.
std::uint16_t shown565(std::uint32_t rgb, int depth);

// Whether the grid shows the complete frame: banner, web-address line and the three bars.
bool showsFrame(const support::CellGrid& grid, int depth);

// Row 34 once n = 7 is listed to its end.
inline const std::string SevenSummary =
    " > 7 COMBINACIONES POSIBLES DE 7 ELEMENTOS TOMADOS DE 6 EN 6";
// Whether the grid shows n = 7 listed to its end: the summary and the time it took.
bool showsSevenSummary(const support::CellGrid& grid);

// The 24-bit picture's top-left corner in a shot: where the first bar begins, two rows
// down; nothing when no such bar shows.
std::optional<std::pair<int, int>> findPicture(const Screenshot& shot);

// Packs the .deb of the build whose CPack configuration is `config` into `out`, with the
// cpack program `cpack`. The tree is built before the tests run: cpack would first bring
// it up to date through the Makefiles' pre-install step (a build, of everything, inside a
// test); naming a generator that has no such step packs what is built, as `cmake
// --install` would.
CommandResult packDeb(const std::string& cpack, const std::string& config,
                      const std::filesystem::path& out);

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts an X server with one screen of `screenSpec` ("800x600x16"); false (with a test
  // failure) when it does not come up.
  bool startServer(const std::string& screenSpec);
  // Starts Xorg with the dummy driver for `desktop`, and openbox on it when asked.
  bool startXorg(const XorgDesktop& desktop, bool windowManager = false);
  // Starts GNOME's Wayland session without a screen (mutter with XWayland) with one
  // monitor of `monitor` at `scale`; the program then runs in it with what the session
  // sets for its programs, DISPLAY and WAYLAND_DISPLAY both.
  bool startGnome(const std::string& monitor = "1920x1080", int scale = 1);
  // Starts a Wayland compositor nested in the server, its output at `scale`; the program
  // then runs on it as a Wayland client.
  bool startWayland(XServer::Compositor compositor = XServer::Compositor::Weston, double scale = 1);
  // Starts the program on the server (or its compositor), its environment plus
  // `extraEnv` ("NAME=value").
  bool startProgram(const std::vector<std::string>& extraEnv = {});

  // Presses keys by xdotool's names ("7", "Return", "alt+Return"), one after another,
  // where the program takes them: through mutter for a Wayland client of GNOME's session,
  // which XWayland's keys cannot reach, else through the X server.
  bool pressKeys(const std::vector<std::string>& names);
  // Types n = 7 and Enter at the prompt and waits until `read` (the picture where it
  // shows, as cells) shows the summary and the time it took: those cells; nothing, with a
  // failure that tells what rows 34 and 36 read last, when the program ends or `timeout`
  // passes first.
  std::optional<support::CellGrid> listSeven(const std::function<support::CellGrid()>& read,
                                             Milliseconds timeout = WaitTimeout);
  // A key at the summary ends the run with status 0, nothing written to standard output.
  void expectKeyEnds();
  // The program started from `argv` on an Xvfb screen of 800 x 600 at 16 bits, as an
  // installed copy runs: the frame shows, n = 7 is listed to its summary with its last
  // entry in place, and a key ends the run.
  void expectRunsToTheEnd(const std::vector<std::string>& argv);

  // Polls `condition` every 20 ms until it holds; false when `timeout` passes first. Then
  // it tells, beside the failure the test gives, which wait ran out (its place in the
  // test's source) and what the test saw last: the cells it read, where and how long
  // before, the program's window, and whether the program still runs.
  bool waitUntil(const std::function<bool()>& condition, Milliseconds timeout = WaitTimeout,
                 std::source_location where = std::source_location::current());

  // The program's window once it is up and, when `matches` is given, matches it.
  std::optional<WindowInfo> waitForWindow(
      const std::function<bool(const WindowInfo&)>& matches = nullptr,
      Milliseconds timeout = WaitTimeout);
  // The screen read as cells, with the picture's top-left corner at (left, top).
  support::CellGrid cells(int left, int top);
  // Notes cells read otherwise (from an enlarged picture) as what the test saw last.
  void noteSeen(const support::CellGrid& grid, int left, int top);
  // The cells once the complete frame shows at (left, top); nothing on timeout.
  std::optional<support::CellGrid> waitForFrame(int left, int top, int depth,
                                                Milliseconds timeout = WaitTimeout);

  // Ends the program with SIGTERM and returns its status; nothing when it does not end.
  std::optional<int> terminateProgram(Milliseconds timeout = WaitTimeout);

  // Whether the program has ended; the first time it is found ended, that fails the test
  // with its status and standard error, since every wait expects it to be running.
  bool programEnded();

  std::unique_ptr<XServer> server;
  std::optional<Process> program;

 private:
  // What the test saw last, for a wait that runs out: the cells it read, where and when,
  // and the program's window as the server gave it.
  struct Seen {
    std::optional<support::CellGrid> cells;
    std::pair<int, int> cellsAt;
    std::chrono::steady_clock::time_point cellsWhen;
    std::string window = "not looked for";
  };
  Seen seen_;
  void reportLastSeen(Milliseconds timeout, const std::source_location& where);
  bool endReported_ = false;
  // Tells where a case that hangs stands before CTest's limit ends it unseen
  // (COMBINACIONES_E2E_HANG_REPORT_SECONDS); ended with the case, teardown included.
  std::jthread watchdog_;
  bool onWayland_ = false;
  bool inSession_ = false;
  // A Wayland client of GNOME's session: its keys go through mutter.
  bool keysThroughSession_ = false;
};

}  // namespace e2e
