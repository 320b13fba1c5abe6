// picture_figures: the figures of the program's picture on a nested Wayland desktop of any
// size and scale, in full screen and then, after Alt+Enter, in the window form: its place,
// shape, blocks and blended colours (picture_figures.h). For measuring a change before and
// after it, on builds of both:
//
//   picture_figures PROGRAM weston|sway WIDTHxHEIGHT SCALE [FOLDER]
//
// It runs Xvfb at that size, the compositor nested in it at that scale, and the program;
// with a folder, it leaves the screenshots it measured there (fullscreen.ppm, window.ppm).
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/picture_figures.h"
#include "e2e/process.h"
#include "e2e/x_server.h"

namespace {

using e2e::Milliseconds;

// Writes the shot as a binary PPM.
void save(const e2e::Screenshot& shot, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
  for (const std::uint32_t rgb : shot.pixels) {
    const char bytes[3] = {static_cast<char>(rgb >> 16), static_cast<char>(rgb >> 8),
                           static_cast<char>(rgb)};
    out.write(bytes, 3);
  }
}

// The picture once it has stopped changing: found, and the same in two shots 300 ms
// apart; nothing within 60 s (a loaded machine takes its time). `unlike` is a picture it must
// differ from (the last form's).
std::optional<e2e::PictureFigures> settledPicture(e2e::XServer& server, const e2e::ShotRect* unlike,
                                                  const std::string& keep) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::optional<e2e::ShotRect> last;
  while (std::chrono::steady_clock::now() < deadline) {
    const e2e::Screenshot shot = server.screenshot();
    if (!keep.empty()) save(shot, keep);
    const std::optional<e2e::ShotRect> found = e2e::findScaledPicture(shot);
    const bool moved = found && unlike != nullptr && found->x == unlike->x &&
                       found->y == unlike->y && found->width == unlike->width;
    if (found && !moved && last && found->x == last->x && found->y == last->y &&
        found->width == last->width && found->height == last->height)
      return e2e::measurePicture(shot, *found);
    last = moved ? std::nullopt : found;
    std::this_thread::sleep_for(Milliseconds(300));
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fputs("usage: picture_figures PROGRAM weston|sway WIDTHxHEIGHT SCALE [FOLDER]\n", stderr);
    return 2;
  }
  const std::string program = argv[1], compositor = argv[2], size = argv[3];
  const double scale = std::strtod(argv[4], nullptr);
  const std::string folder = argc == 6 ? argv[5] : "";
  std::unique_ptr<e2e::XServer> server = e2e::XServer::start(size + "x24");
  if (!server) {
    std::fputs("Xvfb did not start\n", stderr);
    return 1;
  }
  if (!server->startWayland(
          compositor == "sway" ? e2e::XServer::Compositor::Sway : e2e::XServer::Compositor::Weston,
          scale)) {
    std::fprintf(stderr, "the compositor did not start: %s\n", server->compositorReport().c_str());
    return 1;
  }
  // The pointer in the screen's bottom-right corner, where it covers no picture.
  server->xdotool({"mousemove", std::to_string(server->screenWidth() - 1),
                   std::to_string(server->screenHeight() - 1)});
  std::optional<e2e::Process> run = e2e::Process::start({program}, server->waylandEnvironment());
  if (!run) return 1;
  std::printf("%s on %s at %s, scale %g\n", program.c_str(), compositor.c_str(), size.c_str(),
              scale);
  const std::optional<e2e::PictureFigures> full =
      settledPicture(*server, nullptr, folder.empty() ? "" : folder + "/fullscreen.ppm");
  std::printf("  full screen: %s\n", full ? full->describe().c_str() : "no picture");
  if (full) {
    server->key("alt+Return");
    const std::optional<e2e::PictureFigures> window =
        settledPicture(*server, &full->place, folder.empty() ? "" : folder + "/window.ppm");
    std::printf("  window form: %s\n", window ? window->describe().c_str() : "no picture");
  }
  run->signal(SIGTERM);
  run->waitForExit(Milliseconds(5000));
  return 0;
}
