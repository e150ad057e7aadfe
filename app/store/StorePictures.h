#pragma once
// The store's two built-in pictures, drawn in code: the loading placeholder
// a cell shows while its thumbnail is being fetched, and the music icon of a
// record without a thumbnail. Each is drawn once per process and shared:
// callers copy from it and never change or free it.

#include "platform/runtime/BitmapData.h"

namespace kestrova::app {

class StorePictures {
 public:
  StorePictures() = delete;

  static constexpr int LOADING_SIZE = 48;
  static constexpr int MUSIC_SIZE = 120;

  // Three grey dots on a transparent square.
  static const platform::BitmapData& loadingPicture();
  // A white quaver on a dark rounded square.
  static const platform::BitmapData& musicPicture();

 private:
  static platform::BitmapDataRef drawLoading();
  static platform::BitmapDataRef drawMusic();
};

}  // namespace kestrova::app
