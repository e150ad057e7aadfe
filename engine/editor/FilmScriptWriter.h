#pragma once
// Writes a film back as a screenplay's play-script text, and lists the
// materials it needs.
//
// The text is every statement in order, one line each (PlayScriptWriter),
// then the script section. The materials, in the order the lines are written:
//   - for a step statement, every character of its start scenes (not its
//     snapshot): its id with its facing folded into 0..180 when the facing
//     lies in 0..360, and the first element of its main action arguments
//     when there is one;
//   - for a "play" statement of anything but the subtitle, with arguments
//     [action id, speed, loop condition, holds, ...]: the action, the action's
//     next action and embedded actions when the asset manager holds the
//     action's record, and every held material of the holds whose facing lies
//     in 0..360, with that facing folded.
//
// Nothing is answered for a film that cannot be written: write throws at the
// first statement the reader could not read back (a number that is not
// finite, a name holding a separator, a step statement without its record).

#include <string>
#include <string_view>

#include "engine/assets/AssetManager.h"
#include "engine/player/PlayScriptItem.h"
#include "engine/player/SourceList.h"

namespace tarvine {

class FilmScriptWriter {
 public:
  struct Written {
    std::string text;
    SourceList sources;
  };

  // assets may be null (no action records are then looked up). Throws
  // platform::JsonError or std::invalid_argument (PlayScriptWriter::writeItem).
  static Written write(const PlayScriptItemList& items, std::string_view actionScript, const AssetManager* assets);
  // Adds the materials one statement needs to sources.
  static void listSources(const PlayScriptItem& item, const AssetManager* assets, SourceList& sources);
  // A facing in 0..360 folded into 0..180; -1 for any other.
  static int foldFacing(int facing);
};

}  // namespace tarvine
