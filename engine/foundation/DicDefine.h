/*
 * Holds text constants only, with no state and no functions. The type codes are text, not numbers,
 * as "A0" shows, and no code is the beginning of another. An id can therefore match at most one of
 * them by its start; a new code has to keep that true.
 */
#pragma once
// The material dictionary: type codes at the start of material ids, file
// suffixes and names, and the play-script variable names.

namespace tarvine {

class DicDefine {
 public:
  // One character long, while the other codes have two, so a fixed two-character cut of an id
  // would not equal it.
  static constexpr const char* ID_TYPE_LOCAL_INFO = "0";
  static constexpr const char* ID_TYPE_SCRIPT = "90";
  static constexpr const char* ID_TYPE_UI_TEMPLATE = "91";
  static constexpr const char* ID_TYPE_SCENE_TEMPLATE = "92";
  static constexpr const char* ID_TYPE_ACTION = "93";
  static constexpr const char* ID_TYPE_CAMERA = "94";
  static constexpr const char* ID_TYPE_BODY_ORIGINAL = "10";
  static constexpr const char* ID_TYPE_BODY = "20";
  static constexpr const char* ID_TYPE_EFFECTS = "21";
  static constexpr const char* ID_TYPE_PROPERTY = "22";
  static constexpr const char* ID_TYPE_SCENE = "23";
  static constexpr const char* ID_TYPE_VOICE = "30";
  static constexpr const char* ID_TYPE_DUB = "A0";

  static constexpr const char* FILE_SUFFIX_TEXT = ".d";
  static constexpr const char* FILE_SUFFIX_TEXT_COMPRESS = ".z";
  static constexpr const char* FILE_NAME_TEXT = "c.d";
  static constexpr const char* FILE_NAME_TEXT_COMPRESS = "c.z";
  static constexpr const char* ID_SUFFIX_CONF = ".c";
  static constexpr const char* ID_SUFFIX_PNG = ".png";
  // Does not end in ".png", so a test for ID_SUFFIX_PNG does not match it.
  static constexpr const char* ID_SUFFIX_XMLPNG = ".xmlpng";
  static constexpr const char* ID_SUFFIX_MP3 = ".mp3";
  static constexpr const char* ID_SUFFIX_ATF = ".atf";
  static constexpr const char* ID_SUFFIX_BLOCK = ".b";

  static constexpr const char* SCRIPT_VARIABLE_STEP = "S";
  static constexpr const char* SCRIPT_VARIABLE_DELAY = "D";
};

}  // namespace tarvine
