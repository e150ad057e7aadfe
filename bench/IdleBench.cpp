// The host idle on home in its window: starts build/apps/animora with
// --stand-in --window and a fresh data folder, swipes through the
// new-feature pages to home, waits until the host reports the home page
// shown (its log's "state reached" line), lets it settle, then
// reads the host process's CPU time and its main thread's wake-ups from
// /proc over the interval. Prints the share of one core against the budget
// (1 %) and their ratio, the main thread's wake-ups per second, the web
// page processes' share for comparison, and the resident memory of the host
// and of its web page processes at the end.
//
//   idle_bench [--seconds N] [--settle N]   (defaults: 60 s measured after 3 s)
//
// Needs a display ($DISPLAY); the web views run without WebKit's sandbox here,
// as in the display tests.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/HostRun.h"

namespace fs = std::filesystem;

namespace {

constexpr double kBudgetShare = 0.01;  // at most 1 % of a core
constexpr double kHomeLimitSeconds = 120;

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60, settle = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--seconds" || arg == "--settle") && i + 1 < argc) {
      (arg == "--seconds" ? seconds : settle) = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: idle_bench [--seconds N] [--settle N]\n");
      return 2;
    }
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "idle_bench: needs a display ($DISPLAY)\n");
    return 2;
  }
  // A fresh start shows the new-feature pages first: swiped through and
  // closed as a person does, then home.
  const auto started = std::chrono::steady_clock::now();
  bench::HostRun host(fs::path(ANIMORA_BINARY_DIR) / "apps" / "animora",
                      {"--stand-in", "--window", "--wait-for", "new-feature", "--pan", "300", "300", "60", "300",
                       "--wait-for", "new-feature", "--pan", "300", "300", "60", "300", "--wait-for", "new-feature",
                       "--tap", "187", "500", "--wait-for", "page", "30000"});
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  if (!host.waitForLog("state reached,page", 1, kHomeLimitSeconds)) {
    std::fprintf(stderr, "idle_bench: the host did not report home (log: %s)\n", host.log().c_str());
    return 1;
  }
  std::printf("home shown after %.1f s; settling %.0f s, measuring %.0f s\n", elapsed(), settle, seconds);
  std::this_thread::sleep_for(std::chrono::duration<double>(settle));
  const std::string proc = "/proc/" + std::to_string(host.pid());
  const std::string mainThread = proc + "/task/" + std::to_string(host.pid());
  const std::vector<int> pages = host.webProcesses();
  auto pagesCpu = [&] {
    double total = 0;
    for (int p : pages) total += bench::HostRun::cpuSeconds("/proc/" + std::to_string(p) + "/stat");
    return total;
  };
  const double cpu0 = bench::HostRun::cpuSeconds(proc + "/stat"),
               main0 = bench::HostRun::cpuSeconds(mainThread + "/stat");
  const long long wakes0 = bench::HostRun::switches(mainThread + "/status");
  const double pages0 = pagesCpu();
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = bench::HostRun::cpuSeconds(proc + "/stat") - cpu0,
               mainCpu = bench::HostRun::cpuSeconds(mainThread + "/stat") - main0;
  const long long wakes = bench::HostRun::switches(mainThread + "/status") - wakes0;
  const double pagesShare = (pagesCpu() - pages0) / wall;
  const double share = cpu / wall;
  std::printf("host idle on home: %.2f %% of a core (main thread %.2f %%), budget %.0f %%: ratio %.2f\n",
              share * 100, mainCpu / wall * 100, kBudgetShare * 100, share / kBudgetShare);
  std::printf("main thread wake-ups: %.1f a second\n", static_cast<double>(wakes) / wall);
  std::printf("web processes (%zu): %.2f %% of a core\n", pages.size(), pagesShare * 100);
  double pagesMb = 0;
  for (int p : pages) pagesMb += bench::HostRun::residentMb(p);
  const double hostMb = bench::HostRun::residentMb(host.pid());
  std::printf("resident memory on idle home: host %.1f MB, web processes %.1f MB, together %.1f MB\n", hostMb,
              pagesMb, hostMb + pagesMb);
  if (share > kBudgetShare) std::printf("over budget\n");
  return 0;
}
