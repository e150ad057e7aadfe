#pragma once
// One asset waiting in the store's queue: the name its result is stored (and
// cached) under, the raw asset (a URL text, a URLRequest or a factory
// function), its cache domain (empty: none) and its own texture options.

#include <string>

#include "engine/assets/TextureOptions.h"
#include "platform/core/Value.h"

namespace tarvine {

struct AssetQueueEntry {
  std::string name;
  platform::Value asset;
  std::string domain;
  TextureOptions options;
};

}  // namespace tarvine
