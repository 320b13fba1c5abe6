/*
 * Implements the end-to-end fixture. It starts the display server a test asks for, starts the
 * program with that server's environment, types keys into it and reads the screen back as cells
 * until what is expected shows. Every wait goes through waitUntil, whose conditions record in
 * seen_ what was read last, so a wait that runs out can report it. programEnded lets each wait
 * stop early and fails the test once when the program has died. SetUp arms an optional watchdog
 * thread that prints stacks and processes for a hanging case. TearDown ends the program before the
 * server, and wine's programs are stopped around each test.
 */
#include "e2e/program_test.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "lister/lister.h"
#include "support/expected_screen.h"

namespace e2e {

std::uint16_t shown565(std::uint32_t rgb, int depth) {
  const std::uint16_t value = support::to565(rgb);
  // In 5-6-5 the lowest green bit is 0x0020; clearing it matches what a 15-bit screen shows, so
  // 0x0020 becomes 0x0000 there.
  return depth == 15 ? static_cast<std::uint16_t>(value & ~0x0020) : value;
}

bool showsFrame(const support::CellGrid& grid, int depth) {
  // The expected colours are converted as the screen's depth would show them, so the same check
  // holds at 15 and at 16 bits.
  const auto background = shown565(lister::ScreenBackground, depth);
  const auto barEnd = shown565(0x003788, depth);
  return grid.rowText(2) == lister::Banner && grid.text(4, 63, 36) == lister::WebAddress &&
         grid.at(1, 1).background == background && grid.at(3, 100).background == barEnd &&
         grid.at(5, 100).background == barEnd && grid.at(33, 100).background == barEnd;
}

bool showsSevenSummary(const support::CellGrid& grid) {
  return grid.text(34, 1, static_cast<int>(SevenSummary.size())) == SevenSummary &&
         std::regex_match(grid.rowText(36), support::timeLinePattern());
}

CommandResult packDeb(const std::string& cpack, const std::string& config,
                      const std::filesystem::path& out) {
  // The configuration is put in single quotes by hand and the output directory through
  // shellQuoted; packing is given 120 s.
  return runShell(cpack + " --config '" + config + "' -G DEB -D CPACK_CMAKE_GENERATOR=Ninja -B " +
                      shellQuoted(out),
                  Milliseconds(120000));
}

std::optional<std::pair<int, int>> findPicture(const Screenshot& shot) {
  const std::uint32_t firstBarCell = 0x00FC88, lastBarCell = 0x003488, background = 0x000040;
  // Rows start at 32 because a match looks 32 pixels up for the background, and x + 799 keeps the
  // whole 800-pixel bar inside the shot; the corner returned is 32 pixels above the bar's first
  // pixel.
  for (int y = 32; y < shot.height; ++y)
    for (int x = 0; x + 799 < shot.width; ++x)
      if (shot.at(x, y) == firstBarCell && shot.at(x + 799, y) == lastBarCell &&
          shot.at(x, y - 32) == background)
        return std::pair(x, y - 32);
  return std::nullopt;
}

namespace {

// A one-line account of the window for the report of a wait that runs out.
std::string describe(const std::optional<WindowInfo>& window) {
  if (!window) return "none shown";
  std::ostringstream text;
  text << window->width << " x " << window->height << " at " << window->x << "," << window->y
       << ", its frame " << window->frameWidth << " x " << window->frameHeight << " at "
       << window->frameX << "," << window->frameY;
  return text.str();
}

// Under wine: ends the prefix's wine server and what it runs. It would keep the programs
// it started for one X server (wine's desktop among them) for the next test's.
void endWinePrograms() {
#if defined(WINE_STOP)
  // Waits up to 20 s for the wine server to stop; its result is not checked.
  runCommand({WINE_STOP, WINE_PREFIX}, cleanEnvironment(), Milliseconds(20000));
#endif
}

// A case still running after `limit`: the stack of each of its threads (through gdb, which
// this process lets attach to it) and every process beside it, for a call that never
// returns, which no wait of the case's can report.
void reportHang(const std::string& test, std::chrono::seconds limit) {
  std::cout << "[ HANGING  ] " << test << " still runs after " << limit.count()
            << " s; where its threads stand:" << std::endl;
  // Lets any process trace this one, so gdb, started as a child, can attach even under a
  // restricted ptrace scope.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
  const CommandResult stacks =
      runCommand({"gdb", "-p", std::to_string(getpid()), "-batch", "-ex", "thread apply all bt"},
                 cleanEnvironment(), Milliseconds(60000));
  std::istringstream lines(stacks.output);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("Thread ") || line.starts_with("#")) std::cout << line << "\n";
  if (!stacks.status) std::cout << "(gdb did not run to its end)\n";
  // Every process but the kernel's threads.
  std::cout << "[ HANGING  ] the processes:\n";
  std::istringstream processes(
      runCommand({"ps", "-eo", "pid,ppid,stat,etime,args", "--forest"}, cleanEnvironment()).output);
  for (std::string line; std::getline(processes, line);) {
    std::istringstream fields(line);
    std::string pid, parent;
    fields >> pid >> parent;
    // Drops pid 2 and its direct children, the kernel's threads; the header line passes, since its
    // fields read PID and PPID.
    if (pid != "2" && parent != "2") std::cout << line << "\n";
  }
  std::cout << std::flush;
}

// The watchdog of the case running, when COMBINACIONES_E2E_HANG_REPORT_SECONDS asks for one.
std::jthread startWatchdog() {
  const char* seconds = std::getenv("COMBINACIONES_E2E_HANG_REPORT_SECONDS");
  // When the variable is unset, not a number, or not positive, no thread is started: an empty
  // jthread.
  if (seconds == nullptr || std::atoi(seconds) <= 0) return {};
  const std::chrono::seconds limit(std::atoi(seconds));
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = std::string(info->test_suite_name()) + "." + info->name();
  return std::jthread([test, limit](std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any stopped;
    std::unique_lock lock(mutex);
    // The predicate never holds, so the wait ends only when a stop is requested through the token
    // or when the limit passes.
    stopped.wait_for(lock, stop, limit, [] { return false; });
    // The report runs only when the limit passed without a stop.
    if (!stop.stop_requested()) reportHang(test, limit);
  });
}

}  // namespace

void ProgramTest::SetUp() {
  // The watchdog is armed before anything else, so a hang while ending wine's programs is reported
  // too.
  watchdog_ = startWatchdog();
  endWinePrograms();
}

void ProgramTest::TearDown() {
  // The program is killed before wine's programs and the server go, so it is not left running on a
  // display that has vanished.
  program.reset();
  endWinePrograms();
  server.reset();
  // Assigning an empty jthread requests a stop of the old thread and joins it.
  watchdog_ = {};
}

bool ProgramTest::startServer(const std::string& screenSpec) {
  server = XServer::start(screenSpec);
  EXPECT_NE(server, nullptr) << "Xvfb did not start with screen " << screenSpec;
  return server != nullptr;
}

bool ProgramTest::startXorg(const XorgDesktop& desktop, bool windowManager) {
  if (geteuid() != 0) {
    ADD_FAILURE() << "Xorg with the dummy driver needs root, as CI runs the tests";
    return false;
  }
  server = XServer::startXorg(desktop);
  EXPECT_NE(server, nullptr) << "Xorg did not start with the dummy driver";
  if (server == nullptr) return false;
  // openbox is started only when asked for; without it the server alone counts as ready.
  const bool managed = !windowManager || server->startWindowManager();
  EXPECT_TRUE(managed) << "openbox did not start";
  return managed;
}

bool ProgramTest::startWayland(XServer::Compositor compositor, double scale) {
  // Needs a server already started, since it is used without a check.
  onWayland_ = server->startWayland(compositor, scale);
  EXPECT_TRUE(onWayland_) << "the Wayland compositor did not start: " << server->compositorReport();
  return onWayland_;
}

bool ProgramTest::startGnome(const std::string& monitor, int scale) {
  std::string report;
  server = XServer::startGnome(monitor, scale, report);
  EXPECT_NE(server, nullptr) << "GNOME's session did not start: " << report;
  inSession_ = server != nullptr;
  return inSession_;
}

bool ProgramTest::startProgram(const std::vector<std::string>& extraEnv) {
  endReported_ = false;
  // A nested compositor's environment comes first, then GNOME's session's, then the plain X
  // server's.
  std::vector<std::string> env = onWayland_   ? server->waylandEnvironment()
                                 : inSession_ ? server->sessionEnvironment()
                                              : server->environment();
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  // Keys go through mutter only when the exact entry SDL_VIDEODRIVER=wayland is among the extra
  // variables in a GNOME session.
  keysThroughSession_ = inSession_ && std::find(extraEnv.begin(), extraEnv.end(),
                                                "SDL_VIDEODRIVER=wayland") != extraEnv.end();
  program = Process::start({COMBINACIONES_PROGRAM}, env);
  EXPECT_TRUE(program.has_value()) << "cannot start " << COMBINACIONES_PROGRAM;
  return program.has_value();
}

bool ProgramTest::pressKeys(const std::vector<std::string>& names) {
  if (keysThroughSession_) return server->sessionKeys(names);
  for (const std::string& name : names)
    if (!server->key(name)) return false;
  return true;
}

std::optional<support::CellGrid> ProgramTest::listSeven(
    const std::function<support::CellGrid()>& read, Milliseconds timeout) {
  if (!pressKeys({"7", "Return"})) {
    ADD_FAILURE() << "n = 7 and Enter could not be typed";
    return std::nullopt;
  }
  std::optional<support::CellGrid> grid;
  // The condition runs at least once, so grid holds cells when the failure below reads rows 34 and
  // 36.
  const bool listed = waitUntil(
      [&] {
        grid = read();
        return showsSevenSummary(*grid) || programEnded();
      },
      timeout);
  // A wait that ended because the program died returns nothing; programEnded has already added
  // that failure.
  if (listed && !programEnded()) return grid;
  ADD_FAILURE() << "no summary of n = 7; row 34 reads \"" << grid->rowText(34) << "\", row 36 \""
                << grid->rowText(36) << "\"";
  return std::nullopt;
}

void ProgramTest::expectKeyEnds() {
  ASSERT_TRUE(pressKeys({"x"}));
  EXPECT_EQ(program->waitForExit(WaitTimeout), 0) << program->errors();
  EXPECT_EQ(program->output(), "");
}

void ProgramTest::expectRunsToTheEnd(const std::vector<std::string>& argv) {
  ASSERT_TRUE(startServer("800x600x16"));
  program = Process::start(argv, server->environment());
  ASSERT_TRUE(program.has_value()) << "cannot start " << argv.front();
  const std::optional<support::CellGrid> grid = waitForFrame(0, 0, 16);
  ASSERT_TRUE(grid) << "no frame; " << program->output() << program->errors();
  ASSERT_TRUE(waitForWindow());
  const std::optional<support::CellGrid> listed = listSeven([&] { return cells(0, 0); });
  ASSERT_TRUE(listed);
  // Row 12 from column 2, twelve characters wide, must show the last entry listed.
  EXPECT_EQ(listed->text(12, 2, 12), "020304050607");
  expectKeyEnds();
}

bool ProgramTest::waitUntil(const std::function<bool()>& condition, Milliseconds timeout,
                            std::source_location where) {
  // The program is given the whole timeout, however long a look takes: the last look starts
  // after the deadline. A look that takes long (a screenshot of a large screen read into
  // cells, by a slow or busy test program) and began before the deadline saw the screen as
  // it was then, and must not decide.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const bool late = std::chrono::steady_clock::now() >= deadline;
    if (condition()) return true;
    if (late) {
      reportLastSeen(timeout, where);
      return false;
    }
    std::this_thread::sleep_for(Milliseconds(20));
  }
}

void ProgramTest::reportLastSeen(Milliseconds timeout, const std::source_location& where) {
  // Only the file's name, not its whole path, goes into the report.
  const std::string file = std::filesystem::path(where.file_name()).filename().string();
  std::ostringstream report;
  report << "[  WAITED  ] the wait at " << file << ":" << where.line() << " ran out after "
         << timeout.count() << " ms; what the test saw last:\n";
  if (seen_.cells) {
    const auto age = std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() -
                                                              seen_.cellsWhen);
    report << "  the cells at " << seen_.cellsAt.first << "," << seen_.cellsAt.second << ", read "
           << age.count() << " ms before; their rows that are not blank:\n";
    for (int row = 1; row <= 37; ++row) {
      std::string text = seen_.cells->rowText(row);
      // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
      // erased and skipped.
      text.erase(text.find_last_not_of(' ') + 1);
      // Rows below 10 get a leading space, so row 9 and row 34 line up.
      if (!text.empty()) report << "    " << (row < 10 ? " " : "") << row << " |" << text << "\n";
    }
  } else {
    report << "  no cells read yet\n";
  }
  report << "  the program's window: " << seen_.window << "\n";
  if (!program) {
    report << "  no program started\n";
  } else if (program->running()) {
    report << "  the program runs\n";
  } else {
    report << "  the program ended with status "
           << program->waitForExit(Milliseconds(0)).value_or(-1) << "\n";
  }
  std::cout << report.str() << std::flush;
}

std::optional<WindowInfo> ProgramTest::waitForWindow(
    const std::function<bool(const WindowInfo&)>& matches, Milliseconds timeout) {
  std::optional<WindowInfo> window;
  waitUntil(
      [&] {
        // The window is looked up by title on every look, and what was found is recorded for a
        // report.
        window = server->findWindow(ProgramTitle);
        seen_.window = describe(window);
        return (window && (!matches || matches(*window))) || programEnded();
      },
      timeout);
  // A wait that ran out may have seen a window that never matched, which gives nothing; a program
  // that ended gives whatever was found.
  if (window && matches && !matches(*window)) return std::nullopt;
  return window;
}

support::CellGrid ProgramTest::cells(int left, int top) {
  const Screenshot shot = server->screenshot();
  // fromPicture takes top before left, the opposite of this method's order.
  noteSeen(support::CellGrid::fromPicture(shot.pixels, shot.width, top, left), left, top);
  return *seen_.cells;
}

void ProgramTest::noteSeen(const support::CellGrid& grid, int left, int top) {
  seen_.cells = grid;
  seen_.cellsAt = {left, top};
  seen_.cellsWhen = std::chrono::steady_clock::now();
}

std::optional<support::CellGrid> ProgramTest::waitForFrame(int left, int top, int depth,
                                                           Milliseconds timeout) {
  std::optional<support::CellGrid> grid;
  waitUntil(
      [&] {
        grid = cells(left, top);
        return showsFrame(*grid, depth) || programEnded();
      },
      timeout);
  // Checked again because the wait may have ended by timeout or by the program ending, not by the
  // frame showing.
  if (!showsFrame(*grid, depth)) return std::nullopt;
  return grid;
}

bool ProgramTest::programEnded() {
  // No program started counts as not ended; running polls and reaps.
  if (!program || program->running()) return false;
  // Only the first time the program is found ended fails the test; startProgram clears
  // endReported_ for each new run.
  if (!endReported_) {
    ADD_FAILURE() << "the program ended early with status "
                  << program->waitForExit(Milliseconds(0)).value_or(-1)
                  << "; its standard output:\n"
                  << program->output() << "\nits standard error:\n"
                  << program->errors();
    endReported_ = true;
  }
  return true;
}

std::optional<int> ProgramTest::terminateProgram(Milliseconds timeout) {
  // On timeout the program is still running; it is killed when program is reset.
  program->signal(SIGTERM);
  return program->waitForExit(timeout);
}

}  // namespace e2e
