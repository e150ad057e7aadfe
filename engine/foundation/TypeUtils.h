#pragma once
// File-type names and suffixes used when encoding and saving files.

namespace tarvine {

class TypeUtils {
 public:
  static constexpr const char* JPG = "jpeg";
  static constexpr const char* JPG_SUF = ".jpg";
  static constexpr const char* PNG = "png";
  static constexpr const char* PNG_SUF = ".png";
  static constexpr const char* MP3 = "mp3";
  static constexpr const char* MP3_SUF = ".mp3";
};

}  // namespace tarvine
