#include "e2e/program_test.h"

#include <unistd.h>

#include <csignal>
#include <thread>

#include "lister/lister.h"

namespace e2e {

std::uint16_t shown565(std::uint32_t rgb, int depth) {
  const std::uint16_t value = support::to565(rgb);
  return depth == 15 ? static_cast<std::uint16_t>(value & ~0x0020) : value;
}

bool showsFrame(const support::CellGrid& grid, int depth) {
  const auto background = shown565(lister::ScreenBackground, depth);
  const auto barEnd = shown565(0x003788, depth);
  return grid.rowText(2) == lister::Banner && grid.text(4, 63, 36) == lister::WebAddress &&
         grid.at(1, 1).background == background && grid.at(3, 100).background == barEnd &&
         grid.at(5, 100).background == barEnd && grid.at(33, 100).background == barEnd;
}

std::optional<std::pair<int, int>> findPicture(const Screenshot& shot) {
  const std::uint32_t firstBarCell = 0x00FC88, lastBarCell = 0x003488, background = 0x000040;
  for (int y = 32; y < shot.height; ++y)
    for (int x = 0; x + 799 < shot.width; ++x)
      if (shot.at(x, y) == firstBarCell && shot.at(x + 799, y) == lastBarCell &&
          shot.at(x, y - 32) == background)
        return std::pair(x, y - 32);
  return std::nullopt;
}

namespace {

// Under wine: ends the prefix's wine server and what it runs. It would keep the programs
// it started for one X server (wine's desktop among them) for the next test's.
void endWinePrograms() {
#if defined(WINE_STOP)
  runCommand({WINE_STOP, WINE_PREFIX}, cleanEnvironment(), Milliseconds(20000));
#endif
}

}  // namespace

void ProgramTest::SetUp() {
  endWinePrograms();
}

void ProgramTest::TearDown() {
  program.reset();
  endWinePrograms();
  server.reset();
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
  const bool managed = !windowManager || server->startWindowManager();
  EXPECT_TRUE(managed) << "openbox did not start";
  return managed;
}

bool ProgramTest::startWayland(XServer::Compositor compositor, double scale) {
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
  std::vector<std::string> env = onWayland_   ? server->waylandEnvironment()
                                 : inSession_ ? server->sessionEnvironment()
                                              : server->environment();
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  program = Process::start({COMBINACIONES_PROGRAM}, env);
  EXPECT_TRUE(program.has_value()) << "cannot start " << COMBINACIONES_PROGRAM;
  return program.has_value();
}

bool ProgramTest::waitUntil(const std::function<bool()>& condition, Milliseconds timeout) {
  // The program is given the whole timeout, however long a look takes: the last look starts
  // after the deadline. A look that takes long (a screenshot of a large screen read into
  // cells, by a slow or busy test program) and began before the deadline saw the screen as
  // it was then, and must not decide.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const bool late = std::chrono::steady_clock::now() >= deadline;
    if (condition()) return true;
    if (late) return false;
    std::this_thread::sleep_for(Milliseconds(20));
  }
}

std::optional<WindowInfo> ProgramTest::waitForWindow(
    const std::function<bool(const WindowInfo&)>& matches, Milliseconds timeout) {
  std::optional<WindowInfo> window;
  waitUntil(
      [&] {
        window = server->findWindow(ProgramTitle);
        return (window && (!matches || matches(*window))) || programEnded();
      },
      timeout);
  if (window && matches && !matches(*window)) return std::nullopt;
  return window;
}

support::CellGrid ProgramTest::cells(int left, int top) {
  const Screenshot shot = server->screenshot();
  return support::CellGrid::fromPicture(shot.pixels, shot.width, top, left);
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
  if (!showsFrame(*grid, depth)) return std::nullopt;
  return grid;
}

bool ProgramTest::programEnded() {
  if (!program || program->running()) return false;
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
  program->signal(SIGTERM);
  return program->waitForExit(timeout);
}

}  // namespace e2e
