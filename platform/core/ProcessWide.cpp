/*
 * Keeps named reset functions in one list for the process and runs them in reverse order of
 * registration.
 */
#include "platform/core/ProcessWide.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

struct Entry {
  std::string name;
  ProcessWide::Reset reset;
};

// Built on first use, so registration works even during static initialisation.
std::vector<Entry>& entries() {
  static std::vector<Entry> list;
  return list;
}

}  // namespace

bool ProcessWide::registerReset(const std::string& name, Reset reset) {
  auto& list = entries();
  // An empty reset or a repeated name is ignored, yet the answer is still true.
  if (reset && std::none_of(list.begin(), list.end(), [&](const Entry& e) { return e.name == name; }))
    list.push_back({name, std::move(reset)});
  return true;
}

void ProcessWide::resetAll() {
  // A copy: a reset may make (and so register) another instance.
  const std::vector<Entry> list = entries();
  // Resets registered during this walk wait for the next resetAll.
  for (auto it = list.rbegin(); it != list.rend(); ++it) it->reset();
}

std::vector<std::string> ProcessWide::names() {
  std::vector<std::string> out;
  for (const auto& e : entries()) out.push_back(e.name);
  return out;
}

}  // namespace platform
