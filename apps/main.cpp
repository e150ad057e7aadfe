// The host program: stands in for the phone's launcher. It places the
// application's folders, reads the configuration of the selected run mode
// into the properties store, binds the frame ticker to the run loop and logs
// its start-up, and switches the local cache on (written on deactivation and
// at a normal exit). Headless; it exits after start-up unless --run-ms asks
// it to keep the loop running for a while.
//
//   animora [--app-dir DIR] [--data-dir DIR] [--debugger] [--run-ms MS]
//
// --app-dir    the read-only application folder (resources); default "resources"
// --data-dir   where storage/ and cache/ go; default $XDG_DATA_HOME/animora,
//              else $HOME/.local/share/animora, else /tmp/animora
// --debugger   behave as a debugger build (debug log lines are written)
// --run-ms     run the loop for MS milliseconds of real time before exiting

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/assets/StorageFlusher.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Json.h"
#include "engine/foundation/Logger.h"
#include "engine/foundation/Properties.h"
#include "engine/foundation/Ticker.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/Capabilities.h"

namespace fs = std::filesystem;

namespace {

// Run modes and their configuration files, at the same places of the two lists.
constexpr const char* RUN_MODE_DEVELOPMENT = "development";
constexpr const char* RUN_MODE_PRODUCTION = "production";
constexpr const char* RUN_MODE_TESTING = "testing";
constexpr const char* CONFIG_DEVELOPMENT = "conf/config.development.json";
constexpr const char* CONFIG_PRODUCTION = "conf/config.production.json";
constexpr const char* CONFIG_TESTING = "conf/config.testing.json";
constexpr const char* RUN_MODES[] = {RUN_MODE_DEVELOPMENT};
constexpr const char* CONFIG_FILES[] = {CONFIG_DEVELOPMENT};
constexpr const char* CONFIG_NOT_FOUND = "没找到配置文件!";

struct Options {
  fs::path appDir = "resources";
  fs::path dataDir;
  bool debugger = false;
  double runMs = 0;
};

fs::path defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "animora";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/animora";
  return "/tmp/animora";
}

void usage(std::ostream& out) {
  out << "usage: animora [--app-dir DIR] [--data-dir DIR] [--debugger] [--run-ms MS]\n";
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--app-dir") {
      o.appDir = value();
    } else if (arg == "--data-dir") {
      o.dataDir = value();
    } else if (arg == "--debugger") {
      o.debugger = true;
    } else if (arg == "--run-ms") {
      const std::string text = value();
      size_t used = 0;
      o.runMs = std::stod(text, &used);
      if (used != text.size() || o.runMs < 0)
        throw std::invalid_argument("--run-ms needs a number of milliseconds");
    } else if (arg == "--help" || arg == "-h") {
      usage(std::cout);
      std::exit(0);
    } else {
      throw std::invalid_argument("unknown option " + arg);
    }
  }
  if (o.dataDir.empty()) o.dataDir = defaultDataDir();
  return o;
}

// The first run mode whose name exists in the application folder; with no
// match, the first one. Returns its index.
size_t selectRunMode() {
  const size_t count = sizeof(RUN_MODES) / sizeof(RUN_MODES[0]);
  for (size_t i = 0; i < count; ++i) {
    auto path = platform::AppDirs::resolve(platform::AppDirs::Folder::Application, RUN_MODES[i]);
    std::error_code ec;
    if (path && fs::exists(*path, ec)) return i;
  }
  return 0;
}

platform::Value readConfiguration(const std::string& file) {
  auto path = platform::AppDirs::resolve(platform::AppDirs::Folder::Application, file);
  std::error_code ec;
  if (!path || !fs::is_regular_file(*path, ec)) throw std::runtime_error(CONFIG_NOT_FOUND);
  std::ifstream in(*path, std::ios::binary);
  if (!in) throw std::runtime_error(CONFIG_NOT_FOUND);
  std::ostringstream text;
  text << in.rdbuf();
  return tarvine::Json::decode(text.str());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = parse(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "animora: " << e.what() << "\n";
    usage(std::cerr);
    return 2;
  }

  platform::Capabilities::setDebugger(options.debugger);
  tarvine::Logger startLog = tarvine::Logger::getLogger("animora");
  startLog.info("starting", platform::Capabilities::os());

  try {
    platform::AppDirs::setFolders(options.appDir, options.dataDir / "storage", options.dataDir / "cache");
    platform::AppDirs::createWritableFolders();
  } catch (const std::exception& e) {
    startLog.error(0, "cannot prepare the data folders", e.what());
    return 1;
  }

  const size_t mode = selectRunMode();
  const std::string configFile = CONFIG_FILES[mode];
  try {
    tarvine::Properties::loadProperties(readConfiguration(configFile));
  } catch (const std::exception& e) {
    startLog.error(0, e.what());
    return 1;
  }

  // Made after the configuration, so "logger.level" applies.
  tarvine::Logger log = tarvine::Logger::getLogger("animora");
  log.info("run mode", RUN_MODES[mode]);
  log.info("configuration loaded", configFile);
  log.info("application directory", platform::AppDirs::applicationDirectory().string());
  log.info("storage directory", platform::AppDirs::storageDirectory().string());
  log.info("cache directory", platform::AppDirs::cacheDirectory().string());
  log.debug("logger level", log.level());

  platform::RunLoop& loop = platform::RunLoop::main();
  loop.useRealClock();
  tarvine::Ticker::init();
  // The local cache (off, and said so in the log, when it cannot be opened).
  tarvine::StorageManager::instance().setEnabled(true);
  auto storageFlusher = tarvine::StorageFlusher::create();
  log.info("start-up complete");

  if (options.runMs > 0) {
    loop.setTimeout(options.runMs, [&loop] { loop.stop(); });
    loop.run();
    log.info("stopped after ms", options.runMs);
  }
  storageFlusher->flushAtExit();
  return 0;
}
