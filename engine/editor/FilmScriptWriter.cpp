/*
 * Builds the text and the material list in one pass over the statements, so both come out in the
 * same order. write passes a statement to PlayScriptWriter first and to listSources second, so a
 * statement that cannot be written throws before its materials are added. listSources sends the
 * facings it finds through foldFacing and leaves out a bundle whose facing is refused.
 */
#include "engine/editor/FilmScriptWriter.h"

#include "engine/model/AnimInfo.h"
#include "engine/player/PlayScriptWriter.h"
#include "engine/player/StepItemInfo.h"

namespace tarvine {

using platform::Value;

int FilmScriptWriter::foldFacing(int facing) {
  if (facing < 0 || facing > 360) return -1;
  // The two halves mirror each other: 270 folds to 90, 360 to 0, and 180 stays 180.
  return facing <= 180 ? facing : 360 - facing;
}

void FilmScriptWriter::listSources(const PlayScriptItem& item, const AssetManager* assets, SourceList& sources) {
  if (item.isStep()) {
    auto record = item.arg().length() > 0 ? item.arg().at(0).as<StepItemInfo>() : nullptr;
    if (!record) return;
    for (const auto& scene : record->scenes) {
      for (const auto& bundle : scene->bundles) {
        const int folded = foldFacing(bundle->facing);
        // A refused facing drops only the bundle; its action below is still listed.
        if (folded >= 0 && bundle->id) sources.addBundle(*bundle->id, folded);
        const Value actions = bundle->mainAnimArg();
        if (actions.length() > 0) sources.addAction(actions.at(0).toString());
      }
    }
    return;
  }
  if (item.fun != "play" || item.object == "Subtitle") return;
  const Value args = item.arg();
  if (args.length() < 1) return;
  const std::string action = args.at(0).toString();
  sources.addAction(action);
  // Without assets the action itself is listed, but not its next or embedded actions.
  if (auto info = assets ? assets->getAnimInfo(action) : nullptr) {
    if (info->next) sources.addAction(*info->next);
    const Value embeds = info->getEmbedsList();
    for (size_t i = 0; i < embeds.length(); ++i) sources.addAction(embeds.at(i).toString());
  }
  if (args.length() <= 3) return;
  const Value holds = args.at(3);
  if (!holds.isArray()) return;
  for (size_t i = 0; i < holds.length(); ++i) {
    const Value hold = holds.at(i);
    if (!hold.isMap() || hold.get("id").isNullish()) continue;
    const int folded = foldFacing(hold.get("facing").toInt32());
    if (folded >= 0) sources.addBundle(hold.get("id").toString(), folded);
  }
}

FilmScriptWriter::Written FilmScriptWriter::write(const PlayScriptItemList& items, std::string_view actionScript,
                                                  const AssetManager* assets) {
  Written out;
  for (const auto& item : items) {
    out.text += PlayScriptWriter::writeItem(*item);
    listSources(*item, assets, out.sources);
  }
  out.text += PlayScriptWriter::writeSection(actionScript);
  return out;
}

}  // namespace tarvine
