// The host program: stands in for the phone's launcher. It starts the native
// side and the stage side of the application in one process and runs the
// loop, headless by default or in a window, and plays the requests of its
// command line in order once the stage has handed the window to the shell.
//
//   animora [--app-dir DIR] [--data-dir DIR] [--debugger] [--run-ms MS]
//           [--screen WxH[@DPI]] [--window] [--verbose] [--stand-in [--samples DIR]]
//           [--microphone device|tone:HZ|WAV] [--microphone-permission ANSWER]
//           [--send player|editor|export|template JSON | --send finish | --back |
//            --wait MS | --wait-for asleep|awake|closed|shown|loaded|exporting|exported|shared|page [MS] |
//            --snapshot PNG | --tap X Y | --pan X Y X2 Y2 | --screen-snapshot PNG |
//            --window-snapshot PNG | --quit] ...
//
// --app-dir    the application folder; default: the package the build assembled
// --data-dir   where storage/ and cache/ go; default $XDG_DATA_HOME/animora,
//              else $HOME/.local/share/animora, else /tmp/animora
// --debugger   behave as a debugger build (debug log lines are written)
// --run-ms     keep running at least MS milliseconds of real time
// --screen     the phone's screen: 750x1334 (326 dpi, the default) or
//              1242x2208 (401 dpi); another density after "@"
// --window     show the native screens, the stage among them, in a window
//              of the phone's size in points (mouse as finger, Ctrl/Alt-drag
//              as two fingers on the stage, typing into the focused field)
// --verbose    show the log's lines on the terminal too (they always go to
//              the log file, cache/logs/animora.log in the data folder)
// --stand-in   serve the sample material and the film service on loopback
//              and point the configuration at them; in requests
//              "{stand-in}" is its address and "{sample-film}" the sample
//              film's; --samples names another material tree
// --microphone where recorded voice-overs come from: the system's microphone
//              ("device", the default), a sine tone ("tone:440") or a WAV
//              file ("file:PATH" or a path ending in .wav), read in real time
// --microphone-permission  the user's answer when asked for the microphone:
//              granted (the default), denied or undetermined
// --send, --back, --wait, --wait-for, --snapshot, --tap, --pan, --screen-snapshot,
// --window-snapshot, --quit: the steps (see Host.h)

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "apps/Host.h"
#include "platform/native/MicrophoneSettings.h"

namespace fs = std::filesystem;

namespace {

std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "animora").string();
  if (const char* home = std::getenv("HOME"); home && *home) return (fs::path(home) / ".local/share/animora").string();
  return "/tmp/animora";
}

void usage(std::ostream& out) {
  out << "usage: animora [--app-dir DIR] [--data-dir DIR] [--debugger] [--run-ms MS] [--screen WxH[@DPI]]\n"
         "               [--window] [--verbose] [--stand-in [--samples DIR]]\n"
         "               [--microphone device|tone:HZ|WAV] [--microphone-permission granted|denied|undetermined]\n"
         "               [--send player|editor|export|template JSON | --send finish | --back | --wait MS |\n"
         "                --wait-for asleep|awake|closed|shown|loaded|exporting|exported|shared|page [MS] |\n"
         "                --snapshot PNG | --tap X Y | --pan X Y X2 Y2 |\n"
         "                --screen-snapshot PNG | --window-snapshot PNG | --quit] ...\n";
}

double number(const std::string& option, const std::string& text) {
  size_t used = 0;
  double v = std::stod(text, &used);
  if (used != text.size() || v < 0) throw std::invalid_argument(option + " needs a number");
  return v;
}

host::HostOptions parse(int argc, char** argv) {
  host::HostOptions o;
  o.appDir = ANIMORA_APP_DIR;
  bool standIn = false;
  std::string samples = ANIMORA_SAMPLES_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
      return argv[++i];
    };
    auto optionalNumber = [&](double fallback) {
      if (i + 1 < argc && argv[i + 1][0] != '-') return number(arg, argv[++i]);
      return fallback;
    };
    if (arg == "--app-dir") {
      o.appDir = value();
    } else if (arg == "--data-dir") {
      o.dataDir = value();
    } else if (arg == "--debugger") {
      o.debugger = true;
    } else if (arg == "--run-ms") {
      o.runMs = number(arg, value());
    } else if (arg == "--screen") {
      const std::string s = value();
      int w = 0, h = 0;
      double dpi = 0;
      char x = 0;
      size_t at = s.find('@');
      if (std::sscanf(s.substr(0, at).c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w <= 0 || h <= 0)
        throw std::invalid_argument("--screen needs WxH");
      dpi = at != std::string::npos ? number(arg, s.substr(at + 1)) : (w >= 1080 ? 401 : 326);
      o.screenWidth = w;
      o.screenHeight = h;
      o.screenDPI = dpi;
    } else if (arg == "--window") {
      o.window = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--stand-in") {
      standIn = true;
    } else if (arg == "--samples") {
      samples = value();
    } else if (arg == "--microphone") {
      platform::native::MicrophoneSettings::setSource(value());
    } else if (arg == "--microphone-permission") {
      platform::native::MicrophoneSettings::setPermission(value());
    } else if (arg == "--send") {
      host::Step step{"send", value(), "", 0};
      if (step.what != "finish") {
        if (step.what != "player" && step.what != "editor" && step.what != "export" && step.what != "template")
          throw std::invalid_argument("--send takes player, editor, export, template or finish");
        step.text = value();
      }
      o.steps.push_back(step);
    } else if (arg == "--back") {
      o.steps.push_back({"back", "", "", 0});
    } else if (arg == "--wait") {
      o.steps.push_back({"wait", "", "", number(arg, value())});
    } else if (arg == "--wait-for") {
      host::Step step{"wait-for", value(), "", 0};
      if (step.what != "asleep" && step.what != "awake" && step.what != "closed" && step.what != "shown" &&
          step.what != "loaded" && step.what != "exporting" && step.what != "exported" && step.what != "shared" &&
          step.what != "page" && step.what != "signed-in")
        throw std::invalid_argument(
            "--wait-for takes asleep, awake, closed, shown, loaded, exporting, exported, shared, page or signed-in");
      step.ms = optionalNumber(0);
      o.steps.push_back(step);
    } else if (arg == "--snapshot") {
      o.steps.push_back({"snapshot", value(), "", 0});
    } else if (arg == "--tap") {
      host::Step step{"tap", "", "", 0};
      step.x = number(arg, value());
      step.y = number(arg, value());
      o.steps.push_back(step);
    } else if (arg == "--pan") {
      host::Step step{"pan", "", "", 0};
      step.x = number(arg, value());
      step.y = number(arg, value());
      step.toX = number(arg, value());
      step.toY = number(arg, value());
      o.steps.push_back(step);
    } else if (arg == "--screen-snapshot") {
      o.steps.push_back({"screen-snapshot", value(), "", 0});
    } else if (arg == "--window-snapshot") {
      o.steps.push_back({"window-snapshot", value(), "", 0});
    } else if (arg == "--quit") {
      o.steps.push_back({"quit", "", "", 0});
    } else if (arg == "--help" || arg == "-h") {
      usage(std::cout);
      std::exit(0);
    } else {
      throw std::invalid_argument("unknown option " + arg);
    }
  }
  if (o.dataDir.empty()) o.dataDir = defaultDataDir();
  if (standIn) o.standIn = samples;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  host::HostOptions options;
  try {
    options = parse(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "animora: " << e.what() << "\n";
    usage(std::cerr);
    return 2;
  }
  auto host = std::make_shared<host::Host>(std::move(options));
  return host->run();
}
