#pragma once
// How the textures of one queue entry are made. Each entry carries its own
// copy, so later changes to the store's defaults do not touch queued entries.

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Texture;
}  // namespace platform

namespace tarvine {

struct TextureOptions {
  using ReadyFn = std::function<void(const std::shared_ptr<platform::Texture>&)>;

  double scale = 1;
  bool mipMaps = false;
  std::string format = "bgra";
  bool repeat = false;
  // Called with each texture made from the entry, once it is stored.
  ReadyFn onReady;

  // first when later is empty, later when first is empty, else a callback
  // that runs first and then later.
  static ReadyFn prepend(ReadyFn later, ReadyFn first) {
    if (!later) return first;
    if (!first) return later;
    return [later = std::move(later), first = std::move(first)](const std::shared_ptr<platform::Texture>& t) {
      first(t);
      later(t);
    };
  }
};

}  // namespace tarvine
