// The host program: stands in for the phone's launcher. It starts the native
// side and the stage side of the application in one process and runs the
// loop, headless by default or in a window, and plays the requests of its
// command line in order once the stage has handed the window to the shell.
//
//   animora [--app-dir DIR] [--data-dir DIR] [--debugger] [--run-ms MS]
//           [--screen WxH[@DPI]] [--window] [--verbose] [--report-states]
//           [--stand-in [--samples DIR] [--stand-in-keep DIR]] [--help]
//           [--microphone device|tone:HZ|WAV] [--microphone-permission ANSWER]
//           [--send player|editor|export|template JSON | --send finish | --back |
//            --wait MS | --wait-for STATE [MS] |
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
// --report-states  with --window, say every change of every state on the
//              terminal as it happens ("state,NAME,on" / "state,NAME,off")
// --stand-in   serve the sample material and the film service on loopback
//              and point the configuration at them; in requests
//              "{stand-in}" is its address and "{sample-film}" the sample
//              film's; --samples names another material tree;
//              --stand-in-keep DIR keeps the films saved to its film
//              service in DIR, where the next start finds them again
// --microphone where recorded voice-overs come from: the system's microphone
//              ("device", the default), a sine tone ("tone:440") or a WAV
//              file ("file:PATH" or a path ending in .wav), read in real time
// --microphone-permission  the user's answer when asked for the microphone:
//              granted (the default), denied or undetermined
// --send, --back, --wait, --wait-for, --snapshot, --tap, --pan, --screen-snapshot,
// --window-snapshot, --quit: the steps (see Host.h)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/HeapRelease.h"
#include "apps/Host.h"
#include "apps/HostStates.h"
#include "platform/native/MicrophoneSettings.h"

namespace fs = std::filesystem;

namespace {

std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "animora").string();
  if (const char* home = std::getenv("HOME"); home && *home) return (fs::path(home) / ".local/share/animora").string();
  return "/tmp/animora";
}

// The requests --send takes with a film's JSON, and the states --wait-for
// waits for: the parser checks against them and the help lists them.
const std::vector<std::string> kRequests = {"player", "editor", "export", "template"};
const std::vector<std::string> kStates = host::HostStates::names();

std::string joined(const std::vector<std::string>& words, const std::string& between) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : between) + w;
  return out;
}

double number(const std::string& option, const std::string& text) {
  size_t used = 0;
  double v = 0;
  try {
    v = std::stod(text, &used);
  } catch (const std::exception&) {
    throw std::invalid_argument(option + " needs a number");
  }
  if (used != text.size() || v < 0) throw std::invalid_argument(option + " needs a number");
  return v;
}

// The command line as it is read: the options so far and the next word.
struct Reading {
  Reading(int count, char** words) : argc(count), argv(words) {}

  int argc;
  char** argv;
  int i = 1;
  std::string option;
  host::HostOptions o;
  bool standIn = false;
  std::string samples = ANIMORA_SAMPLES_DIR;

  std::string value() {
    if (i + 1 >= argc) throw std::invalid_argument(option + " needs a value");
    return argv[++i];
  }
  double numberValue() { return number(option, value()); }
  double optionalNumber(double fallback) {
    if (i + 1 < argc && argv[i + 1][0] != '-') return number(option, argv[++i]);
    return fallback;
  }
};

void screenSize(Reading& r) {
  const std::string s = r.value();
  int w = 0, h = 0;
  char x = 0;
  size_t at = s.find('@');
  if (std::sscanf(s.substr(0, at).c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w <= 0 || h <= 0)
    throw std::invalid_argument("--screen needs WxH");
  r.o.screenWidth = w;
  r.o.screenHeight = h;
  r.o.screenDPI = at != std::string::npos ? number(r.option, s.substr(at + 1)) : (w >= 1080 ? 401 : 326);
}

void send(Reading& r) {
  host::Step step{"send", r.value(), "", 0};
  if (step.what != "finish") {
    if (std::find(kRequests.begin(), kRequests.end(), step.what) == kRequests.end())
      throw std::invalid_argument("--send takes " + joined(kRequests, ", ") + " or finish");
    step.text = r.value();
  }
  r.o.steps.push_back(step);
}

void waitFor(Reading& r) {
  host::Step step{"wait-for", r.value(), "", 0};
  if (std::find(kStates.begin(), kStates.end(), step.what) == kStates.end())
    throw std::invalid_argument("--wait-for takes " + joined(kStates, ", "));
  step.ms = r.optionalNumber(0);
  r.o.steps.push_back(step);
}

void usage(std::ostream& out);

// Every option: its name, what follows it in the help, and how it is read.
struct Option {
  const char* name;
  std::string arguments;
  void (*read)(Reading&);
};

const std::vector<Option>& options() {
  static const std::vector<Option> table = {
      {"--app-dir", "DIR", [](Reading& r) { r.o.appDir = r.value(); }},
      {"--data-dir", "DIR", [](Reading& r) { r.o.dataDir = r.value(); }},
      {"--debugger", "", [](Reading& r) { r.o.debugger = true; }},
      {"--run-ms", "MS", [](Reading& r) { r.o.runMs = r.numberValue(); }},
      {"--screen", "WxH[@DPI]", &screenSize},
      {"--window", "", [](Reading& r) { r.o.window = true; }},
      {"--verbose", "", [](Reading& r) { r.o.verbose = true; }},
      {"--report-states", "", [](Reading& r) { r.o.reportStates = true; }},
      {"--stand-in", "", [](Reading& r) { r.standIn = true; }},
      {"--samples", "DIR", [](Reading& r) { r.samples = r.value(); }},
      {"--stand-in-keep", "DIR", [](Reading& r) { r.o.standInKeep = r.value(); }},
      {"--microphone", "device|tone:HZ|WAV",
       [](Reading& r) { platform::native::MicrophoneSettings::setSource(r.value()); }},
      {"--microphone-permission", "granted|denied|undetermined",
       [](Reading& r) { platform::native::MicrophoneSettings::setPermission(r.value()); }},
      {"--help", "",
       [](Reading&) {
         usage(std::cout);
         std::exit(0);
       }},
      {"--send", joined(kRequests, "|") + " JSON | finish", &send},
      {"--back", "", [](Reading& r) { r.o.steps.push_back({"back", "", "", 0}); }},
      {"--wait", "MS", [](Reading& r) { r.o.steps.push_back({"wait", "", "", r.numberValue()}); }},
      {"--wait-for", joined(kStates, "|") + " [MS]", &waitFor},
      {"--snapshot", "PNG", [](Reading& r) { r.o.steps.push_back({"snapshot", r.value(), "", 0}); }},
      {"--tap", "X Y",
       [](Reading& r) {
         host::Step step{"tap", "", "", 0};
         step.x = r.numberValue();
         step.y = r.numberValue();
         r.o.steps.push_back(step);
       }},
      {"--pan", "X Y X2 Y2",
       [](Reading& r) {
         host::Step step{"pan", "", "", 0};
         step.x = r.numberValue();
         step.y = r.numberValue();
         step.toX = r.numberValue();
         step.toY = r.numberValue();
         r.o.steps.push_back(step);
       }},
      {"--screen-snapshot", "PNG", [](Reading& r) { r.o.steps.push_back({"screen-snapshot", r.value(), "", 0}); }},
      {"--window-snapshot", "PNG", [](Reading& r) { r.o.steps.push_back({"window-snapshot", r.value(), "", 0}); }},
      {"--quit", "", [](Reading& r) { r.o.steps.push_back({"quit", "", "", 0}); }},
  };
  return table;
}

// One line per option, from the table the parser reads with; the steps
// (from --send on) are played in the order given and may repeat.
void usage(std::ostream& out) {
  out << "usage: animora [OPTION]... [STEP]...\n";
  for (const Option& option : options()) {
    if (std::string(option.name) == "--send") out << "steps, played in order:\n";
    out << "  " << option.name << (option.arguments.empty() ? "" : " ") << option.arguments << "\n";
  }
}

host::HostOptions parse(int argc, char** argv) {
  Reading r(argc, argv);
  r.o.appDir = ANIMORA_APP_DIR;
  for (; r.i < argc; ++r.i) {
    r.option = argv[r.i];
    if (r.option == "-h") r.option = "--help";
    const auto& table = options();
    auto found = std::find_if(table.begin(), table.end(), [&](const Option& o) { return r.option == o.name; });
    if (found == table.end()) throw std::invalid_argument("unknown option " + r.option);
    found->read(r);
  }
  if (r.o.dataDir.empty()) r.o.dataDir = defaultDataDir();
  if (r.standIn) r.o.standIn = r.samples;
  return r.o;
}

}  // namespace

int main(int argc, char** argv) {
  host::HeapRelease::configure();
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
