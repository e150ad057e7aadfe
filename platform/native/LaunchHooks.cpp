/*
 * Keeps a process-wide list of named launch hooks and runs them as nested calls, each hook
 * deciding whether the rest of the chain runs.
 */
#include "platform/native/LaunchHooks.h"

#include <memory>
#include <utility>

#include "platform/core/ProcessWide.h"

namespace platform::native {

namespace {

std::vector<std::pair<std::string, LaunchHooks::Hook>>& hooks() {
  static std::vector<std::pair<std::string, LaunchHooks::Hook>> list;
  static const bool registered = platform::ProcessWide::registerReset("LaunchHooks", [] { list.clear(); });
  (void)registered;
  return list;
}

bool runFrom(const std::vector<std::pair<std::string, LaunchHooks::Hook>>& list, size_t index,
             const LaunchHooks::Launch& own) {
  // Past the last hook comes the application's own launch; an empty one counts as success.
  if (index == list.size()) return own ? own() : true;
  // With hooks A and B, A's next runs B and B's next runs own. The callable refers to list and
  // own, so a hook must not keep it beyond the launch.
  return list[index].second([&list, index, &own] { return runFrom(list, index + 1, own); });
}

}  // namespace

void LaunchHooks::add(const std::string& name, Hook hook) { hooks().emplace_back(name, std::move(hook)); }

bool LaunchHooks::launch(const Launch& own) {
  const auto list = hooks();  // a hook may add another for the next launch
  return runFrom(list, 0, own);
}

std::vector<std::string> LaunchHooks::names() {
  std::vector<std::string> out;
  for (const auto& [name, hook] : hooks()) out.push_back(name);
  return out;
}

void LaunchHooks::reset() { hooks().clear(); }

}  // namespace platform::native
