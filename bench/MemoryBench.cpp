// The host's memory after the window journey of the sample film: starts
// build/apps/animora with --stand-in --window and a fresh data folder, and
// has it walk what a person does: the new-feature pages swiped through to
// home (its first tab's page shown), the editor on the sample film (the
// introduction pages leafed through, lists of the material store below the
// stage opened, the film played), then its export. The bench waits on the states the host
// reports in its log ("state reached" lines), never on fixed delays; once
// the last one is reached (the export done) and the host settled, it reads
// the resident memory of the host and of its web processes from /proc and
// prints them against the bounds (host at most 200 MB; host and web
// processes together at most 500 MB) with their ratios, and their
// proportional shares (shared pages split among the processes mapping them);
// the host's resident memory is also split into its anonymous memory and
// the mapped files' pages.
//
//   memory_bench [--settle N]   (default: read 3 s after the journey)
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

constexpr double kHostBoundMb = 200;
constexpr double kTogetherBoundMb = 500;
constexpr double kJourneyLimitSeconds = 900;

const std::string kFilm = R"({"scriptId":"900000000000000000001","scriptUrl":"{sample-film}","token":"t-1"})";
const std::string kEdit =
    R"({"userId":"host","token":"t-1","scriptId":"900000000000000000001","scriptUrl":"{sample-film}"})";

// The host's steps; every "wait-for" is a state the bench counts.
std::vector<std::string> journey() {
  std::vector<std::string> steps = {"--stand-in", "--window",
      // The new-feature pages, then home with its first tab's page.
      "--wait-for", "new-feature", "--pan", "300", "300", "60", "300", "--wait-for", "new-feature",
      "--pan", "300", "300", "60", "300", "--wait-for", "new-feature", "--tap", "187", "500",
      "--wait-for", "page", "30000",
      // The editor on the sample film.
      "--send", "editor", kEdit, "--wait-for", "awake", "20000", "--wait-for", "loaded", "20000"};
  // The introduction pages of a fresh data folder: five taps leaf through
  // them, the last taps the start control.
  for (int page = 0; page < 5; ++page)
    steps.insert(steps.end(), {"--wait-for", "introduction", "20000", "--tap", "187", "333"});
  steps.insert(steps.end(), {"--wait-for", "introduction", "20000", "--tap", "187", "597",
      "--wait-for", "editing", "20000",
      // The material store below the stage: its character and prop lists
      // loaded from the stand-in besides the themes shown first.
      "--tap", "141", "328", "--wait-for", "characters", "20000", "--tap", "229", "328", "--wait-for", "props",
      "20000",
      // The film played in the editor to its end, then the editor left.
      "--tap", "23", "290", "--wait-for", "playing", "20000", "--wait-for", "editing", "120000",
      "--send", "finish", "--wait-for", "asleep", "20000",
      // Its export.
      "--send", "export", kFilm, "--wait-for", "awake", "20000", "--wait-for", "asleep", "600000"});
  return steps;
}

}  // namespace

int main(int argc, char** argv) {
  double settle = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--settle" && i + 1 < argc) {
      settle = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: memory_bench [--settle N]\n");
      return 2;
    }
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "memory_bench: needs a display ($DISPLAY)\n");
    return 2;
  }
  setenv("ANIMORA_AUDIO", "null", 1);  // no sound device needed
  const std::vector<std::string> steps = journey();
  int states = 0;
  for (const auto& s : steps) states += s == "--wait-for";
  const auto started = std::chrono::steady_clock::now();
  bench::HostRun host(fs::path(ANIMORA_BINARY_DIR) / "apps" / "animora", steps);
  if (!host.waitForLog("state reached,", states, kJourneyLimitSeconds) || host.logCount("state not reached") > 0) {
    std::fprintf(stderr, "memory_bench: the host did not report the journey's %d states, only %d (log: %s)\n", states,
                 host.logCount("state reached,"), host.log().c_str());
    return 1;
  }
  const double journeySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("journey (home, editor with the store, play, export) done after %.1f s; reading %.0f s later\n",
              journeySeconds, settle);
  std::this_thread::sleep_for(std::chrono::duration<double>(settle));
  const double hostMb = bench::HostRun::residentMb(host.pid());
  const std::vector<int> web = host.webProcesses();
  double webMb = 0;
  for (int p : web) webMb += bench::HostRun::residentMb(p);
  std::printf("host resident memory: %.1f MB, bound %.0f MB: ratio %.2f\n", hostMb, kHostBoundMb,
              hostMb / kHostBoundMb);
  // What it is made of: the program's own memory (its heaps, pictures,
  // stacks) and the pages of the libraries and fonts it maps.
  std::printf("  of which anonymous %.1f MB, mapped files %.1f MB, shared memory %.1f MB\n",
              bench::HostRun::statusMb(host.pid(), "RssAnon:"), bench::HostRun::statusMb(host.pid(), "RssFile:"),
              bench::HostRun::statusMb(host.pid(), "RssShmem:"));
  std::printf("host and web processes (%zu, %.1f MB): %.1f MB, bound %.0f MB: ratio %.2f\n", web.size(), webMb,
              hostMb + webMb, kTogetherBoundMb, (hostMb + webMb) / kTogetherBoundMb);
  // Resident sets count each library the processes map once per process;
  // proportional shares split every shared page among the processes mapping
  // it (other programs' included, so these move with what else runs).
  double groupPss = bench::HostRun::proportionalMb(host.pid());
  for (int p : web) groupPss += bench::HostRun::proportionalMb(p);
  std::printf("proportional shares: host %.1f MB, with web processes %.1f MB\n",
              bench::HostRun::proportionalMb(host.pid()), groupPss);
  if (hostMb > kHostBoundMb || hostMb + webMb > kTogetherBoundMb) std::printf("over bound\n");
  return 0;
}
