#pragma once
// Helpers of the native bridge's tests: captured log lines, a stage context
// that records its status events, a headless stand-in of the shell's view
// controllers and navigation stacks, and a small WAV file.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bridge/native/InteractiveHost.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/RunLoop.h"
#include "platform/extension/ExtensionContext.h"
#include "platform/extension/StatusEvent.h"

namespace kestrova::native::testing {

// Log lines written while it lives.
class LogCapture {
 public:
  LogCapture() {
    previous_ = platform::setTraceSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { platform::setTraceSink(previous_); }
  bool has(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  platform::TraceSink previous_;
};

// The status events a stage context received, as "level|code".
struct StatusLog {
  explicit StatusLog(const std::shared_ptr<platform::ExtensionContext>& c) {
    listener = platform::makeListener([this](platform::Event& e) {
      auto& s = static_cast<platform::StatusEvent&>(e);
      events.push_back(s.level() + "|" + s.code());
    });
    c->addEventListener(platform::StatusEvent::STATUS, listener);
  }
  std::vector<std::string> events;
  platform::Listener listener;
};

// A view controller; `stack` is the navigation stack it is on, `navigation`
// the stack of its own navigation controller (null when it has none).
struct Screen : platform::Object {
  explicit Screen(std::string n) : name(std::move(n)) {}
  std::string name;
  std::shared_ptr<std::vector<platform::ObjectRef>> navigation;
  std::weak_ptr<std::vector<platform::ObjectRef>> stack;
};

// Every navigation stack made by screenInNavigation; releaseScreens empties
// them (a stack holds its own screen) at the end of a test.
inline std::vector<std::weak_ptr<std::vector<platform::ObjectRef>>>& navigations() {
  static std::vector<std::weak_ptr<std::vector<platform::ObjectRef>>> all;
  return all;
}
inline void releaseScreens() {
  for (auto& n : navigations())
    if (auto stack = n.lock()) stack->clear();
  navigations().clear();
}

inline std::shared_ptr<Screen> screenInNavigation(const std::string& name) {
  auto s = std::make_shared<Screen>(name);
  s->navigation = std::make_shared<std::vector<platform::ObjectRef>>();
  navigations().push_back(s->navigation);
  s->navigation->push_back(s);
  s->stack = s->navigation;
  return s;
}

class FakeHost : public InteractiveHost {
 public:
  FakeHost() : stage(std::make_shared<Screen>("stage")) {}

  platform::ObjectRef rootViewController() override { return stage; }
  void featureORHomeToRoot() override { calls.push_back("featureORHomeToRoot"); }
  bool pushViewController(const platform::ObjectRef& screen, const platform::ObjectRef& vc) override {
    auto s = std::dynamic_pointer_cast<Screen>(screen);
    auto v = std::dynamic_pointer_cast<Screen>(vc);
    if (!s || !v) return false;
    auto nav = s->stack.lock();
    if (!nav || !v->stack.expired()) return false;
    nav->push_back(v);
    v->stack = nav;
    return true;
  }
  bool popViewController(const platform::ObjectRef& vc) override {
    auto v = std::dynamic_pointer_cast<Screen>(vc);
    auto nav = v ? v->stack.lock() : nullptr;
    if (!nav) return false;
    std::erase(*nav, vc);
    v->stack.reset();
    return true;
  }
  void share(const std::string& w, const std::string& t, const std::string& p,
             const platform::ObjectRef& screen) override {
    auto s = std::dynamic_pointer_cast<Screen>(screen);
    calls.push_back("share " + w + "," + t + "," + p + " on " + (s ? s->name : "nothing"));
  }
  void showToastText(const std::string& text) override { calls.push_back("toast " + text); }
  void createCommentView(const std::string& url, const platform::ObjectRef& parent, int32_t x, int32_t y,
                         int32_t w, int32_t h) override {
    auto s = std::dynamic_pointer_cast<Screen>(parent);
    calls.push_back("comment " + url + " " + std::to_string(x) + "," + std::to_string(y) + "," +
                    std::to_string(w) + "," + std::to_string(h) + " on " + (s ? s->name : "nothing"));
  }
  void removeCommentView() override { calls.push_back("removeComment"); }
  int32_t screenWidth() override { return width; }

  std::shared_ptr<Screen> stage;
  std::vector<std::string> calls;
  int32_t width = 375;
};

inline std::vector<std::string> names(const std::vector<platform::ObjectRef>& stack) {
  std::vector<std::string> out;
  for (const auto& o : stack) out.push_back(std::static_pointer_cast<Screen>(o)->name);
  return out;
}

// A mono 16-bit WAV of a 440 Hz tone.
inline void writeWav(const std::filesystem::path& path, double seconds = 0.5, int rate = 8000) {
  const uint32_t samples = static_cast<uint32_t>(seconds * rate);
  const uint32_t dataBytes = samples * 2;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + dataBytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(dataBytes);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.345))));
}

}  // namespace kestrova::native::testing
