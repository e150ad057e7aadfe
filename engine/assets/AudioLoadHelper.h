#pragma once
// Delivers the MP3 bytes of a background music from the asset store,
// loading them first when needed.

#include <string>

#include "engine/assets/AssetManager.h"

namespace tarvine {

class AudioLoadHelper {
 public:
  explicit AudioLoadHelper(AssetManagerRef assetsManager) : mAssetsManager(std::move(assetsManager)) {}
  // onComplete is a function value called with (id, bytes or null): at once
  // when the bytes are held, the id is empty or refused; otherwise one frame
  // after each progress report of the load (reports before the sound is
  // stored deliver null bytes).
  void getBgMusicBytes(const std::string& id, const std::string& rate, const platform::Value& onComplete);

 private:
  AssetManagerRef mAssetsManager;
};

}  // namespace tarvine
