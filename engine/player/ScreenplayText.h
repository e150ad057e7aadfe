#pragma once
// The text of a film's script item, read:
//
//   line 1   the material ids of the source list, joined by ","
//   line 2   one JSON object: "__STAGE" [width, height, pixel],
//            "__C_VERSION" [version], "__DURATION" seconds, "__SOUND_DUB"
//            [voice-over id], "__BG_MUSIC" [music id], "__SOUNDS" [clip ids],
//            and per character id of line 1 the array of its facings
//   the rest the play-script body
//
// A text without a line feed is all body; so is the rest after line 1 when
// it holds no further line feed. An empty line 2 gives only the body.
//
// Ids from the text are checked with the material-id rule before they are
// kept: line 1 ids, the voice-over, music and clip ids that fail it are
// dropped (listed in refused), since they would form URLs, paths and cache
// keys. parse() is a plain function of the text, so it can be driven by
// arbitrary bytes.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Value.h"

namespace tarvine {

class ScreenplayText {
 public:
  static constexpr double DEFAULT_STAGE_WIDTH = 854;
  static constexpr double DEFAULT_STAGE_HEIGHT = 480;
  static constexpr double DEFAULT_STAGE_PIXEL = 600;
  // The longest film length a text may declare, in seconds (one day): a
  // longer, negative or non-finite "__DURATION" is refused.
  static constexpr double MAX_DURATION = 24 * 3600;

  // Action ids of line 1, from the last to the first: the order in which
  // they are added to the source list.
  std::vector<std::string> actions;
  // The other ids of line 1 in line order, each with the facings that line 2
  // gives it, from the last element to the first (the order of adding).
  std::vector<std::pair<std::string, std::vector<int>>> bundles;

  // Whether line 2 was there and read; the values below are set only then.
  bool hasValues = false;
  double stageWidth = DEFAULT_STAGE_WIDTH;
  double stageHeight = DEFAULT_STAGE_HEIGHT;
  double stagePixel = DEFAULT_STAGE_PIXEL;
  std::string version;
  double duration = 0;
  std::string dub;                                    // "" for none
  std::string bgMusic;                                // "" for none
  platform::Value sounds = platform::Value(nullptr);  // a non-empty array of clip ids, or null

  std::string body;
  // Ids dropped because they are not material ids (for the log).
  std::vector<std::string> refused;

  // Throws ScreenplayFormatError when line 2 is not a JSON object or
  // declares a length that is not a film length (see MAX_DURATION); a
  // missing or non-numeric length reads as 0.
  static ScreenplayText parse(std::string_view text);

 private:
  void readValues(const platform::Value& line2);
  // The id of a "__SOUND_DUB"/"__BG_MUSIC" value: the first element of a
  // non-empty array, or the value when it is a text; "" otherwise and for
  // ids that fail the material-id rule.
  std::string soundId(const platform::Value& v);
};

}  // namespace tarvine
