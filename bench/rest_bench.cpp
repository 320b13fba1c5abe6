// Measures what the real program costs while nothing happens: at the prompt (nothing typed)
// and at the summary (waiting for the last key), on X11 (Xvfb) and on Wayland (weston
// nested in Xvfb). Over each interval it counts, from /proc, every thread's voluntary and
// involuntary context switches (its wake-ups) and its time on the processor, and prints
// them per second, for the whole program and for each thread.
//
// usage: rest_bench [--seconds S] [--program PATH] [x11] [wayland]
//   S defaults to 10; PATH to the program built beside this benchmark (another build of
//   it, an older one, compares); with neither x11 nor wayland named, both are measured.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"
#include "e2e/x_server.h"
#include "support/cell_reader.h"

namespace {

using Clock = std::chrono::steady_clock;
using e2e::Milliseconds;

struct ThreadSample {
  std::string name;
  long long switches = 0;  // voluntary + involuntary
  long long runNanos = 0;  // time on the processor
};
using Sample = std::map<int, ThreadSample>;  // by thread id

std::string firstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

Sample sampleThreads(pid_t pid) {
  Sample sample;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  const e2e::CommandResult listing = e2e::runCommand({"ls", tasks}, {"PATH=/usr/bin:/bin"});
  std::istringstream ids(listing.output);
  for (int tid = 0; ids >> tid;) {
    const std::string task = tasks + "/" + std::to_string(tid);
    ThreadSample thread;
    thread.name = firstLine(task + "/comm");
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("voluntary_ctxt_switches:") ||
          line.starts_with("nonvoluntary_ctxt_switches:"))
        thread.switches += std::atoll(line.c_str() + line.find(':') + 1);
    }
    thread.runNanos = std::atoll(firstLine(task + "/schedstat").c_str());
    sample[tid] = thread;
  }
  return sample;
}

// Wake-ups and processor share of the program over `seconds`, the whole and per thread.
void measure(const char* where, const char* when, pid_t pid, double seconds) {
  const Sample before = sampleThreads(pid);
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const Sample after = sampleThreads(pid);
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  long long switches = 0, nanos = 0;
  std::string perThread;
  for (const auto& [tid, thread] : after) {
    const auto earlier = before.find(tid);
    const long long s = thread.switches - (earlier == before.end() ? 0 : earlier->second.switches);
    const long long n = thread.runNanos - (earlier == before.end() ? 0 : earlier->second.runNanos);
    switches += s;
    nanos += n;
    char line[160];
    std::snprintf(line, sizeof line, "    %s %d (%s): %.1f wake-ups/s, %.3f %% of a core\n",
                  tid == pid ? "program's thread" : "thread", tid, thread.name.c_str(),
                  static_cast<double>(s) / elapsed, static_cast<double>(n) / elapsed / 1e7);
    perThread += line;
  }
  std::printf("  %s, %s, %.1f s: %.1f wake-ups/s, %.3f %% of a core (%zu threads)\n%s", where, when,
              elapsed, static_cast<double>(switches) / elapsed,
              static_cast<double>(nanos) / elapsed / 1e7, after.size(), perThread.c_str());
}

bool waitForRow(e2e::XServer& server, int row, const std::string& text, Milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    const e2e::Screenshot shot = server.screenshot();
    if (support::CellGrid::fromPicture(shot.pixels, shot.width).rowText(row).find(text) !=
        std::string::npos)
      return true;
    std::this_thread::sleep_for(Milliseconds(100));
  }
  return false;
}

// One run: the prompt, n = 7 typed, the summary, a key. On X11 the screen is read to know
// the prompt and the summary are up; through weston the picture stands elsewhere, and the
// benchmark gives each a few seconds instead.
bool measureOn(const std::string& where, const std::string& program, double seconds) {
  auto server = e2e::XServer::start(where == "wayland" ? "1024x768x24" : "800x600x24");
  if (!server) {
    std::fprintf(stderr, "rest_bench: Xvfb did not start\n");
    return false;
  }
  const bool wayland = where == "wayland";
  if (wayland && !server->startWayland()) {
    std::fprintf(stderr, "rest_bench: weston did not start: %s\n",
                 server->compositorReport().c_str());
    return false;
  }
  auto run = e2e::Process::start({program},
                                 wayland ? server->waylandEnvironment() : server->environment());
  if (!run) {
    std::fprintf(stderr, "rest_bench: cannot start %s\n", program.c_str());
    return false;
  }
  const char* label = wayland ? "Wayland (weston in Xvfb)" : "X11 (Xvfb)";
  if (wayland) {
    std::this_thread::sleep_for(std::chrono::seconds(4));
  } else if (!waitForRow(*server, 4, "(7-49):", Milliseconds(20000))) {
    std::fprintf(stderr, "rest_bench: no prompt on X11\n");
    return false;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the opening's last events
  if (!run->running()) {
    std::fprintf(stderr, "rest_bench: the program ended: %s\n", run->errors().c_str());
    return false;
  }
  measure(label, "at the prompt", run->pid(), seconds);
  server->type("7");
  server->key("Return");
  if (wayland) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
  } else if (!waitForRow(*server, 36, "segundos.", Milliseconds(20000))) {
    std::fprintf(stderr, "rest_bench: no summary on X11\n");
    return false;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  if (!run->running()) {
    std::fprintf(stderr, "rest_bench: the program ended: %s\n", run->errors().c_str());
    return false;
  }
  measure(label, "at the summary", run->pid(), seconds);
  server->key("x");
  const std::optional<int> status = run->waitForExit(Milliseconds(5000));
  std::printf("  exit status after a key: %d\n", status.value_or(-1));
  return status == 0;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  std::string program = COMBINACIONES_PROGRAM;
  std::vector<std::string> places;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (argument == "--program" && i + 1 < argc) {
      program = argv[++i];
    } else if (argument == "x11" || argument == "wayland") {
      places.push_back(argument);
    } else {
      std::fprintf(stderr, "usage: rest_bench [--seconds S] [--program PATH] [x11] [wayland]\n");
      return 2;
    }
  }
  if (places.empty()) places = {"x11", "wayland"};
  std::printf("%s at rest\n", program.c_str());
  int status = 0;
  for (const std::string& place : places)
    if (!measureOn(place, program, seconds)) status = 1;
  return status;
}
