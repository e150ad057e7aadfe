#pragma once
// A levelled line logger tagged with its owner's class name. Each line goes to
// the trace output as: local date and time, level name, "[tag]", for errors
// the error id, then the arguments joined by commas.
//
//   class Foo {
//     tarvine::Logger logger = tarvine::Logger::getLogger(this);  // tag "tarvine.Foo"
//   };
//   logger.info("loaded", 3);   // 2016-05-04 10:11:12 013 Info [tarvine.Foo] loaded,3
//
// A logger made from an owner resolves its tag on first use, so a base class
// that makes it names the most derived class. Keep such a logger in a field of
// its owner (a copy takes the resolved tag with it).

#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/core/Value.h"

namespace tarvine {

class Logger {
 public:
  static constexpr const char* PROPERTIES_LOGGER_LEVEL = "logger.level";
  static constexpr const char* DEBUG = "Debug";
  static constexpr int DEBUG_NUM = 0;
  static constexpr const char* INFO = "Info";
  static constexpr int INFO_NUM = 1;
  static constexpr const char* WARN = "Warn";
  static constexpr int WARN_NUM = 2;
  static constexpr const char* ERROR = "Error";
  static constexpr int ERROR_NUM = 3;
  static constexpr const char* LEVELS[4] = {DEBUG, INFO, WARN, ERROR};

  // A new logger on every call; a text is the tag itself, null gives "null".
  static Logger getLogger(std::string_view tag) { return Logger(std::string(tag)); }
  static Logger getLogger(const char* tag) { return Logger(tag ? std::string(tag) : std::string("null")); }
  static Logger getLogger(std::nullptr_t) { return Logger(std::string("null")); }
  // Tagged with the runtime class of owner: "namespace.Class" (the first "::"
  // becomes "."); a class outside any namespace keeps its plain name.
  template <class T>
  static Logger getLogger(const T* owner) {
    if (!owner) return getLogger(nullptr);
    return Logger(owner,
                  [](const void* p) -> const std::type_info& { return typeid(*static_cast<const T*>(p)); });
  }

  // Reads "logger.level" from Properties once, now.
  explicit Logger(std::string tag);
  Logger(const Logger& other);
  Logger& operator=(const Logger& other);

  template <class... A>
  void debug(const A&... rest) const {
    if (writesDebug()) write(DEBUG, nullptr, {platform::Value(rest)...});
  }
  template <class... A>
  void info(const A&... rest) const {
    if (mLevelNum <= INFO_NUM) write(INFO, nullptr, {platform::Value(rest)...});
  }
  template <class... A>
  void warn(const A&... rest) const {
    if (mLevelNum <= WARN_NUM) write(WARN, nullptr, {platform::Value(rest)...});
  }
  template <class... A>
  void error(int errId, const A&... rest) const {
    write(ERROR, &errId, {platform::Value(rest)...});
  }

  // From the level alone (debug ignores the debugger-build condition).
  bool isDebugEnabled() const { return mLevelNum <= DEBUG_NUM; }
  bool isInfoEnabled() const { return mLevelNum < 2; }
  bool isWarnEnabled() const { return mLevelNum < 3; }
  bool isErrorEnabled() const { return mLevelNum < 4; }

  const std::string& tag() const;
  const std::string& level() const { return mLevel; }
  int levelNum() const { return mLevelNum; }

  // The tag text of a class: its demangled name with the first "::" made ".".
  static std::string tagOf(const std::type_info& type);

 private:
  using TypeOf = const std::type_info& (*)(const void*);
  Logger(const void* owner, TypeOf typeOf);
  void readLevel();
  bool writesDebug() const;
  void write(const char* level, const int* errId, const platform::ValueList& rest) const;

  mutable std::string mTag;
  std::string mLevel;
  int mLevelNum = -1;
  mutable const void* mOwner = nullptr;
  mutable TypeOf typeOf_ = nullptr;
};

}  // namespace tarvine
