#include "engine/player/AliasType.h"

#include "engine/foundation/StringUtil.h"

namespace tarvine {

std::string AliasType::createAlias(std::string_view kind) {
  return std::string(kind) + StringUtil::generateUniqueName();
}

std::string AliasType::getType(std::string_view alias) {
  if (alias.empty()) return {};
  // One character: a UTF-8 lead byte and its continuation bytes.
  size_t n = 1;
  while (n < alias.size() && (static_cast<unsigned char>(alias[n]) & 0xC0) == 0x80) ++n;
  return std::string(alias.substr(0, n));
}

}  // namespace tarvine
