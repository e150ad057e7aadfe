/*
 * Chooses the agent text for page views and reshapes it for the page engine. current() asks the
 * user defaults first, where registerAgent puts its text, and falls back to the engine's agent,
 * which is read once and then kept. headerForm is separate: it works only on the text it is given.
 */
#include "platform/native/UserAgent.h"

#include <webkit/webkit.h>

#include "platform/core/Value.h"
#include "platform/native/GtkSupport.h"
#include "platform/native/UserDefaults.h"

namespace platform::native {

std::string UserAgent::engineDefault() {
  // Returns before the static is set up, so an empty answer is not kept and a later call with a
  // display still reads the real agent.
  if (!GtkSupport::available()) return {};
  static const std::string agent = [] {
    WebKitSettings* settings = webkit_settings_new();
    const char* text = webkit_settings_get_user_agent(settings);
    std::string out = text ? text : "";
    g_object_unref(settings);
    return out;
  }();
  return agent;
}

std::string UserAgent::current() {
  auto registered = UserDefaults::standardUserDefaults().stringForKey(kDefaultsKey);
  return registered ? *registered : engineDefault();
}

void UserAgent::registerAgent(const std::string& agent) {
  UserDefaults::standardUserDefaults().registerDefaults(Value::map({{kDefaultsKey, agent}}));
}

std::string UserAgent::headerForm(const std::string& agent) {
  const size_t first = agent.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::string trimmed = agent.substr(first, agent.find_last_not_of(' ') - first + 1);
  std::string out;
  size_t start = 0;
  while (start <= trimmed.size()) {
    size_t end = trimmed.find(' ', start);
    if (end == std::string::npos) end = trimmed.size();
    std::string word = trimmed.substr(start, end - start);
    int depth = 0, slashes = 0;
    for (char c : word) {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      // Slashes inside parentheses don't count: "a/b/c" has two and gets wrapped, while "(a/b/c)"
      // has none and stays as it is.
      if (c == '/' && depth == 0) ++slashes;
    }
    if (slashes > 1) {
      word.insert(0, 1, '(');
      word += ')';
    }
    if (start > 0) out += ' ';
    out += word;
    start = end + 1;
  }
  return out;
}

}  // namespace platform::native
