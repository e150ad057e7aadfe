/*
 * Checks a dotted name in one pass over its bytes, with a single flag telling whether the next one
 * must begin an identifier.
 */
#include "platform/runtime/ScriptName.h"

namespace platform {

namespace {

bool identStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
bool identPart(char c) { return identStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

bool ScriptName::isIdentifierPath(std::string_view name) {
  if (name.empty() || name.size() > kMaxBytes) return false;
  bool atStart = true;
  for (char c : name) {
    if (atStart) {
      if (!identStart(c)) return false;
      atStart = false;
    } else if (c == '.') {
      atStart = true;
    } else if (!identPart(c)) {
      return false;
    }
  }
  // Still at a start means the last byte was a dot, so "a." fails here.
  return !atStart;
}

}  // namespace platform
