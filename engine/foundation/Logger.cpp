/*
 * Filters log lines by a level read once at construction and writes them to the trace output. A
 * logger made from an owner holds only a pointer and a type function until tag() first needs the
 * name. tag() then stores the text and forgets the owner, so later lines no longer touch it.
 */
#include "engine/foundation/Logger.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "engine/foundation/Properties.h"
#include "engine/foundation/TimeUtil.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"

namespace tarvine {

Logger::Logger(std::string tag) : mTag(std::move(tag)) {
  readLevel();
}

Logger::Logger(const void* owner, TypeOf typeOf) : mOwner(owner), typeOf_(typeOf) {
  readLevel();
}

// Resolves the tag at once, so the copy never points at the other logger's owner.
Logger::Logger(const Logger& other) : mTag(other.tag()), mLevel(other.mLevel), mLevelNum(other.mLevelNum) {}

Logger& Logger::operator=(const Logger& other) {
  if (this != &other) {
    mTag = other.tag();
    mOwner = nullptr;
    typeOf_ = nullptr;
    mLevel = other.mLevel;
    mLevelNum = other.mLevelNum;
  }
  return *this;
}

void Logger::readLevel() {
  mLevel = Properties::getValue(PROPERTIES_LOGGER_LEVEL, DEBUG).toString();
  // An unknown level name leaves -1, which passes each level test. "Warn" gives 2, so info (2 <=
  // 1) stays quiet and warn is written.
  mLevelNum = -1;
  for (int i = 0; i < 4; ++i) {
    if (mLevel == LEVELS[i]) mLevelNum = i;
  }
}

const std::string& Logger::tag() const {
  if (typeOf_) {
    mTag = tagOf(typeOf_(mOwner));
    typeOf_ = nullptr;
    mOwner = nullptr;
  }
  return mTag;
}

std::string Logger::tagOf(const std::type_info& type) {
  int status = 0;
  // The demangler allocates with malloc, hence std::free.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  const size_t sep = name.find("::");
  // Only the first separator changes: "a::b::C" becomes "a.b::C".
  if (sep != std::string::npos) name = name.substr(0, sep) + "." + name.substr(sep + 2);
  return name;
}

bool Logger::writesDebug() const {
  return mLevelNum <= DEBUG_NUM && platform::Capabilities::isDebugger();
}

void Logger::write(const char* level, const int* errId, const platform::ValueList& rest) const {
  std::string line = TimeUtil::formatDate(std::chrono::system_clock::now());
  line += ' ';
  line += level;
  line += " [" + tag() + "] ";
  if (errId) line += std::to_string(*errId) + ' ';
  line += platform::Value::fromList(rest).toString();
  platform::trace(line);
}

}  // namespace tarvine
