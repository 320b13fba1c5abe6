/*
 * Starts child processes with posix_spawnp, each reading standard input from /dev/null and writing
 * standard output and standard error to its own temporary file, and follows each child by pid
 * until it is reaped. start and startGroup both go through spawn, which builds the file actions
 * and attributes. waitForExit polls waitpid and caches the status, and running, signal and finish
 * all consult that cached status. finish runs from the destructor and from move assignment: it
 * kills whatever still runs and removes both files. runCommand and runShell wrap a start and a
 * wait into one call that returns the status and the standard output.
 */
#include "e2e/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

// Makes an empty, uniquely named file under TMPDIR (or /tmp) and returns its path, closing the
// descriptor because the child reopens the file by name; returns an empty string when no file can
// be made.
std::string temporaryFile(const char* kind) {
  const char* directory = std::getenv("TMPDIR");
  std::string path = std::string(directory != nullptr ? directory : "/tmp") +
                     "/combinaciones-e2e-" + kind + "-XXXXXX";
  // mkstemp rewrites the six X's in place, which is why the string's buffer is passed writable.
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  close(fd);
  return path;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One number per wait status, as a shell gives it: the exit code as is, or 128 plus the signal, so
// SIGKILL (9) gives 137; -1 for anything else, such as a stopped child.
int statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

// rfind starting at position 0 can only match at the very start, so this is a prefix test.
bool startsWithAny(const std::string& entry, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes)
    if (entry.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

std::vector<std::string> cleanEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // "SDL_" drops every SDL variable, whatever follows the prefix.
    if (!startsWithAny(text, {"DISPLAY=", "WAYLAND_DISPLAY=", "WAYLAND_SOCKET=", "SDL_",
                              "XAUTHORITY=", "TSAN_OPTIONS="}))
      env.push_back(text);
  }
  return env;
}

std::optional<Process> Process::start(const std::vector<std::string>& argv,
                                      const std::vector<std::string>& env, int passFd) {
  return spawn(argv, env, passFd, false);
}

std::optional<Process> Process::startGroup(const std::vector<std::string>& argv,
                                           const std::vector<std::string>& env) {
  return spawn(argv, env, -1, true);
}

std::optional<Process> Process::spawn(const std::vector<std::string>& argv,
                                      const std::vector<std::string>& env, int passFd, bool group) {
  Process process;
  process.group_ = group;
  process.outPath_ = temporaryFile("out");
  process.errPath_ = temporaryFile("err");
  // Both files must exist before spawning, because the file actions below open them without
  // O_CREAT.
  if (process.outPath_.empty() || process.errPath_.empty()) return std::nullopt;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, process.outPath_.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, process.errPath_.c_str(), O_WRONLY | O_TRUNC, 0);
  // dup2 onto 3 clears close-on-exec there; a descriptor that already is 3 is first moved.
  int passed = passFd;
  if (passFd == 3) passed = fcntl(passFd, F_DUPFD_CLOEXEC, 4);
  if (passed >= 0) posix_spawn_file_actions_adddup2(&actions, passed, 3);

  std::vector<char*> args;
  // posix_spawn takes non-const pointers; argv and env outlive the call, so these pointers stay
  // valid throughout it.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (group) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // A process group of 0 with POSIX_SPAWN_SETPGROUP gives the child a group whose id is its own
    // pid, so -pid_ addresses the whole group.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  // posix_spawnp looks args[0] up in PATH and reports failure as a returned error number rather
  // than through errno.
  const int failed =
      posix_spawnp(&process.pid_, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // passed differs from passFd only when it is the copy made above; the caller's own descriptor
  // stays open.
  if (passed != passFd) close(passed);
  if (failed != 0) {
    // With the pid cleared, the discarded object's finish neither kills nor waits, but still
    // removes both files.
    process.pid_ = -1;
    return std::nullopt;
  }
  return process;
}

Process::Process(Process&& other) noexcept
    : pid_(other.pid_),
      group_(other.group_),
      status_(other.status_),
      outPath_(std::move(other.outPath_)),
      errPath_(std::move(other.errPath_)) {
  // The moved-from object keeps no pid and no paths, so its destructor neither kills the child nor
  // deletes files the new object now owns.
  other.pid_ = -1;
  other.outPath_.clear();
  other.errPath_.clear();
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    // This object's own child and files are ended first, before it takes over the other's.
    finish();
    pid_ = other.pid_;
    group_ = other.group_;
    status_ = other.status_;
    outPath_ = std::move(other.outPath_);
    errPath_ = std::move(other.errPath_);
    other.pid_ = -1;
    other.outPath_.clear();
    other.errPath_.clear();
  }
  return *this;
}

Process::~Process() {
  finish();
}

void Process::finish() {
  // The group may outlive its leader: what the child started is killed all the same.
  if (pid_ > 0 && group_) kill(-pid_, SIGKILL);
  // Only a child not yet reaped is killed and waited for; SIGKILL cannot be caught, so the
  // blocking waitpid returns.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int waitStatus = 0;
    waitpid(pid_, &waitStatus, 0);
  }
  if (!outPath_.empty()) unlink(outPath_.c_str());
  if (!errPath_.empty()) unlink(errPath_.c_str());
  pid_ = -1;
  outPath_.clear();
  errPath_.clear();
}

bool Process::running() {
  // A zero timeout makes waitForExit poll exactly once, reaping the child if it has ended.
  return pid_ > 0 && !waitForExit(Milliseconds(0));
}

void Process::signal(int signal) const {
  // Once the child is reaped its pid no longer names it, so no signal is sent after that.
  if (pid_ > 0 && !status_) kill(group_ ? -pid_ : pid_, signal);
}

std::optional<int> Process::waitForExit(Milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The loop ends on reaping, at the deadline, or at once when there is no pid or the child is
  // already reaped; it polls every 5 ms in between.
  while (pid_ > 0 && !status_) {
    int waitStatus = 0;
    if (waitpid(pid_, &waitStatus, WNOHANG) == pid_) {
      status_ = statusOf(waitStatus);
      break;
    }
    // The deadline is checked after the poll, so a zero timeout still gets one waitpid.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(Milliseconds(5));
  }
  return status_;
}

std::string Process::output() const {
  return readFile(outPath_);
}
std::string Process::errors() const {
  return readFile(errPath_);
}

CommandResult runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         Milliseconds timeout) {
  std::optional<Process> process = Process::start(argv, env);
  // A command that cannot start gives no status and no output, just as a timeout does.
  if (!process) return {};
  CommandResult result;
  // On timeout the child is still running; it is killed when process is destroyed on return, after
  // its output has been read.
  result.status = process->waitForExit(timeout);
  result.output = process->output();
  return result;
}

CommandResult runShell(const std::string& command, Milliseconds timeout) {
  std::vector<std::string> env = cleanEnvironment();
  env.push_back("LC_ALL=C.UTF-8");
  // "2>&1" goes after the whole command line, so the shell sends standard error into the same
  // output file.
  return runCommand({"sh", "-c", command + " 2>&1"}, env, timeout);
}

std::string shellQuoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

}  // namespace e2e
