/*
 * Forwards microphone recording requests to the native side as named calls on one extension
 * context. The first instance() call builds the wrapper and stores it in a process-long slot, and
 * the constructor opens the context used by later calls. Answers to start and stop go through
 * throwFailure, which turns a text answer into an exception.
 */
#include "bridge/stage/RecorderExtension.h"

#include <stdexcept>

#include "platform/core/ProcessWide.h"

namespace kestrova::ane {

using platform::Value;
using app::RecorderError;

const platform::ClassInfo& RecorderExtension::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<RecorderExtension>("RecorderExtension", &BaseExtension::staticClassInfo()).build();
  return info;
}

std::shared_ptr<RecorderExtension>& RecorderExtension::_serviceLocater() {
  static auto* slot = new std::shared_ptr<RecorderExtension>();  // lives as long as the process
  return *slot;
}

const std::shared_ptr<RecorderExtension>& RecorderExtension::instance() {
  // The static local registers the reset once, however often instance() runs. A reset empties the
  // slot, so the next call builds a new wrapper.
  static const bool registered =
      platform::ProcessWide::registerReset("RecorderExtension", [] { _serviceLocater().reset(); });
  (void)registered;
  if (!_serviceLocater()) _serviceLocater() = create();
  return _serviceLocater();
}

std::shared_ptr<RecorderExtension> RecorderExtension::create() {
  return std::make_shared<RecorderExtension>(Passkey{});
}

RecorderExtension::RecorderExtension(Passkey) {
  // The slot is filled only after create() returns, so instance()'s own construction passes this
  // check.
  if (_serviceLocater()) throw std::runtime_error(kSingletonError);
  mExtension = openContext(ContextType);
}

void RecorderExtension::createMP3Recorder(const std::string& filePath) {
  contextOf(mExtension).call("createMP3Recorder", {Value(filePath)});
}

namespace {
// The native side answers a failure with its text; anything else is success.
void throwFailure(const Value& result) {
  if (result.kind() == Value::Kind::String) throw RecorderError(result.toString());
}
}  // namespace

void RecorderExtension::start() { throwFailure(contextOf(mExtension).call("startRecorder")); }

void RecorderExtension::stop() { throwFailure(contextOf(mExtension).call("stopRecorder")); }

bool RecorderExtension::checkMicrophone() {
  const Value result = contextOf(mExtension).call("checkMicrophone");
  return result.isBool() && result.truthy();
}

}  // namespace kestrova::ane
