/*
 * Linux side of program.h: the program's path from /proc/self/exe, a raised nice value for the
 * calling thread, and SIGINT, SIGTERM and SIGHUP routed to one handler. catchEndings stores the
 * handler that onSignal calls, and endBy puts back the default action so that the signal ends the
 * process itself.
 */
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "screen/system/program.h"

namespace screen {
namespace {

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

EndingHandler endingHandler = nullptr;

void onSignal(int signal) {
  endingHandler(signal);
}

}  // namespace

std::string programPath() {
  char path[4096];
  // readlink writes no terminating null, so the string is built from the returned length; -1 on
  // failure gives an empty path.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::string_view pathSeparators() {
  return "/";
}

void raiseThreadPriority() {
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -5);
}

void catchEndings(EndingHandler onEnding) {
  endingHandler = onEnding;
  struct sigaction action = {};
  action.sa_handler = onSignal;
  // System calls the signal interrupts resume rather than failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : EndingSignals) sigaction(signal, &action, nullptr);
}

// A signal is then delivered to another thread, the program's own.
void keepEndingsOffThisThread() {
  sigset_t endings;
  sigemptyset(&endings);
  for (const int signal : EndingSignals) sigaddset(&endings, signal);
  pthread_sigmask(SIG_BLOCK, &endings, nullptr);
}

[[noreturn]] void endBy(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // The signal may be blocked here by keepEndingsOffThisThread; unblocked, raise delivers it to
  // this thread.
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // not reached: the default action of these signals ends the process
}

[[noreturn]] void endProcess(int status) {
  std::exit(status);
}

}  // namespace screen
