#include "e2e/x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

constexpr Milliseconds ServerStartTimeout(10000);
// A window manager or compositor that starts for the first time on a machine may build
// caches first (fontconfig's, for openbox's theme): each is waited for by what it
// announces, so a long limit costs nothing when it comes at once.
constexpr Milliseconds DesktopStartTimeout(60000);

using Clock = std::chrono::steady_clock;

// Windows come and go while the program changes form, so a request about a window may
// meet one that is already gone: such errors are expected and not fatal.
int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

// How to read one component out of a pixel and place it in the high bits of a byte.
struct Component {
  int shift = 0;  // of the mask's lowest bit
  int bits = 0;
  explicit Component(unsigned long mask) {
    if (mask == 0) return;
    while ((mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    while ((mask & 1) != 0) {
      mask >>= 1;
      ++bits;
    }
  }
  std::uint32_t read(unsigned long pixel) const {
    const unsigned long value = (pixel >> shift) & ((1ul << bits) - 1);
    return static_cast<std::uint32_t>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
  }
};

// Reads the display number Xvfb writes once it accepts connections.
std::optional<std::string> readDisplayNumber(int fd) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + ServerStartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fd, &c, 1) != 1) return std::nullopt;  // the server ended
    if (c == '\n') return number.empty() ? std::nullopt : std::optional(number);
    number += c;
  }
  return std::nullopt;
}

// Waits until an event that `matches` comes on the connection, or the deadline passes, or
// `stillWorth` (when given) turns false; other events stay queued.
bool waitForEvent(Display* display, Bool (*matches)(Display*, XEvent*, XPointer), XPointer argument,
                  Clock::time_point deadline, const std::function<bool()>& stillWorth = nullptr) {
  for (;;) {
    XEvent event{};
    if (XCheckIfEvent(display, &event, matches, argument) == True) return true;
    const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || (stillWorth && !stillWorth())) return false;
    // Woken by the server's next message; at least every 100 ms to ask stillWorth again.
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    poll(&ready, 1, static_cast<int>(std::min<long>(left.count(), 100)));
  }
}

// A socket on which a program started by the test says that it is ready, as systemd's
// notification protocol has it: the program finds it named in NOTIFY_SOCKET and sends
// "READY=1" there. Weston does so, through its systemd-notify module, once it serves
// clients.
class ReadyNotice {
 public:
  explicit ReadyNotice(const std::string& folder) : path_(folder + "/ready") {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd_ < 0 || path_.size() >= sizeof(address.sun_path)) return;
    std::strcpy(address.sun_path, path_.c_str());
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~ReadyNotice() {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  ReadyNotice(const ReadyNotice&) = delete;
  ReadyNotice& operator=(const ReadyNotice&) = delete;

  bool open() const { return fd_ >= 0; }
  std::string variable() const { return "NOTIFY_SOCKET=" + path_; }
  // Waits for "READY=1" while `program` runs; false when it ends or the time is up first.
  bool wait(Process& program, Milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline && program.running()) {
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char message[256] = {};
      const ssize_t size = recv(fd_, message, sizeof(message) - 1, 0);
      // One message may carry several assignments, one a line.
      if (size > 0 && ("\n" + std::string(message, static_cast<std::size_t>(size)) + "\n")
                              .find("\nREADY=1\n") != std::string::npos)
        return true;
    }
    return false;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// Sets `name` in `env` to `value`, in place of any value it had: a program reads the
// first entry of a name, so one added after an inherited entry would go unseen.
void setVariable(std::vector<std::string>& env, const std::string& name, const std::string& value) {
  std::erase_if(env, [&](const std::string& entry) { return entry.starts_with(name + "="); });
  env.push_back(name + "=" + value);
}

// A folder of this test's own under TMPDIR; empty when none can be made.
std::string makeScratchFolder() {
  const char* directory = std::getenv("TMPDIR");
  std::string path =
      std::string(directory != nullptr ? directory : "/tmp") + "/combinaciones-e2e-XXXXXX";
  return mkdtemp(path.data()) != nullptr ? path : std::string();
}

// An Xorg configuration for the dummy driver with exactly the desktop's modes. The
// monitor accepts only a 20 kHz line rate, which no built-in mode has, so Xorg adds none
// of its own; each mode gets timings for that rate.
std::string xorgConfiguration(const XorgDesktop& desktop) {
  std::ostringstream modelines, names;
  for (const std::string& mode : desktop.modes) {
    const int width = std::stoi(mode);
    const int height = std::stoi(mode.substr(mode.find('x') + 1));
    const int lineTotal = (width * 21 / 16 + 7) / 8 * 8;
    modelines << "  Modeline \"" << mode << "\" " << lineTotal * 20 / 1000.0 << " " << width << " "
              << width + 24 << " " << width + 160 << " " << lineTotal << " " << height << " "
              << height + 3 << " " << height + 9 << " " << height + 38 << "\n";
    names << " \"" << mode << "\"";
  }
  std::ostringstream config;
  config << "Section \"ServerFlags\"\n  Option \"AutoAddDevices\" \"false\"\n"
         << "  Option \"DontVTSwitch\" \"true\"\nEndSection\n"
         << "Section \"Device\"\n  Identifier \"card\"\n  Driver \"dummy\"\n"
         << "  VideoRam 65536\nEndSection\n"
         << "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 19.9 - 20.1\n"
         << "  VertRefresh 10 - 100\n"
         << modelines.str() << "EndSection\n"
         << "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"card\"\n"
         << "  Monitor \"monitor\"\n  DefaultDepth " << desktop.depth << "\n"
         << "  SubSection \"Display\"\n    Depth " << desktop.depth << "\n    Modes" << names.str()
         << "\n";
  if (!desktop.largestScreen.empty())
    config << "    Virtual " << desktop.largestScreen.substr(0, desktop.largestScreen.find('x'))
           << " " << desktop.largestScreen.substr(desktop.largestScreen.find('x') + 1) << "\n";
  config << "  EndSubSection\nEndSection\n";
  return config.str();
}

}  // namespace

struct XServer::Connection {
  Display* display = nullptr;
  ~Connection() {
    if (display != nullptr) XCloseDisplay(display);
  }
};

bool Screenshot::linesBlack(int y0, int y1) const {
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < width; ++x)
      if (at(x, y) != 0) return false;
  return true;
}

Screenshot Screenshot::scaledTo(int newWidth, int newHeight) const {
  Screenshot scaled;
  scaled.width = newWidth;
  scaled.height = newHeight;
  scaled.pixels.resize(static_cast<std::size_t>(newWidth * newHeight));
  for (int y = 0; y < newHeight; ++y)
    for (int x = 0; x < newWidth; ++x)
      scaled.pixels[static_cast<std::size_t>(y * newWidth + x)] =
          at((2 * x + 1) * width / (2 * newWidth), (2 * y + 1) * height / (2 * newHeight));
  return scaled;
}

// A key is held from xdotool's press to its release, which a busy machine can part by more
// than the server's repeat delay (660 ms, when xdotool or the server is kept waiting for
// a processor between the two): the server then repeats the key, as for a person holding
// it, and a test's one Left becomes two. The servers start with their keys' repeat off
// (-r), so that the keys a test types are exactly those it sends.
std::unique_ptr<XServer> XServer::start(const std::string& screenSpec) {
  // -displayfd: the server takes the first free display number and tells which.
  return launch(
      {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-r", "-screen", "0", screenSpec},
      std::unique_ptr<XServer>(new XServer));
}

std::unique_ptr<XServer> XServer::startXorg(const XorgDesktop& desktop) {
  std::unique_ptr<XServer> server(new XServer);
  server->scratch_ = makeScratchFolder();
  if (server->scratch_.empty()) return nullptr;
  const std::string config = server->scratch_ + "/xorg.conf";
  const std::string log = server->scratch_ + "/xorg.log";
  std::ofstream(config) << xorgConfiguration(desktop);
  return launch({"Xorg", "-config", config, "-logfile", log, "-displayfd", "3", "-nolisten", "tcp",
                 "-noreset", "-r"},
                std::move(server));
}

std::unique_ptr<XServer> XServer::startGnome(const std::string& monitor, int scale,
                                             std::string& report) {
  std::unique_ptr<XServer> server(new XServer);
  server->scratch_ = makeScratchFolder();
  if (server->scratch_.empty()) return nullptr;
  std::vector<std::string> env = cleanEnvironment();
  setVariable(env, "XDG_RUNTIME_DIR", server->scratch_);
  // GStreamer's list of its plugins, which reading a picture needs, is made once for all
  // sessions rather than in each one's new home: on a busy machine that takes seconds.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    setVariable(env, "GST_REGISTRY_1_0",
                std::string(home) + "/.cache/gstreamer-1.0/combinaciones-e2e-registry.bin");
  setVariable(env, "HOME", server->scratch_);
  std::erase_if(
      env, [](const std::string& entry) { return entry.starts_with("DBUS_SESSION_BUS_ADDRESS="); });
  // Its group, so that mutter, XWayland and the rest go with it even when a busy machine
  // keeps mutter from ending within the session's time to end.
  server->server_ = Process::startGroup({GNOME_SESSION, monitor, std::to_string(scale)}, env);
  if (!server->server_) return nullptr;
  // The session is up once mutter runs its first program, which writes the environment.
  const std::string written = server->scratch_ + "/session.env";
  const auto deadline = Clock::now() + DesktopStartTimeout;
  while (!std::filesystem::exists(written) && server->server_->running() && Clock::now() < deadline)
    std::this_thread::sleep_for(Milliseconds(50));
  std::ifstream lines(written);
  std::string line;
  while (std::getline(lines, line)) {
    for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "XAUTHORITY=", "XDG_RUNTIME_DIR=",
                             "DBUS_SESSION_BUS_ADDRESS="})
      if (line.starts_with(name)) server->session_.push_back(line);
    if (line.starts_with("DISPLAY=")) server->display_ = line.substr(8);
    if (line.starts_with("XAUTHORITY=")) server->xauthority_ = line.substr(11);
  }
  if (server->display_.empty() || server->session_.size() != 5) {
    report = std::string("the session's environment (") + written + ") did not come: " +
             (server->server_->running() ? "gnome_session still runs" : "gnome_session ended") +
             "; the steps it told and what it and mutter wrote:\n" + server->server_->errors();
    return nullptr;
  }
  // Xlib reads the authority file's name from the environment as it connects.
  const char* before = std::getenv("XAUTHORITY");
  const std::string kept = before != nullptr ? before : "";
  setenv("XAUTHORITY", server->xauthority_.c_str(), 1);
  XSetErrorHandler(ignoreXError);
  server->connection_ = std::make_unique<Connection>();
  server->connection_->display = XOpenDisplay(server->display_.c_str());
  if (before != nullptr)
    setenv("XAUTHORITY", kept.c_str(), 1);
  else
    unsetenv("XAUTHORITY");
  if (server->connection_->display == nullptr) {
    report = "XWayland at " + server->display_ + " does not take connections";
    return nullptr;
  }
  return server;
}

std::vector<std::string> XServer::sessionEnvironment() const {
  std::vector<std::string> env = cleanEnvironment();
  for (const std::string& entry : session_)
    setVariable(env, entry.substr(0, entry.find('=')), entry.substr(entry.find('=') + 1));
  return env;
}

std::string XServer::askSession(const std::string& request) {
  // The session's first program (gnome_remote.py hold) answers one line for each; it gives
  // up on a request itself after 20 s.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = scratch_ + "/remote";
  if (fd < 0 || path.size() >= sizeof(address.sun_path)) {
    if (fd >= 0) close(fd);
    return "no socket for " + path;
  }
  std::strcpy(address.sun_path, path.c_str());
  std::string answer;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    answer = "cannot reach " + path + ": " + std::strerror(errno);
  } else {
    const std::string line = request + "\n";
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
      answer = std::string("the request could not be sent: ") + std::strerror(errno);
    const auto deadline = Clock::now() + Milliseconds(30000);
    while (answer.empty() || answer.back() != '\n') {
      const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
      pollfd ready{fd, POLLIN, 0};
      char buffer[256];
      const ssize_t size = left.count() > 0 && poll(&ready, 1, static_cast<int>(left.count())) > 0
                               ? read(fd, buffer, sizeof buffer)
                               : -1;
      if (size <= 0) {
        answer += size == 0 ? "(no answer)\n" : "(no answer within 30 s)\n";
        break;
      }
      answer.append(buffer, static_cast<std::size_t>(size));
    }
  }
  close(fd);
  answer.erase(answer.find_last_not_of('\n') + 1);
  return answer;
}

bool XServer::sessionKeys(const std::vector<std::string>& names) {
  // Each key as its X keysyms in hex, joined by "+" for keys held together ("ffe9+ff0d"
  // is Alt+Enter).
  std::string request = "keys";
  for (const std::string& name : names) {
    std::string chord;
    std::istringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '+')) {
      const KeySym symbol = part == "alt"     ? XK_Alt_L
                            : part == "ctrl"  ? XK_Control_L
                            : part == "shift" ? XK_Shift_L
                                              : XStringToKeysym(part.c_str());
      if (symbol == NoSymbol) return false;
      std::ostringstream hex;
      hex << std::hex << symbol;
      chord += (chord.empty() ? "" : "+") + hex.str();
    }
    request += " " + chord;
  }
  const std::string answer = askSession(request);
  if (answer != "pressed") std::cout << "[  SESSION ] keys not pressed: " << answer << std::endl;
  return answer == "pressed";
}

Screenshot XServer::sessionScreenshot() {
  const std::string path = scratch_ + "/shot.raw";
  Screenshot shot;
  std::istringstream size(askSession("shot " + path));
  if (size >> shot.width >> shot.height) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(shot.width * shot.height * 4));
    if (file.read(reinterpret_cast<char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()))) {
      // Blue, green, red and a byte unused, for each pixel.
      shot.pixels.resize(static_cast<std::size_t>(shot.width * shot.height));
      for (std::size_t i = 0; i < shot.pixels.size(); ++i)
        shot.pixels[i] = std::uint32_t{bytes[4 * i + 2]} << 16 |
                         std::uint32_t{bytes[4 * i + 1]} << 8 | bytes[4 * i];
      return shot;
    }
  }
  // No picture at all: said here, and a black screen, on which nothing a test waits for
  // shows; the wait asks again.
  std::cout << "[  SESSION ] no picture of the monitor: " << size.str() << std::endl;
  Screenshot black;
  black.width = screenWidth();
  black.height = screenHeight();
  black.pixels.assign(static_cast<std::size_t>(black.width * black.height), 0);
  return black;
}

std::unique_ptr<XServer> XServer::launch(const std::vector<std::string>& argv,
                                         std::unique_ptr<XServer> server) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
  server->server_ = Process::start(argv, cleanEnvironment(), fds[1]);
  close(fds[1]);
  const std::optional<std::string> number =
      server->server_ ? readDisplayNumber(fds[0]) : std::nullopt;
  close(fds[0]);
  if (!number) return nullptr;
  server->display_ = ":" + *number;
  XSetErrorHandler(ignoreXError);
  server->connection_ = std::make_unique<Connection>();
  server->connection_->display = XOpenDisplay(server->display_.c_str());
  if (server->connection_->display == nullptr) return nullptr;
  return server;
}

XServer::~XServer() {
  connection_.reset();
  // Clients first, then the server; each by its own process id.
  for (std::optional<Process>* process : {&compositor_, &windowManager_, &server_}) {
    if (!*process) continue;
    (*process)->signal(SIGTERM);
    (*process)->waitForExit(Milliseconds(3000));
  }
  if (!scratch_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
  }
}

std::vector<std::string> XServer::environment() const {
  std::vector<std::string> env = cleanEnvironment();
  env.push_back("DISPLAY=" + display_);
  if (!xauthority_.empty()) env.push_back("XAUTHORITY=" + xauthority_);
  return env;
}

namespace {

// Whether the root window names the window manager's check window: a window manager sets
// it once it has taken the screen (selected SubstructureRedirect on the root window).
bool windowManagerNamed(Display* display, Atom check) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  const bool named =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &value) == Success &&
      value != nullptr && count == 1;
  if (value != nullptr) XFree(value);
  return named;
}

Bool isPropertyChange(Display*, XEvent* event, XPointer atom) {
  return event->type == PropertyNotify &&
         event->xproperty.atom == *reinterpret_cast<const Atom*>(atom);
}

Bool isMapOf(Display*, XEvent* event, XPointer window) {
  return event->type == MapNotify && event->xmap.window == *reinterpret_cast<const Window*>(window);
}

}  // namespace

bool XServer::startWindowManager() {
  windowManager_ = Process::start({"openbox", "--sm-disable"}, environment());
  if (!windowManager_) return false;
  const auto deadline = Clock::now() + DesktopStartTimeout;
  const auto running = [&] { return windowManager_->running(); };
  // A window manager announces itself on the root window once it has taken the screen.
  Display* display = connection_->display;
  Window root = DefaultRootWindow(display);
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  XSelectInput(display, root, PropertyChangeMask);
  while (!windowManagerNamed(display, check))
    if (!waitForEvent(display, isPropertyChange, reinterpret_cast<XPointer>(&check), deadline,
                      running)) {
      XSelectInput(display, root, NoEventMask);
      return false;
    }
  XSelectInput(display, root, NoEventMask);
  XSync(display, False);
  XEvent ignored{};
  while (XCheckTypedWindowEvent(display, root, PropertyNotify, &ignored) == True) {
  }
  // Openbox announces itself before it reads its configuration and theme (which builds
  // fontconfig's caches on a fresh machine, for seconds), and takes on windows only after
  // that: it is ready once it has shown a window of the test's own.
  return windowManagerSettled(deadline);
}

bool XServer::settleWindowManager() {
  return windowManagerSettled(Clock::now() + DesktopStartTimeout);
}

bool XServer::windowManagerSettled(std::chrono::steady_clock::time_point deadline) {
  // A window manager maps a window when it handles the request to map it, in the order
  // of everything asked of it: once the window shows, what came before has been handled.
  // A request that comes while it starts may be dropped (openbox drops it between taking
  // the screen and its first pass over the windows already shown, and the window then
  // never shows): a probe that does not show is replaced by a new one, after a wait that
  // doubles from 100 ms to 2 s.
  Display* display = connection_->display;
  Milliseconds patience(100);
  for (;;) {
    if (!windowManager_ || !windowManager_->running()) return false;
    Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    XStoreName(display, probe, "e2e-window-manager-probe");
    // It never takes the keyboard's focus from the window that has it: it takes no input,
    // and asks not to be focused as it shows (a user time of 0).
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(display, probe, &hints);
    const long noUserTime = 0;
    XChangeProperty(display, probe, XInternAtom(display, "_NET_WM_USER_TIME", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&noUserTime), 1);
    XSelectInput(display, probe, StructureNotifyMask);
    XMapWindow(display, probe);
    const bool shown = waitForEvent(display, isMapOf, reinterpret_cast<XPointer>(&probe),
                                    std::min(deadline, Clock::now() + patience),
                                    [&] { return windowManager_->running(); });
    XDestroyWindow(display, probe);
    XSync(display, False);
    // Its notices too, that nothing else reads.
    XEvent ignored{};
    while (XCheckWindowEvent(display, probe, StructureNotifyMask, &ignored) == True) {
    }
    if (shown) return true;
    if (Clock::now() >= deadline) return false;
    patience = std::min(patience * 2, Milliseconds(2000));
  }
}

bool XServer::startWayland(Compositor compositor, double scale) {
  if (scratch_.empty()) scratch_ = makeScratchFolder();
  if (scratch_.empty()) return false;
  std::vector<std::string> env = environment();
  std::vector<std::string> argv;
  std::string runtime = scratch_;
  if (compositor == Compositor::Weston) {
    waylandSocket_ = "wayland-e2e";
    // Its width and height are in the output's points: the window on this server is
    // the scale times that.
    const int whole = std::max(1, static_cast<int>(scale));
    argv = {"weston",
            "--backend=x11-backend.so",
            "--socket=" + waylandSocket_,
            "--idle-time=0",
            "--width=" + std::to_string(screenWidth() / whole),
            "--height=" + std::to_string(screenHeight() / whole),
            "--scale=" + std::to_string(whole),
            "--config=" + scratch_ + "/weston.ini"};
    // Its clients repeat a held key themselves after the delay weston gives them (see sway's
    // below).
    std::ofstream(scratch_ + "/weston.ini") << "[keyboard]\nrepeat-delay=60000\n";
  } else {
    // Sway refuses to run as root: as root (as CI runs), it runs as nobody, in a runtime
    // folder of its own. It draws with the CPU and needs no input devices of its own:
    // keys come through its window on this server. It names its socket itself.
    waylandSocket_.clear();
    argv = {"sway", "--config", "/dev/null"};
    if (geteuid() == 0) {
      runtime = scratch_ + "/sway";
      const passwd* nobody = getpwnam("nobody");
      // Nobody may pass through the test's folder to a runtime folder of its own.
      if (nobody == nullptr || chmod(scratch_.c_str(), 0711) != 0 ||
          mkdir(runtime.c_str(), 0700) != 0 ||
          chown(runtime.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        return false;
      argv.insert(argv.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
      setVariable(env, "HOME", runtime);
    }
    env.insert(env.end(), {"WLR_BACKENDS=x11", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"});
    // The output as large as the screen (its window on this server), at the scale asked.
    // Its clients repeat a held key themselves after the delay sway gives them: a test's key,
    // pressed and released by xdotool, is held as long as a busy machine keeps the two
    // apart, and one Enter would become two (the second ending the run at its summary).
    const std::string config = runtime + "/sway.config";
    std::ostringstream scaleText;
    scaleText << scale;
    std::ofstream(config) << "output * mode " << screenWidth() << "x" << screenHeight() << " scale "
                          << scaleText.str() << "\ninput type:keyboard repeat_delay 60000\n";
    if (chmod(config.c_str(), 0644) != 0) return false;
    argv[argv.size() - 1] = config;
  }
  setVariable(env, "XDG_RUNTIME_DIR", runtime);
  // Weston says when it serves clients; sway does not, and is ready once it has made its
  // socket and shows its output's window.
  const ReadyNotice notice(scratch_);
  if (compositor == Compositor::Weston) {
    if (!notice.open()) return false;
    argv.push_back("--modules=systemd-notify.so");
    env.push_back(notice.variable());
  }
  compositor_ = Process::start(argv, env);
  if (!compositor_) return false;
  const auto deadline = Clock::now() + DesktopStartTimeout;
  if (compositor == Compositor::Weston && !notice.wait(*compositor_, DesktopStartTimeout))
    return false;
  while (Clock::now() < deadline && compositor_->running()) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(runtime, ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("wayland-") && !name.ends_with(".lock") &&
          (waylandSocket_.empty() || name == waylandSocket_) && anyWindowShown()) {
        waylandSocket_ = entry.path().string();
        return true;
      }
    }
    std::this_thread::sleep_for(Milliseconds(20));
  }
  return false;
}

std::unique_ptr<HeadlessWayland> HeadlessWayland::start() {
  std::unique_ptr<HeadlessWayland> wayland(new HeadlessWayland);
  wayland->scratch_ = makeScratchFolder();
  if (wayland->scratch_.empty()) return nullptr;
  const ReadyNotice notice(wayland->scratch_);
  if (!notice.open()) return nullptr;
  std::vector<std::string> env = cleanEnvironment();
  setVariable(env, "XDG_RUNTIME_DIR", wayland->scratch_);
  env.push_back(notice.variable());
  wayland->compositor_ =
      Process::start({"weston", "--backend=headless-backend.so", "--socket=wayland-e2e",
                      "--idle-time=0", "--modules=systemd-notify.so"},
                     env);
  if (!wayland->compositor_ || !notice.wait(*wayland->compositor_, DesktopStartTimeout))
    return nullptr;
  return wayland;
}

HeadlessWayland::~HeadlessWayland() {
  if (compositor_) {
    compositor_->signal(SIGTERM);
    compositor_->waitForExit(Milliseconds(3000));
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

std::vector<std::string> HeadlessWayland::environment() const {
  std::vector<std::string> env = cleanEnvironment();
  setVariable(env, "XDG_RUNTIME_DIR", scratch_);
  env.push_back("WAYLAND_DISPLAY=wayland-e2e");
  return env;
}

std::string XServer::compositorReport() {
  if (!compositor_) return "it was not started";
  const std::optional<int> status = compositor_->waitForExit(Milliseconds(0));
  const std::string how =
      status ? "it ended with status " + std::to_string(*status) : "it is still running";
  return how + "; what it wrote to its standard error:\n" + compositor_->errors();
}

bool XServer::anyWindowShown() {
  Display* display = connection_->display;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
    return false;
  bool shown = false;
  for (unsigned i = 0; i < count && !shown; ++i) {
    XWindowAttributes attributes{};
    shown = XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable;
  }
  if (children != nullptr) XFree(children);
  return shown;
}

std::vector<std::string> XServer::waylandEnvironment() const {
  std::vector<std::string> env = cleanEnvironment();
  const std::filesystem::path socket(waylandSocket_);
  env.push_back("WAYLAND_DISPLAY=" + socket.filename().string());
  setVariable(env, "XDG_RUNTIME_DIR", socket.parent_path().string());
  return env;
}

std::string XServer::currentMode(const std::string& output) {
  // xrandr lists each output's modes under it, and marks the current one with a '*'.
  const CommandResult result = runCommand({"xrandr", "--current"}, environment());
  std::istringstream lines(result.output);
  std::string line, under;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] != ' ') under = line.substr(0, line.find(' '));
    if (line.empty() || line[0] != ' ' || line.find('*') == std::string::npos) continue;
    if (!output.empty() && under != output) continue;
    std::istringstream words(line);
    std::string mode;
    words >> mode;
    return mode;
  }
  return {};
}

bool XServer::xrandr(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"xrandr"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runCommand(argv, environment()).status == 0;
}

std::string XServer::layout() {
  // The monitors first, in a statement of their own: listing them makes the server probe
  // its outputs, which can change what --current says of one (connected or not) the first
  // time after the layout changed. Within one expression the order of the two commands
  // would be the compiler's to choose (GCC for x86-64 ran the second one first, GCC for
  // ARM the first), and a test program built for another processor would read the layout
  // differently.
  const std::string monitors = runCommand({"xrandr", "--listmonitors"}, environment()).output;
  return runCommand({"xrandr", "--current"}, environment()).output + monitors;
}

std::string XServer::visualClass(unsigned long window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(connection_->display, window, &attributes) == 0) return {};
  switch (attributes.visual->c_class) {
    case TrueColor:
      return "TrueColor";
    case DirectColor:
      return "DirectColor";
    default:
      return "class " + std::to_string(attributes.visual->c_class);
  }
}

int XServer::screenSaverTimeout() {
  int timeout = 0, interval = 0, blanking = 0, exposures = 0;
  XGetScreenSaver(connection_->display, &timeout, &interval, &blanking, &exposures);
  return timeout;
}

void XServer::setScreenSaverTimeout(int seconds) {
  XSetScreenSaver(connection_->display, seconds, 0, DefaultBlanking, DefaultExposures);
  XSync(connection_->display, False);
}

bool XServer::screenSaverActive() {
  Display* display = connection_->display;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (info == nullptr) return false;
  const bool active = XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) != 0 &&
                      info->state == ScreenSaverOn;
  XFree(info);
  return active;
}

// Asked of the root window each time: a mode switch can resize the screen, which the
// connection's own figures do not follow.
int XServer::screenWidth() const {
  XWindowAttributes root{};
  XGetWindowAttributes(connection_->display, DefaultRootWindow(connection_->display), &root);
  return root.width;
}

int XServer::screenHeight() const {
  XWindowAttributes root{};
  XGetWindowAttributes(connection_->display, DefaultRootWindow(connection_->display), &root);
  return root.height;
}

Screenshot XServer::screenshot() {
  // XWayland holds no picture of the screen: mutter composes it.
  if (!session_.empty()) return sessionScreenshot();
  Display* display = connection_->display;
  Screenshot shot;
  shot.width = screenWidth();
  shot.height = screenHeight();
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(shot.width),
                static_cast<unsigned>(shot.height), AllPlanes, ZPixmap);
  if (image == nullptr) return Screenshot{};
  const Component red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
  shot.pixels.resize(static_cast<std::size_t>(shot.width * shot.height));
  // A 24-bit screen's pixels are already 0xRRGGBB in 32 bits: read line by line, which a
  // 3840 x 2160 screen needs to be quick under load.
  if (image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
      image->blue_mask == 0xFF && image->byte_order == LSBFirst) {
    for (int y = 0; y < shot.height; ++y) {
      const auto* line =
          reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
      for (int x = 0; x < shot.width; ++x)
        shot.pixels[static_cast<std::size_t>(y * shot.width + x)] = line[x] & 0xFFFFFF;
    }
    XDestroyImage(image);
    return shot;
  }
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      shot.pixels[static_cast<std::size_t>(y * shot.width + x)] =
          red.read(pixel) << 16 | green.read(pixel) << 8 | blue.read(pixel);
    }
  XDestroyImage(image);
  return shot;
}

namespace {

// The client window named `title` at or below `window`: a window manager puts each
// top-level window inside a frame of its own, and a frame may carry its client's title
// too (mutter's do since GNOME 44), so the innermost window of that name is the client.
Window findNamed(Display* display, Window window, const std::string& title) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) found = findNamed(display, children[i], title);
  if (children != nullptr) XFree(children);
  if (found != 0) return found;
  char* name = nullptr;
  const bool matches = XFetchName(display, window, &name) != 0 && name != nullptr && title == name;
  if (name != nullptr) XFree(name);
  return matches ? window : 0;
}

}  // namespace

std::optional<WindowInfo> XServer::findWindow(const std::string& title) {
  Display* display = connection_->display;
  const Window rootWindow = DefaultRootWindow(display);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, rootWindow, &root, &parent, &children, &count) == 0) return std::nullopt;
  std::optional<WindowInfo> found;
  // Children come bottom first: the last match is the one on top.
  for (unsigned i = 0; i < count; ++i) {
    const Window client = findNamed(display, children[i], title);
    XWindowAttributes attributes{}, frame{};
    if (client == 0 || XGetWindowAttributes(display, client, &attributes) == 0 ||
        attributes.map_state != IsViewable ||
        XGetWindowAttributes(display, children[i], &frame) == 0)
      continue;
    WindowInfo info;
    info.id = client;
    info.width = attributes.width;
    info.height = attributes.height;
    Window child = 0;
    XTranslateCoordinates(display, client, rootWindow, 0, 0, &info.x, &info.y, &child);
    info.frameX = frame.x;
    info.frameY = frame.y;
    info.frameWidth = frame.width + 2 * frame.border_width;
    info.frameHeight = frame.height + 2 * frame.border_width;
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(display, client, &hints, &supplied) != 0)
      info.fixedSize = (hints.flags & PMinSize) && (hints.flags & PMaxSize) &&
                       hints.min_width == hints.max_width && hints.min_height == hints.max_height;
    found = info;
  }
  if (children != nullptr) XFree(children);
  return found;
}

namespace {

Bool isAnyMap(Display*, XEvent* event, XPointer) {
  return event->type == MapNotify;
}

}  // namespace

std::optional<WindowInfo> XServer::waitForShown(const std::string& title, Milliseconds timeout,
                                                const std::function<bool()>& stillWorth) {
  const auto deadline = Clock::now() + timeout;
  Display* display = connection_->display;
  const Window root = DefaultRootWindow(display);
  // Every window mapped on the root window is told of from here on; one mapped before
  // is found by the first look.
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  std::optional<WindowInfo> window;
  while (!(window = findWindow(title)) &&
         waitForEvent(display, isAnyMap, nullptr, deadline, stillWorth)) {
  }
  XSelectInput(display, root, NoEventMask);
  XSync(display, False);
  XEvent ignored{};
  while (XCheckWindowEvent(display, root, SubstructureNotifyMask, &ignored) == True) {
  }
  return window;
}

std::vector<unsigned long> XServer::windowIcon(unsigned long window) {
  Display* display = connection_->display;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> icon;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20,
                         False, XA_CARDINAL, &type, &format, &count, &remaining,
                         &data) == Success &&
      format == 32 && data != nullptr) {
    // Xlib hands 32-bit items over as longs, sign-extended.
    const auto* values = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i) icon.push_back(values[i] & 0xFFFFFFFFul);
  }
  if (data != nullptr) XFree(data);
  return icon;
}

std::vector<std::string> XServer::windowAtoms(unsigned long window, const std::string& property) {
  Display* display = connection_->display;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<std::string> names;
  if (XGetWindowProperty(display, window, XInternAtom(display, property.c_str(), False), 0, 1024,
                         False, XA_ATOM, &type, &format, &count, &remaining, &data) == Success &&
      format == 32 && data != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(display, atoms[i]);
      if (name != nullptr) names.emplace_back(name);
      if (name != nullptr) XFree(name);
    }
  }
  if (data != nullptr) XFree(data);
  return names;
}

void XServer::sendToRoot(unsigned long window, const char* type, std::initializer_list<long> data) {
  Display* display = connection_->display;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, type, False);
  event.xclient.format = 32;
  int i = 0;
  for (const long value : data) event.xclient.data.l[i++] = value;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

void XServer::showMaximised(unsigned long window) {
  Display* display = connection_->display;
  const Atom state[] = {XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                        XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
  XFlush(display);
}

void XServer::announceMaximised(unsigned long window) {
  showMaximised(window);
  // The window takes the whole screen, and the window manager tells it so with the
  // configure notice ICCCM asks for.
  Display* display = connection_->display;
  XEvent event{};
  event.xconfigure.type = ConfigureNotify;
  event.xconfigure.display = display;
  event.xconfigure.event = window;
  event.xconfigure.window = window;
  event.xconfigure.width = screenWidth();
  event.xconfigure.height = screenHeight();
  XSendEvent(display, window, False, StructureNotifyMask, &event);
  XFlush(display);
}

void XServer::requestManagerClose(unsigned long window) {
  constexpr long FromPager = 2;
  sendToRoot(window, "_NET_CLOSE_WINDOW", {CurrentTime, FromPager});
}

void XServer::requestClose(unsigned long window) {
  Display* display = connection_->display;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

std::string XServer::pointerShape() {
  XFixesCursorImage* image = XFixesGetCursorImage(connection_->display);
  if (image == nullptr) return {};
  std::string name = image->name != nullptr ? image->name : "";
  XFree(image);
  return name;
}

void XServer::setResources(const std::string& resources) {
  Display* display = connection_->display;
  XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  XSync(display, False);
}

bool XServer::xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runCommand(argv, environment()).status == 0;
}

}  // namespace e2e
