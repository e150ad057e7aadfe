/*
 * Carries calls from the stage to the native shell, and requests from the shell back to the stage,
 * over one context. Outgoing operations reach the context through contextOf() and so throw when it
 * did not open. Incoming status events pass through onStatusHandler(), which decodes them and
 * dispatches them again from the wrapper, where listeners registered through requests() receive
 * them.
 */
#include "bridge/stage/InteractiveExtension.h"

#include <stdexcept>

#include "platform/core/ProcessWide.h"

#include "bridge/stage/InteractiveEvent.h"
#include "platform/core/RunLoop.h"
#include "platform/extension/StatusEvent.h"
#include "platform/core/MethodBind.h"

namespace kestrova::ane {

namespace {

using platform::trace;
using platform::Value;

// A decoding error's text without the piece of input the decoder quotes
// (a request's text may carry a login token).
std::string withoutInput(const std::string& message) {
  // For example, "bad value; last read xyz" becomes "bad value"; a message without the marker is
  // returned whole.
  const size_t cut = message.find("; last read");
  return cut == std::string::npos ? message : message.substr(0, cut);
}

}  // namespace

const platform::ClassInfo& InteractiveExtension::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<InteractiveExtension>("InteractiveExtension", &BaseExtension::staticClassInfo())
          .method("startMainActivity", platform::bindMethod(&InteractiveExtension::startMainActivity))
          .method("finishAirActivity", platform::bindMethod(&InteractiveExtension::finishAirActivity))
          .method("nativeLog", platform::bindMethod(&InteractiveExtension::nativeLog))  // no argument: "undefined"
          .build();
  return info;
}

std::shared_ptr<InteractiveExtension>& InteractiveExtension::_serviceLocater() {
  static auto* slot = new std::shared_ptr<InteractiveExtension>();  // lives as long as the process
  return *slot;
}

const std::shared_ptr<InteractiveExtension>& InteractiveExtension::instance() {
  // The static makes the registration happen once, however often instance() is called. The reset
  // empties the slot, so a later call makes a new wrapper.
  static const bool registered =
      platform::ProcessWide::registerReset("InteractiveExtension", [] { _serviceLocater().reset(); });
  (void)registered;
  // The slot is filled after create() returns; the constructor throws if it finds the slot already
  // taken.
  if (!_serviceLocater()) _serviceLocater() = create();
  return _serviceLocater();
}

std::shared_ptr<InteractiveExtension> InteractiveExtension::create() {
  auto wrapper = std::make_shared<InteractiveExtension>(Passkey{});
  // Without a context the wrapper is still returned, but it hears no status events and its
  // operations throw when called.
  if (wrapper->mExtensionContext) {
    wrapper->mExtensionContext->addEventListener(platform::StatusEvent::STATUS,
                                                 platform::callable_mp(wrapper.get(), &InteractiveExtension::onStatusHandler));
  }
  return wrapper;
}

InteractiveExtension::InteractiveExtension(Passkey) {
  // Checked before the context is opened, so a rejected construction opens none.
  if (_serviceLocater()) throw std::runtime_error(kSingletonError);
  mExtensionContext = openContext(ContextType);
}

void InteractiveExtension::startMainActivity() {
  // An exception from the native call skips the "end" line, so a "start" without an "end" in the
  // trace marks a call that failed.
  trace("ane startMainActivity start");
  contextOf(mExtensionContext).call("startMainActivity");
  trace("ane startMainActivity end");
}

void InteractiveExtension::finishAirActivity() {
  trace("ane finishAirActivity start");
  contextOf(mExtensionContext).call("finishAirActivity");
  trace("ane finishAirActivity end");
}

void InteractiveExtension::setResultActivity() {
  trace("ane setResultActivity start");
  contextOf(mExtensionContext).call("setResultActivity");
  trace("ane setResultActivity end");
}

void InteractiveExtension::share(const std::string& weiboId, const std::string& token, const std::string& videoPath) {
  contextOf(mExtensionContext).call("share", {Value(weiboId), Value(token), Value(videoPath)});
}

void InteractiveExtension::showToastText(const std::string& text, int duration) {
  contextOf(mExtensionContext).call("showToastText", {Value(text), Value(duration)});
}

void InteractiveExtension::nativeLog(const std::string& message) {
  contextOf(mExtensionContext).call("nativeLog", {Value(message)});
}

void InteractiveExtension::onStatusHandler(platform::Event& event) {
  auto* status = dynamic_cast<platform::StatusEvent*>(&event);
  if (!status) return;
  // Tested before decoding, because the code of a debug event is traced as plain text and need not
  // be JSON.
  if (status->level() == EVENT_DUBUG) {
    debug(status->code());
    return;
  }
  Value data(nullptr);
  if (!status->code().empty()) {
    try {
      data = Value::fromJson(status->code());
      // Undefined is folded into null, so listeners have one form of "no data" to test for.
      if (data.isUndefined()) data = Value(nullptr);
    } catch (const std::exception& e) {
      trace(std::string("InteractiveExtension decodeJson error! ") + withoutInput(e.what()));
      // A request whose text cannot be decoded is still dispatched under its name, so listeners
      // must accept null data.
      data = Value(nullptr);
    }
  }
  InteractiveEvent request(status->level(), data);
  dispatchEvent(request);
}

void InteractiveExtension::debug(const std::string& message) { trace("debug InteractiveExtension " + message); }

}  // namespace kestrova::ane
