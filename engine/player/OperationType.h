#pragma once
// The kinds of edit that can be taken back; each constant equals its name.
// Only EDIT_BG_MUSIC has an operation (EditBgMusicOperation).

namespace tarvine {

class OperationType {
 public:
  static constexpr const char* ADD_BUNDLE = "ADD_BUNDLE";
  static constexpr const char* DEL_BUNDLE = "DEL_BUNDLE";
  static constexpr const char* EDIT_CAMERA = "EDIT_CAMERA";
  static constexpr const char* ADD_STEP = "ADD_STEP";
  static constexpr const char* DEL_STEP = "DEL_STEP";
  static constexpr const char* EDIT_DUB = "EDIT_DUB";
  static constexpr const char* EDIT_BG_MUSIC = "EDIT_BG_MUSIC";
  static constexpr const char* EDIT_SUBTITLE = "EDIT_SUBTITLE";
};

}  // namespace tarvine
