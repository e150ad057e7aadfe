/*
 * Replays a recorded step as an ordered list of script statements, without touching the film
 * itself. For each scene the order is add, switch, camera, then the scene's bundles, so later
 * statements can refer to what earlier ones set up. The scope is only read, to decide whether a
 * bundle is passed as the object already held or by its id.
 */
#include "engine/player/StepStage.h"

#include "engine/player/AliasType.h"
#include "engine/rig/MxBundle.h"

namespace tarvine {

using platform::Value;
using platform::ValueList;

namespace {

// Packs the arguments into one array value, the form in which an item holds its argument list.
PlayScriptItemRef statement(const Text& variable, const Text& object, const char* fun, ValueList args) {
  auto item = std::make_shared<PlayScriptItem>();
  item->variable = variable;
  item->object = object;
  item->fun = fun;
  Value list = Value::array();
  for (auto& a : args) list.push(std::move(a));
  item->setArg(list);
  return item;
}

// An absent text becomes null, so the arguments after it keep their positions.
Value textValue(const Text& t) {
  return t ? Value(*t) : Value(nullptr);
}

}  // namespace

// The record must have a camera even when it has no scenes, since it is dereferenced before the
// loop. Null scenes and null bundles are passed over.
PlayScriptItemList StepStage::statements(const StepItemInfo& record, const Value& scope, Logger& log) {
  PlayScriptItemList out;
  const StepCameraInfo& camera = *record.camera;
  for (const auto& sc : record.scenes) {
    if (!sc) continue;
    std::string sceneAlias = sc->alias.value_or("");
    out.push_back(
        statement(sc->alias, std::nullopt, "addScene",
                  {textValue(sc->alias), Value(static_cast<double>(sc->color)), textValue(sc->id)}));
    // The alias goes in braces: "s1" becomes the text "{s1}".
    out.push_back(statement(std::nullopt, std::nullopt, "switchScene", {Value("{" + sceneAlias + "}")}));
    out.push_back(statement(std::nullopt, camera.alias, "focalTo", {Value(camera.focal), Value(0)}));
    out.push_back(statement(std::nullopt, camera.alias, "moveTo",
                            {Value(camera.x), Value(camera.y), Value(camera.z), Value(0)}));
    for (const auto& b : sc->bundles) {
      if (!b) continue;
      std::string kind = AliasType::getType(b->alias.value_or(""));
      const char* fun = kind == AliasType::SCENE_MAIN   ? "addBackgroundImage"
                        : kind == AliasType::SCENE_ITEM ? "addBackground"
                                                        : "addBundle";
      Value first = textValue(b->id);
      if (b->alias) {
        // A held MxBundle replaces the id as first argument, and a nullish entry leaves the id in
        // place. Anything else drops the bundle's facing and playLast too.
        Value held = scope.get(*b->alias);
        if (held.as<MxBundle>()) {
          first = held;
        } else if (!held.isNullish()) {
          log.error(0, "the film's name", *b->alias, "is not a character; its placement is skipped");
          continue;
        }
      }
      ValueList args{first, Value(b->x), Value(b->y), Value(b->z), Value(b->scale)};
      if (kind == AliasType::SCENE_MAIN || kind == AliasType::SCENE_ITEM) args.push_back(textValue(b->owner));
      out.push_back(statement(b->alias, sc->alias, fun, std::move(args)));
      out.push_back(statement(std::nullopt, b->alias, "facing", {Value(b->facing)}));
      Value main = b->mainAnimArg();
      // mainAnimArg() already yields the whole argument array, so it is set directly; statement()
      // would need it as a list.
      if (main.isArray() && main.length() > 0) {
        auto last = std::make_shared<PlayScriptItem>();
        last->object = b->alias;
        last->fun = "playLast";
        last->setArg(main);
        out.push_back(last);
      }
    }
  }
  return out;
}

}  // namespace tarvine
