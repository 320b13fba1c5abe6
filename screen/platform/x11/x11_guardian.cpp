// The guardian is the program's own file started once more (posix_spawn, safe in a program
// with threads), told by its command line to guard: main's first call (guardian_entry.h)
// finds the socket that command line names as descriptor 3, reads the layout from it and
// waits there. A byte means the program gave the desktop back itself; the socket's end
// without one means it could not.
#include "screen/platform/x11/x11_guardian.h"

#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>

#include "screen/platform/x11/x11_window.h"
#include "screen/system/program.h"

extern char** environ;

namespace screen {
namespace {

// The guardian's command line: the program's path, this, the display's name and the
// socket's inode number.
constexpr const char* GuardianArgument = "--desktop-guardian";
constexpr int GuardianSocket = 3;
constexpr char GivenBack = 'R';
// How long the program waits for the guardian to end: it ends within milliseconds unless
// the server does not answer it.
constexpr int GuardianWaitMilliseconds = 2000;

constexpr int CrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction crashActionsBefore[std::size(CrashSignals)];

// The program's end of the socket, -1 when no guardian runs, and the guardian's process.
// Lock-free, so that a crash's handler can take them on any thread.
std::atomic<int> guardianSocket{-1};
std::atomic<pid_t> guardianPid{-1};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

// Reaps the guardian once it has ended, waiting at most the limit.
void awaitGuardian(pid_t pid) {
  for (int waited = 0;; ++waited) {
    const pid_t reaped = waitpid(pid, nullptr, WNOHANG);
    if (reaped == pid || (reaped < 0 && errno != EINTR) || waited >= GuardianWaitMilliseconds)
      return;
    const timespec millisecond{0, 1000000};
    nanosleep(&millisecond, nullptr);
  }
}

// A crash while the guardian runs: the desktop back first, then the signal's own action
// (the default one ends the program by it; a sanitizer's reports the fault). A fault
// repeats as the handler returns; a signal sent by another process is sent again here.
void onCrash(int signal) {
  const int savedErrno = errno;
  desktopBackByGuardian();
  for (std::size_t i = 0; i < std::size(CrashSignals); ++i)
    if (CrashSignals[i] == signal) sigaction(signal, &crashActionsBefore[i], nullptr);
  raise(signal);
  errno = savedErrno;
}

void catchCrashes() {
  struct sigaction action = {};
  action.sa_handler = onCrash;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(CrashSignals); ++i)
    sigaction(CrashSignals[i], &action, &crashActionsBefore[i]);
}

void leaveCrashesAsBefore() {
  for (std::size_t i = 0; i < std::size(CrashSignals); ++i)
    sigaction(CrashSignals[i], &crashActionsBefore[i], nullptr);
}

int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

// The server went away: nothing is left to give back.
int endGuarding(Display*) {
  _exit(0);
}

bool readWhole(int fd, void* into, std::size_t size) {
  auto* at = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// The layout the program sent, read in two steps: its mark and version first, so that a
// layout of another form is never read as this one. False when what came is not one.
bool readLayout(DesktopLayout& layout) {
  static_assert(offsetof(DesktopLayout, version) + sizeof layout.version ==
                DesktopLayout::HeaderSize);
  auto* bytes = reinterpret_cast<char*>(&layout);
  if (!readWhole(GuardianSocket, bytes, DesktopLayout::HeaderSize)) return false;
  if (layout.mark != DesktopLayout::Mark || layout.version != DesktopLayout::Version) return false;
  return readWhole(GuardianSocket, bytes + DesktopLayout::HeaderSize,
                   sizeof layout - DesktopLayout::HeaderSize) &&
         layout.outputCount > 0 && layout.outputCount <= DesktopLayout::MaxOutputs;
}

[[noreturn]] void guard(const char* displayName) {
  DesktopLayout layout;
  if (!readLayout(layout)) _exit(0);
  XSetErrorHandler(ignoreXError);
  XSetIOErrorHandler(endGuarding);
  // Connected before the program's end, so that giving the desktop back takes only the
  // requests themselves; a connection refused now is tried again then.
  Display* display = XOpenDisplay(displayName);
  char verdict = 0;
  ssize_t got = 0;
  do got = read(GuardianSocket, &verdict, 1);
  while (got < 0 && errno == EINTR);
  if (got == 1 && verdict == GivenBack) _exit(0);
  if (display == nullptr) display = XOpenDisplay(displayName);
  if (display != nullptr) restoreLayout(display, layout);
  _exit(0);
}

// Whether descriptor fd is the socket the program hands its guardian: a local stream
// socket whose inode number is `inode` (decimal digits, from the guardian's command line).
bool isHandedSocket(int fd, const char* inode) {
  struct stat status = {};
  if (fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
  ino_t named = 0;
  const char* end = inode + std::strlen(inode);
  const auto [at, error] = std::from_chars(inode, end, named);
  if (error != std::errc() || at != end || named != status.st_ino) return false;
  // The family from the socket's own address: getsockname, unlike the newer SO_DOMAIN,
  // is passed on by every emulator too (qemu runs the ARM program).
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      address.ss_family != AF_UNIX)
    return false;
  int type = 0;
  size = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM;
}

}  // namespace

void guardX11DesktopWhenAsked(int argc, char* argv[]) {
  if (argc == 4 && std::strcmp(argv[1], GuardianArgument) == 0 &&
      isHandedSocket(GuardianSocket, argv[3]))
    guard(argv[2]);
}

void restoreLayout(Display* display, const DesktopLayout& layout) {
  const Window root = DefaultRootWindow(display);
  RROutput outputs[DesktopLayout::MaxOutputs];
  for (std::uint32_t i = 0; i < layout.outputCount; ++i) outputs[i] = layout.outputs[i];
  int major = 0, minor = 0;
  if (XRRQueryVersion(display, &major, &minor) == 0) return;
  XGrabServer(display);
  // The desktop's mode first, then the monitor as XRandR reports it by itself: the window
  // managers then find it as it was before.
  if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root)) {
    XRRSetCrtcConfig(display, resources, layout.crtc, CurrentTime, layout.x, layout.y, layout.mode,
                     static_cast<Rotation>(layout.rotation), outputs,
                     static_cast<int>(layout.outputCount));
    XRRFreeScreenResources(resources);
  }
  if (layout.heldMonitor != None) XRRDeleteMonitor(display, root, layout.heldMonitor);
  XUngrabServer(display);
  XSync(display, False);
}

bool startDesktopGuardian(const char* displayName, const DesktopLayout& layout) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  // The guardian knows its socket by its inode number, which only the one handed over has.
  struct stat socketStatus = {};
  if (fstat(ends[1], &socketStatus) != 0) {
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], GuardianSocket);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, GuardianSocket + 1);
  // A session of its own, so that Ctrl+C in the terminal or a hang-up that ends the
  // program's process group leaves the guardian to do its work; every signal as the
  // system has it, none blocked (the display thread blocks the endings).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string path = programPath();
  std::string argument = GuardianArgument;
  std::string name = displayName;
  std::string inode = std::to_string(socketStatus.st_ino);
  char* argv[] = {path.data(), argument.data(), name.data(), inode.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  // The layout fits the socket's buffer whole: the guardian reads it when it is ready.
  if (spawned != 0 || send(ends[0], &layout, sizeof layout, MSG_NOSIGNAL) != sizeof layout) {
    close(ends[0]);
    if (spawned == 0) awaitGuardian(pid);
    return false;
  }
  guardianPid = pid;
  guardianSocket = ends[0];
  catchCrashes();
  return true;
}

void dismissDesktopGuardian() {
  const int socket = guardianSocket.exchange(-1);
  if (socket < 0) return;
  leaveCrashesAsBefore();
  send(socket, &GivenBack, 1, MSG_NOSIGNAL);
  close(socket);
  awaitGuardian(guardianPid.load());
}

void desktopBackByGuardian() {
  const int socket = guardianSocket.exchange(-1);
  if (socket < 0) return;
  close(socket);
  awaitGuardian(guardianPid.load());
}

}  // namespace screen
