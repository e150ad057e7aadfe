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

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kBudgetShare = 0.01;  // at most 1 % of a core
constexpr double kHomeLimitSeconds = 120;

// CPU time (user + system) of a process or thread, in seconds.
double cpuSeconds(const std::string& statPath) {
  std::ifstream in(statPath);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {  // field 3 is the state
    if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 15) {
      stime = std::strtoull(field.c_str(), nullptr, 10);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Voluntary plus involuntary context switches of a thread: each is a wake-up.
long long switches(const std::string& statusPath) {
  std::ifstream in(statusPath);
  std::string line;
  long long total = 0;
  while (std::getline(in, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      total += std::atoll(line.substr(line.find(':') + 1).c_str());
  return total;
}

// The host's web page processes: its descendants named like WebKit's.
std::vector<int> webProcesses(int host) {
  std::vector<int> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string comm = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 2));
    std::string state;
    int parent = 0;
    rest >> state >> parent;
    if (comm.find("WebKit") != std::string::npos && comm.find("Web") == 0) {
      // A page process is started by the host (or by a helper it started).
      for (int p = parent, hops = 0; p > 1 && hops < 4; ++hops) {
        if (p == host) {
          out.push_back(std::atoi(name.c_str()));
          break;
        }
        std::ifstream up("/proc/" + std::to_string(p) + "/stat");
        std::string upText((std::istreambuf_iterator<char>(up)), std::istreambuf_iterator<char>());
        const size_t c = upText.rfind(')');
        if (c == std::string::npos) break;
        std::istringstream f(upText.substr(c + 2));
        f >> state >> p;
      }
    }
  }
  return out;
}

// Resident memory of a process, in MB (0 once it is gone).
double residentMb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  return 0;
}

bool logSays(const fs::path& log, const std::string& text) {
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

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
  const fs::path host = fs::path(ANIMORA_BINARY_DIR) / "apps" / "animora";
  char folder[] = "/tmp/idle-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const fs::path data = folder;
  const fs::path log = data / "cache" / "logs" / "animora.log";

  const pid_t child = fork();
  if (child == 0) {
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    const std::string dataArg = data.string();
    // A fresh start shows the new-feature pages first: swiped through and
    // closed as a person does, then home.
    execl(host.c_str(), host.c_str(), "--data-dir", dataArg.c_str(), "--stand-in", "--window", "--wait-for",
          "new-feature", "--pan", "300", "300", "60", "300", "--wait-for", "new-feature", "--pan", "300", "300", "60",
          "300", "--wait-for", "new-feature", "--tap", "187", "500", "--wait-for", "page", "30000",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto started = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  bool home = false;
  while (elapsed() < kHomeLimitSeconds) {
    if (waitpid(child, nullptr, WNOHANG) == child) break;
    if (logSays(log, "state reached,page")) {
      home = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  int code = 0;
  if (!home) {
    std::fprintf(stderr, "idle_bench: the host did not report home (log: %s)\n", log.c_str());
    code = 1;
  } else {
    std::printf("home shown after %.1f s; settling %.0f s, measuring %.0f s\n", elapsed(), settle, seconds);
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const std::string proc = "/proc/" + std::to_string(child);
    const std::string mainThread = proc + "/task/" + std::to_string(child);
    const std::vector<int> pages = webProcesses(child);
    auto pagesCpu = [&] {
      double total = 0;
      for (int p : pages) total += cpuSeconds("/proc/" + std::to_string(p) + "/stat");
      return total;
    };
    const double cpu0 = cpuSeconds(proc + "/stat"), main0 = cpuSeconds(mainThread + "/stat");
    const long long wakes0 = switches(mainThread + "/status");
    const double pages0 = pagesCpu();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpuSeconds(proc + "/stat") - cpu0, mainCpu = cpuSeconds(mainThread + "/stat") - main0;
    const long long wakes = switches(mainThread + "/status") - wakes0;
    const double pagesShare = (pagesCpu() - pages0) / wall;
    const double share = cpu / wall;
    std::printf("host idle on home: %.2f %% of a core (main thread %.2f %%), budget %.0f %%: ratio %.2f\n",
                share * 100, mainCpu / wall * 100, kBudgetShare * 100, share / kBudgetShare);
    std::printf("main thread wake-ups: %.1f a second\n", static_cast<double>(wakes) / wall);
    std::printf("web page processes (%zu): %.2f %% of a core\n", pages.size(), pagesShare * 100);
    double pagesMb = 0;
    for (int p : pages) pagesMb += residentMb(p);
    std::printf("resident memory on idle home: host %.1f MB, web page processes %.1f MB, together %.1f MB\n",
                residentMb(child), pagesMb, residentMb(child) + pagesMb);
    if (share > kBudgetShare) std::printf("over budget\n");
  }
  kill(child, SIGTERM);
  for (int i = 0; i < 100 && waitpid(child, nullptr, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (waitpid(child, nullptr, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  std::error_code ec;
  fs::remove_all(data, ec);
  return code;
}
