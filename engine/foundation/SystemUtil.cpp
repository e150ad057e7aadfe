/*
 * Classifies the device by searching its upper-cased operating-system text for known words. One
 * shared instance is made on first use and dropped by a process-wide reset hook, after which the
 * next call reads the text again.
 */
#include "engine/foundation/SystemUtil.h"

#include <cctype>
#include <stdexcept>

#include "platform/core/ProcessWide.h"
#include "platform/runtime/Capabilities.h"

namespace tarvine {

std::unique_ptr<SystemUtil> SystemUtil::_instance;

SystemUtil& SystemUtil::instance() {
  static const bool registered = platform::ProcessWide::registerReset("SystemUtil", [] { _instance.reset(); });
  (void)registered;
  // The public constructor throws when _instance is set; here it runs while _instance is still
  // null.
  if (!_instance) _instance.reset(new SystemUtil());
  return *_instance;
}

SystemUtil::SystemUtil() : SystemUtil(platform::Capabilities::os()) {
  if (_instance) throw std::runtime_error("");
}

SystemUtil::SystemUtil(const std::string& osText) : _osName(osText) {
  for (char& c : _osName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool SystemUtil::contains(const char* word) const {
  return _osName.find(word) != std::string::npos;
}

bool SystemUtil::isAndroid() const {
  return contains("ANDROID");
}

bool SystemUtil::isIos() const {
  return contains("IPHONE") || contains("IPAD");
}

bool SystemUtil::isDesktop() const {
  return contains("WIN") || contains("MAC") || contains("LNX");
}

std::string SystemUtil::osName() const {
  // A text matching none of the words also ends as desktop, although isDesktop() is false for it.
  if (isAndroid()) return OS_NAME_ANDROID;
  if (isIos()) return OS_NAME_IOS;
  return OS_NAME_DESKTOP;
}

void SystemUtil::gc() {}

}  // namespace tarvine
