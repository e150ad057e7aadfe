#include "bridge/stage/FFmpegExtension.h"

#include <cmath>
#include <mutex>
#include <stdexcept>

#include "platform/core/ProcessWide.h"

namespace kestrova::ane {

using platform::Value;

namespace {

// Commands run from several threads at once; the first ones may ask together.
std::recursive_mutex& making() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace

const platform::ClassInfo& FFmpegExtension::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<FFmpegExtension>("FFmpegExtension", &BaseExtension::staticClassInfo())
          .method("ffmpegMain",
                  [](FFmpegExtension& e, const platform::ValueList& a) {
                    std::vector<std::string> args;
                    for (const Value& v : a) args.push_back(v.toString());
                    return Value(e.ffmpegMain(args));
                  })
          .build();
  return info;
}

// Registered while the process starts, on the main thread, so it is reset
// after whatever runs commands on other threads (made later) has ended them.
const bool FFmpegExtension::kResetRegistered = platform::ProcessWide::registerReset("FFmpegExtension", [] {
  std::lock_guard lock(making());
  _serviceLocater().reset();
});

std::shared_ptr<FFmpegExtension>& FFmpegExtension::_serviceLocater() {
  static auto* slot = new std::shared_ptr<FFmpegExtension>();  // lives as long as the process
  return *slot;
}

const std::shared_ptr<FFmpegExtension>& FFmpegExtension::instance() {
  std::lock_guard lock(making());
  if (!_serviceLocater()) _serviceLocater() = create();
  return _serviceLocater();
}

std::shared_ptr<FFmpegExtension> FFmpegExtension::create() { return std::make_shared<FFmpegExtension>(Passkey{}); }

FFmpegExtension::FFmpegExtension(Passkey) {
  if (_serviceLocater()) throw std::runtime_error(kSingletonError);
  mExtensionContext = openContext(ContextType);
}

int FFmpegExtension::ffmpegMain(const std::vector<std::string>& args) {
  Value list = Value::array();
  for (const std::string& a : args) list.push(Value(a));
  return exitCodeOf(contextOf(mExtensionContext).call("ffmpegMain", {list}));
}

int FFmpegExtension::exitCodeOf(const Value& result) {
  if (!result.isNumber()) return -1;
  const double d = result.toNumber();
  if (!std::isfinite(d) || std::trunc(d) != d || d < -2147483648.0 || d > 2147483647.0) return -1;
  return static_cast<int>(d);
}

}  // namespace kestrova::ane
