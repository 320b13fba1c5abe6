// Measures the listing through the program's own text-screen operations, exactly as the
// lister makes them, with the display thread live on the headless platform (it copies and
// converts the flagged lines every 10 ms as the real one does), and runs the two painters
// of painters.h in the same invocation, so that the figures are compared as ratios: the
// machine is shared and its absolute times wander.
//
// The straight painter runs twice: built for every x86-64 processor, and built for this one
// ("straight native", -march=native).
//
// usage: see Usage below. A wrong option or count stops it with status 2 and says what
// there is; a grid that differs from the program's, with status 1.
#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "bench/painters.h"
#include "bench/peak_memory.h"
#include "lister/lister.h"
#include "screen/display/display.h"
#include "screen/display/testing.h"
#include "screen/lifecycle.h"
#include "screen/painting.h"
#include "support/headless_platform.h"

namespace {

constexpr const char* Usage =
    "usage: listing_bench [--only program|straight|native|skip] [--path plain|avx2|avx512] "
    "[--scale k] [n...]\n"
    "Lists each n (default 49) through the program's own text screen on the headless\n"
    "platform, and with the painters, and compares them.\n"
    "  --only   runs one of them alone, for a profiler (callgrind counts instructions per entry)\n"
    "  --path   paints through that path instead of the widest this processor runs\n"
    "  --scale  shows the picture k times its size each way (1 to 4), as the full screen\n"
    "           of a desktop that switches no modes does (3 on 3840 x 2160): the display\n"
    "           thread widens the changed lines\n"
    "  --renderer-scales  with --scale, the screen widens the picture itself, as a renderer\n"
    "           on the graphics processor does\n";

// A display pass comes every 10 ms: a shorter run's passes per second mean nothing.
constexpr double ShortestCountedRun = 0.1;

struct PathName {
  const char* option;
  screen::PaintingPath path;
};
constexpr PathName PathNames[] = {{"plain", screen::PaintingPath::Plain},
                                  {"avx2", screen::PaintingPath::Avx2},
                                  {"avx512", screen::PaintingPath::Avx512}};
constexpr const char* OnlyNames[] = {"program", "straight", "native", "skip"};

[[noreturn]] void stop(const std::string& message) {
  std::fprintf(stderr, "listing_bench: %s%s", message.c_str(), message.ends_with('\n') ? "" : "\n");
  std::exit(2);
}

// The painting path an option names; stops with what there is when it names none, or one
// this processor does not run.
screen::PaintingPath pathNamed(const std::string& option) {
  std::string known, running;
  for (const PathName& name : PathNames) {
    known += std::string(known.empty() ? "" : ", ") + name.option;
    if (screen::paintingPathRuns(name.path))
      running += std::string(running.empty() ? "" : ", ") + name.option;
    if (option == name.option) {
      if (screen::paintingPathRuns(name.path)) return name.path;
      stop("this processor does not run the " + option + " path; it runs: " + running);
    }
  }
  stop("no painting path '" + option + "'; the paths are: " + known);
}

struct ListingFigures {
  double seconds = 0;
  double cpuSeconds = 0;  // of the listing thread alone: steadier on a busy machine
  std::int64_t entries = 0;
  double passesPerSecond = 0;
  double longestLockWaitMs = 0;
  double meanPassMicroseconds = 0;  // from taking the lock to presenting
  // The same passes' processor time: what they cost, apart from waiting for a processor.
  double meanPassCpuMicroseconds = -1;
  double p99PassCpuMicroseconds = -1;
  double displayCpuShare = -1;      // the display thread's processor time / the listing's time
  std::vector<std::uint16_t> page;  // the work page as the listing left it
};

// Processor time of every thread of the process but the calling one: the display thread's,
// while the headless display is open. Negative where the system does not tell it.
double otherThreadsCpuSeconds() {
#if defined(__linux__)
  const std::string self = std::to_string(syscall(SYS_gettid));
  double seconds = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream schedstat(task.path() / "schedstat");
    long long nanos = 0;
    if (schedstat >> nanos) seconds += static_cast<double>(nanos) * 1e-9;
  }
  return seconds;
#else
  return -1;
#endif
}

ListingFigures listHeadless(int n) {
  ListingFigures figures;
  lister::drawFrame();
  lister::LabelTable labels;
  labels.build(n);
  const screen::DisplayStats before = screen::displayStats();
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = bench::threadCpuSeconds();
  const double displayCpuStart = otherThreadsCpuSeconds();
  const lister::Listing listing = lister::listCombinations(n, labels);
  figures.cpuSeconds = bench::threadCpuSeconds() - cpuStart;
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (displayCpuStart >= 0)
    figures.displayCpuShare = (otherThreadsCpuSeconds() - displayCpuStart) / figures.seconds;
  const screen::DisplayStats after = screen::displayStats();
  std::vector<double> passes = screen::passCpuSeconds(before.passes);
  if (!passes.empty()) {
    std::sort(passes.begin(), passes.end());
    double sum = 0;
    for (const double pass : passes) sum += pass;
    figures.meanPassCpuMicroseconds = sum / static_cast<double>(passes.size()) * 1e6;
    figures.p99PassCpuMicroseconds = passes[passes.size() * 99 / 100] * 1e6;
  }
  figures.entries = listing.count;
  figures.passesPerSecond = static_cast<double>(after.passes - before.passes) / figures.seconds;
  figures.longestLockWaitMs = after.longestLockWaitSeconds * 1e3;
  if (after.passes > before.passes)
    figures.meanPassMicroseconds = (after.passSeconds - before.passSeconds) * 1e6 /
                                   static_cast<double>(after.passes - before.passes);
  const std::uint16_t* page = screen::workPage();
  figures.page.assign(page, page + screen::ScreenWidth * screen::ScreenHeight);
  screen::closeScreen();
  return figures;
}

// Whether two pages agree on the listing grid's pixel lines.
bool sameGrid(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
  const auto first = static_cast<std::ptrdiff_t>(bench::GridFirstLine * screen::ScreenWidth);
  const auto end = static_cast<std::ptrdiff_t>(bench::GridEndLine * screen::ScreenWidth);
  return a.size() == b.size() && std::equal(a.begin() + first, a.begin() + end, b.begin() + first);
}

void printPainter(const char* name, const bench::PainterRun& painter, const ListingFigures* ours) {
  std::printf("  %-15s %.3f s  %.2f ns/entry  (cpu %.3f s)  %.2f cells painted/entry\n", name,
              painter.seconds, painter.seconds * 1e9 / static_cast<double>(painter.entries),
              painter.cpuSeconds,
              static_cast<double>(painter.cellsPainted) / static_cast<double>(painter.entries));
  if (ours == nullptr) return;
  std::printf("    program / %s: %.2f  (cpu %.2f)\n", name, ours->seconds / painter.seconds,
              ours->cpuSeconds / painter.cpuSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  // The listing measured without a window runs on the headless platform.
  const auto probe = std::make_shared<support::HeadlessPlatform::Probe>();
  support::useHeadless(probe);
  std::string only;
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    }
    if (argument == "--scale") {
      const long scale = i + 1 < argc ? std::strtol(argv[++i], nullptr, 10) : 0;
      if (scale < 1 || scale > 4)
        stop("--scale needs a whole number from 1 to 4\n" + std::string(Usage));
      probe->scale = static_cast<int>(scale);
      continue;
    }
    if (argument == "--renderer-scales") {
      probe->scalesItself = true;
      continue;
    }
    if (argument == "--only" || argument == "--path") {
      if (i + 1 == argc) stop(argument + " needs a value\n" + Usage);
      const std::string value = argv[++i];
      if (argument == "--path") {
        screen::usePaintingPath(pathNamed(value));
      } else if (std::find(std::begin(OnlyNames), std::end(OnlyNames), value) !=
                 std::end(OnlyNames)) {
        only = value;
      } else {
        stop("no --only '" + value + "'; choose program, straight, native or skip");
      }
      continue;
    }
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || errno != 0 || n < 0 || n > 1000)
      stop("'" + argument + "' is neither an option nor a count from 0 to 1000\n" + Usage);
    counts.push_back(static_cast<int>(n));
  }
  if (counts.empty()) counts.push_back(49);
  const bool all = only.empty();
  std::printf("painting path: %s (widest this processor runs: %s)\n",
              screen::paintingPathName(screen::paintingPath()),
              screen::paintingPathName(screen::bestPaintingPath()));
  int status = 0;
  for (const int n : counts) {
    std::printf("n=%d\n", n);
    ListingFigures ours;
    if (all || only == "program") {
      ours = listHeadless(n);
      if (ours.entries == 0) {
        std::printf("  program         %.3f s  no entries: n below 6 has no combination of six\n",
                    ours.seconds);
      } else {
        std::printf(
            "  program         %.3f s  %.2f ns/entry  (listing thread cpu %.3f s)  entries %lld\n",
            ours.seconds, ours.seconds * 1e9 / static_cast<double>(ours.entries), ours.cpuSeconds,
            static_cast<long long>(ours.entries));
      }
      if (ours.seconds < ShortestCountedRun)
        std::printf("    display passes: too short to count (a pass every 10 ms)");
      else
        std::printf("    display passes %.1f per second", ours.passesPerSecond);
      std::printf("; longest wait of a pass for the lock %.3f ms\n", ours.longestLockWaitMs);
      std::printf("    a pass from the lock to the present: mean %.1f us;",
                  ours.meanPassMicroseconds);
      if (ours.meanPassCpuMicroseconds >= 0)
        std::printf(" processor time mean %.1f us, 99th percentile %.1f us;",
                    ours.meanPassCpuMicroseconds, ours.p99PassCpuMicroseconds);
      if (ours.displayCpuShare >= 0)
        std::printf(" display thread %.1f %% of a core\n", ours.displayCpuShare * 100);
      else
        std::printf(" display thread's processor time not known here\n");
    }
    const ListingFigures* compared = all ? &ours : nullptr;
    using PaintListing = bench::PainterRun (*)(int, bench::Painter);
    for (const auto& [painter, name, key, paint] :
         {std::tuple<bench::Painter, const char*, const char*, PaintListing>{
              bench::Painter::Straight, "straight", "straight", bench::paintListing},
          std::tuple<bench::Painter, const char*, const char*, PaintListing>{
              bench::Painter::Straight, "straight native", "native",
              bench::paintListingForThisProcessor},
          std::tuple<bench::Painter, const char*, const char*, PaintListing>{
              bench::Painter::SkipUnchanged, "skip-unchanged", "skip", bench::paintListing}}) {
      if (!all && only != key) continue;
      const bench::PainterRun run = paint(n, painter);
      if (run.entries == 0) {
        std::printf("  %-15s covers n from 6 to 99 only\n", name);
        continue;
      }
      printPainter(name, run, compared);
      if (all && ours.entries > 0) {
        const bool same = sameGrid(run.page, ours.page);
        std::printf("    grid check: the %s painter's grid %s the program's: %s\n", name,
                    same ? "is" : "differs from", same ? "passed" : "FAILED");
        if (!same) status = 1;
      }
    }
  }
  std::printf("peak memory: %.1f MB\n", bench::peakMemoryMegabytes());
  return status;
}
