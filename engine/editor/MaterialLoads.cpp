/*
 * Adds materials to the open step, or replaces one throughout the film, mostly by starting a load
 * and finishing in its callback once the ratio reaches 1. beginMaterialLoad notes the movie, scene
 * and step, and endMaterialLoad must accept the load before a callback changes the film, so a
 * result that comes after the editor has moved on is dropped. An accepted result goes to the live
 * objects, the step's records, its statements and the snapshots, which have to agree with each
 * other. Pending loads share materialLoads_, which also decides how long the overlay stays.
 * Placing a character or a template piece can lead into addAction, which starts a load of its own.
 */
#include "engine/editor/MaterialLoads.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/assets/AnimLoadHelper.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/BundleLoadHelper.h"
#include "engine/assets/SceneLoadHelper.h"
#include "engine/editor/Editor.h"
#include "engine/editor/OpenStep.h"
#include "engine/foundation/DicDefine.h"
#include "engine/foundation/EventType.h"
#include "engine/foundation/MathUtil.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Ticker.h"
#include "engine/player/AliasType.h"
#include "engine/player/Movie.h"
#include "engine/rig/Background.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxScene.h"
#include "engine/rig/StagePosition.h"
#include "engine/widgets/Loading.h"

namespace tarvine {

using platform::Value;

namespace {

constexpr int kMissingSceneErrorId = 1001;
constexpr const char* kMissingSceneMessage = "addBundle error! 场景还没有创建!";
constexpr int kMissingCharacterErrorId = 1000;
constexpr const char* kMissingCharacterMessage = "执行动作时,没有找到对应的形象!";
constexpr int kMaterialLoadErrorId = 1002;
constexpr size_t kMaterialIdLength = 21;

// These are functions, not numbers: W() asks StagePosition at the time of the call, so a size is
// not frozen at start-up.
constexpr auto W = &StagePosition::width;
constexpr auto H = &StagePosition::height;
constexpr auto D = &StagePosition::depth;

// A key of the property object as text: null when absent or not a text.
Text textKey(const Value& property, const char* key) {
  Value v = property.isMap() || property.isHost() ? property.get(key) : Value();
  return v.isString() ? Text(v.str()) : std::nullopt;
}

// An empty text counts as not given, the same as null.
bool given(const Text& t) {
  return t && !t->empty();
}

}  // namespace

// One load of a material: what it announced, and the step it was meant for.
struct MaterialLoads::MaterialLoad {
  std::string id;
  bool announce = false;
  bool overlay = false;
  // Cleared once, by endMaterialLoad or cancelMaterialLoads. A further callback for the same load
  // is then refused.
  bool open = true;
  int editStep = 0;
  // Compared along with editStep, because the same step number can come to hold another record
  // while the load runs.
  Text recordAlias;
  // Weak references, so a slow load does not keep a closed movie or scene alive.
  std::weak_ptr<Movie> movie;
  std::weak_ptr<MxScene> scene;
};

// ---------------------------------------------------------------------------
// Load bookkeeping.

MaterialLoads::MaterialLoadRef MaterialLoads::beginMaterialLoad(const std::string& id, bool announce,
                                                                bool overlay) {
  // Needs an open step, since its number and its record's alias are what endMaterialLoad later
  // compares.
  auto load = std::make_shared<MaterialLoad>();
  load->id = id;
  load->announce = announce;
  load->overlay = overlay;
  load->editStep = openStep_.currentEditStep();
  load->recordAlias = openStep_.openRecord()->alias;
  load->movie = host_.editMovie();
  load->scene = host_.editScene();
  // Listed before the announcement, so a listener that asks for the pending loads already finds
  // this one.
  materialLoads_.push_back(load);
  if (announce) host_.announce(Editor::EVENT_TYPE_LOAD_SOURCE_BEGIN, Value(nullptr));
  if (overlay) {
    Loading::show(host_.overlayOwner(), Editor::LOADING_TEXT);
  }
  return load;
}

size_t MaterialLoads::pendingMaterialLoads() const {
  return materialLoads_.size();
}

bool MaterialLoads::materialOverlayShown() const {
  return std::any_of(materialLoads_.begin(), materialLoads_.end(),
                     [](const MaterialLoadRef& l) { return l->overlay; });
}

bool MaterialLoads::endMaterialLoad(const MaterialLoadRef& load, bool announceNow) {
  // Refuses a null load, one that has already ended and one that was cancelled, so a repeated
  // final callback has no effect.
  if (!load || !load->open) return false;
  load->open = false;
  // Removed before the overlay test below, which must see only the loads that are left.
  std::erase(materialLoads_, load);
  if (load->announce && announceNow) host_.announce(Editor::EVENT_TYPE_LOAD_SOURCE_COMPLETE, Value(nullptr));
  // With two actions loading, the first to end leaves the overlay up and the second takes it down.
  if (load->overlay && !materialOverlayShown()) Loading::cancel();
  // The disposed test comes first so that the later comparisons are not made on a disposed editor.
  // The separate test of editMovie is needed because an expired movie locks to null, which would
  // equal a missing current one.
  bool sameStep = !host_.editorDisposed() && load->movie.lock() == host_.editMovie() && host_.editMovie() &&
                  load->scene.lock() == host_.editScene() && load->editStep == openStep_.currentEditStep() &&
                  load->recordAlias == openStep_.openRecord()->alias;
  if (!sameStep) {
    // A caller that passed announceNow as false announces completion itself, but it stops when
    // this returns false. The announcement is therefore made here, or the begin would have no
    // matching end.
    if (load->announce && !announceNow)
      host_.announce(Editor::EVENT_TYPE_LOAD_SOURCE_COMPLETE, Value(nullptr));
    reportMaterialFailure(load->id, Editor::LOAD_ERROR_STALE);
    return false;
  }
  return true;
}

void MaterialLoads::cancelMaterialLoads() {
  // The list is taken out of the member first, so a load begun by a listener during the loop goes
  // into the fresh list and is not cancelled with the old ones.
  auto loads = std::move(materialLoads_);
  materialLoads_.clear();
  bool overlay = false;
  for (auto& load : loads) {
    if (!load->open) continue;
    // Closed before the announcements, so a callback that still arrives for this load is turned
    // away by endMaterialLoad.
    load->open = false;
    overlay = overlay || load->overlay;
    if (load->announce) host_.announce(Editor::EVENT_TYPE_LOAD_SOURCE_COMPLETE, Value(nullptr));
    reportMaterialFailure(load->id, Editor::LOAD_ERROR_CANCELLED);
  }
  if (overlay) Loading::cancel();
}

// Reports twice: to the log for the maintainer, and as an event whose map carries the id and the
// reason for whoever shows it.
void MaterialLoads::reportMaterialFailure(const std::string& id, const char* reason) {
  logger_.error(kMaterialLoadErrorId, "material not added:", id, reason);
  host_.announce(Editor::EVENT_TYPE_LOAD_SOURCE_ERROR,
                 Value::map({{"id", Value(id)}, {"reason", Value(reason)}}));
}

// ---------------------------------------------------------------------------
// A. The common start.

void MaterialLoads::addMaterial(const std::string& id, const Value& property) {
  // The first two characters of the id choose the route. An id of no listed type still stops
  // playback but changes nothing else here.
  std::string type = id.substr(0, 2);
  // Read before playback is stopped. Only the scene template route uses it, to tell whether the
  // first step was the one changed.
  int stepIndex = host_.shownStep();
  host_.stopPlaying();
  if (type == DicDefine::ID_TYPE_SCENE_TEMPLATE) {
    addSceneTemplate(id, property, stepIndex);
  } else if (type == DicDefine::ID_TYPE_CAMERA) {
    addCameraMove(property);
  } else if (type == DicDefine::ID_TYPE_BODY || type == DicDefine::ID_TYPE_EFFECTS ||
             type == DicDefine::ID_TYPE_PROPERTY || type == DicDefine::ID_TYPE_SCENE) {
    addBundleMaterial(id, property);
  } else if (type == DicDefine::ID_TYPE_ACTION) {
    // The clone is hidden at once, before the action has loaded, and stays hidden if the load then
    // fails.
    if (host_.selectedClone() && host_.selectedClone()->exists()) host_.selectedClone()->setExists(false);
    host_.addAction(Text(id), textKey(property, "objectId"), textKey(property, "alias"), Value(nullptr));
  }
}

// ---------------------------------------------------------------------------
// B. Scene templates and the plain host_.scene's colour.

void MaterialLoads::clearSceneMembers(bool backgroundsOnly) {
  auto s = host_.editScene();
  if (!s) return;
  auto sceneRecord = openStep_.openRecord()->getSceneInfoByAlias(host_.currentSceneAlias());
  // A copy, so the loop stays valid if hiding or deleting a member alters the scene's own list.
  std::vector<MxObjectRef> members = s->members;
  for (auto& member : members) {
    auto bundle = std::dynamic_pointer_cast<MxBundle>(member);
    if (!bundle || !bundle->exists()) continue;
    if (backgroundsOnly && !std::dynamic_pointer_cast<Background>(bundle)) continue;
    // The member is hidden and not destroyed here, which lets onSceneTemplateLoaded bring a
    // background back when the same template is applied again.
    bundle->setExists(false);
    // The start record, the snapshot and the statements each name the bundle by alias, so it is
    // taken out of all three. One left behind would refer to a bundle the step no longer shows.
    if (sceneRecord) sceneRecord->delBundleInfoByAlias(bundle->alias());
    host_.deleteBundleSnapshot(bundle);
    auto pattern = OpenStep::statement(bundle->alias(), std::nullopt);
    openStep_.statements().deleteItems(pattern.get());
  }
}

void MaterialLoads::addSceneTemplate(const std::string& id, const Value& property, int stepIndex) {
  Value colourValue = property.isMap() || property.isHost() ? property.get("backgroundColor") : Value();
  uint32_t colour = colourValue.isNullish() ? Editor::NO_VALUE : colourValue.toUint32();
  auto s = host_.editScene();
  // A recolour needs no load and is finished here. Asking for the colour the scene already has
  // returns before the step is marked as updated.
  if (id == Editor::SCENE_RECOLOUR_ID && colour != Editor::NO_VALUE) {
    if (!s || s->backgroundColor() == colour) return;
    s->setBackgroundColor(colour);
    if (auto record = openStep_.openRecord()->getSceneInfoByAlias(s->alias())) {
      // A plain colour takes the place of the template, so the record and the live scene both lose
      // their template id.
      record->id = std::nullopt;
      record->color = colour;
    }
    s->setId(std::nullopt);
    openStep_.markUpdated();
    host_.updateSceneSnapshot(s);
    auto pattern = OpenStep::statement(s->alias(), std::nullopt, std::string("backgroundColor"));
    // A colour change kept among the step's statements could override the colour just chosen.
    openStep_.removeStatement(pattern);
    // Only the backgrounds go; characters stay in the recoloured scene.
    clearSceneMembers(true);
    host_.edited();
    return;
  }
  // The pending loads are closed before the asset manager is told to cancel, so a callback set off
  // by that cancel finds its load already closed.
  cancelMaterialLoads();
  host_.editAssets()->cancel();
  auto load = beginMaterialLoad(id, true, false);
  SceneLoadHelper(host_.editAssets())
      .load(id,
            platform::Callable<void(double)>::bound(host_.loadOwner(), [this, load, stepIndex](double ratio) {
              // Ratios below 1 are progress reports and are ignored.
              if (ratio >= 1) onSceneTemplateLoaded(load, stepIndex);
            }));
}

void MaterialLoads::onSceneTemplateLoaded(const MaterialLoadRef& load, int stepIndex) {
  if (!endMaterialLoad(load)) return;
  const std::string& id = load->id;
  auto info = host_.editAssets()->getSceneInfo(id);
  auto s = host_.editScene();
  // The placements are read before anything changes: a template that cannot
  // be read leaves the step as it was.
  Value entries;
  try {
    if (info) entries = info->getBundleInfos();
  } catch (const std::exception& e) {
    logger_.error(kMaterialLoadErrorId, "scene template", id, "cannot be read:", std::string(e.what()));
    // A template that cannot be read then takes the same failure path as one that is not held.
    info = nullptr;
  }
  if (!info || !s) {
    reportMaterialFailure(id, Editor::LOAD_ERROR_FAILED);
    return;
  }
  Text sceneAlias = s->alias();
  auto sceneRecord = openStep_.openRecord()->getSceneInfoByAlias(sceneAlias);
  // Colour: the template's replaces the one given.
  if (info->color != 0 && info->color != s->backgroundColor()) {
    // A template colour of 0 is not applied, so the scene then keeps the colour it had.
    s->setBackgroundColor(info->color);
    if (sceneRecord) sceneRecord->color = info->color;
    auto pattern = OpenStep::statement(sceneAlias, std::nullopt, std::string("backgroundColor"));
    openStep_.removeStatement(pattern);
  }
  // Camera.
  if (info->camera.isMap()) {
    double x = info->camera.get("x").toNumber(), y = info->camera.get("y").toNumber();
    double z = info->camera.get("z").toNumber(), focal = info->camera.get("focal").toNumber();
    // The four numbers are taken together or not at all: a single one that is not finite leaves
    // the camera, its record and its statements unchanged.
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(focal)) {
      host_.editCamera()->focalTo(focal, 0);
      host_.editCamera()->moveTo(x, y, z, 0);
      // The record gets the same numbers as the live camera, with speed 0 because this is a
      // starting position and not a move.
      auto& c = *openStep_.openRecord()->camera;
      c.alias = std::string(Player::OBJECT_NAME_CAMERA);
      c.x = x;
      c.y = y;
      c.z = z;
      c.focal = focal;
      c.speed = 0;
      host_.updateCameraSnapshot(host_.editCamera());
      // Old focalTo and moveTo statements were made for the previous view and would take the
      // camera away from the template's position.
      auto focalPattern =
          OpenStep::statement(std::string(Player::OBJECT_NAME_CAMERA), std::string("focalTo"));
      openStep_.statements().deleteItems(focalPattern.get());
      auto movePattern = OpenStep::statement(std::string(Player::OBJECT_NAME_CAMERA), std::string("moveTo"));
      openStep_.statements().deleteItems(movePattern.get());
    }
  }
  if (sceneRecord) sceneRecord->id = id;
  s->setId(id);
  openStep_.markUpdated();
  host_.updateSceneSnapshot(s);
  // Must run before the pieces are placed: it hides the old backgrounds, and the search below
  // reuses only hidden ones.
  clearSceneMembers(false);
  // The template's pieces.
  Value player = host_.scriptContext().get(Player::OBJECT_NAME_PLAYER);
  for (size_t k = 0; k < entries.length(); ++k) {
    Value entry = entries.at(k);
    std::string entryId = entry.get("id").toString();
    // The first entry becomes the main background and the others scene items. The index at the end
    // keeps the aliases of one template apart: entries 0 and 1 end in 0 and 1.
    std::string alias = std::string(k == 0 ? AliasType::SCENE_MAIN : AliasType::SCENE_ITEM) +
                        StringUtil::generateUniqueName() + std::to_string(k);
    int facing = entry.get("facing").toInt32();
    double x = entry.get("x").toNumber(), y = entry.get("y").toNumber(), z = entry.get("z").toNumber();
    double scale = entry.get("scale").toNumber();
    BackgroundRef piece;
    for (auto& candidate : s->loadBackgroundsById(entryId)) {
      // Requiring a hidden piece also stops one object being used twice. If two entries share an
      // id, the first makes its piece visible, so the second must find another or create one.
      if (!candidate->exists() && candidate->sceneId() == Text(id)) {
        piece = candidate;
        break;
      }
    }
    bool reused = piece != nullptr;
    if (reused) {
      piece->setExists(true);
    } else {
      // An entry whose bundle is not held is skipped, and the remaining pieces are still placed.
      if (!host_.editAssets()->getBundleInfo(entryId)) continue;
      piece = MxBasic::create<Background>(host_.editAssets());
      piece->setId(entryId);
      piece->setAlias(alias);
      piece->facing(facing);
      Value scope = host_.scriptContext();
      // The piece is put in the script context under its alias before it is announced, so a
      // listener can already find it by name.
      scope.set(alias, Value(piece));
      piece->setConstraintValue(Player::CONSTRAINT_REGISTER_PLAYER, player);
      host_.announce(EventType::TYPE_RUNTIME_REGISTER, Value(piece));
    }
    if (k == 0) {
      s->addBackgroundImage(Value(piece), x, y, z, scale, Text(id));
    } else {
      s->addBackground(Value(piece), x, y, z, scale, Text(id));
    }
    // A new piece was turned when it was created; a reused one still has the facing of its earlier
    // use until here.
    if (reused) piece->facing(facing);
    if (sceneRecord) {
      auto record = std::make_shared<StepBundleInfo>();
      // Taken from the piece and not from the alias made above, because a reused piece keeps its
      // old one.
      record->alias = piece->alias();
      record->id = entryId;
      record->x = x;
      record->y = y;
      record->z = z;
      record->facing = facing;
      record->scale = scale;
      std::string kind = AliasType::getType(piece->alias().value_or(""));
      if (kind == AliasType::SCENE_MAIN || kind == AliasType::SCENE_ITEM) record->owner = piece->sceneId();
      sceneRecord->bundles.push_back(record);
    }
    host_.appendBundleSnapshot(piece);
    Value actions = entry.get("a");
    // At least two elements are needed for the action to start, though only the first, the action
    // id, is used. A list with just an id starts nothing.
    if (actions.isArray() && actions.length() > 1) {
      host_.addAction(Text(actions.at(0).toString()), piece->id(), piece->alias(), Value(nullptr));
    }
  }
  host_.notifyEditor(Editor::NOTIFY_TYPE_UNSELECTED_AUTO, Value());
  host_.edited();
  auto start = openStep_.openRecord()->getSceneInfoByAlias(sceneAlias);
  auto before = openStep_.openRecord()->getSnapshotSceneInfoByAlias(sceneAlias);
  // Counts as changed on the first step, when either record is missing, or when the scene id at
  // the start differs from the one in the snapshot.
  bool changed = stepIndex == 0 || !before || !start || before->id != start->id;
  host_.dispatchEditorNotify(Value::map({{"type", Value(Editor::NOTIFY_TYPE_STEP_SCENE_BACKGROUND_CHANGED)},
                                         {"changed", Value(changed)},
                                         {"index", Value(host_.shownStep())}}));
}

// ---------------------------------------------------------------------------
// C. Camera moves.

void MaterialLoads::addCameraMove(const Value& property) {
  // The duration doubles as a command: -1 follows a character, -2 returns the camera to the start
  // of the step, and 0 or more is the time of a move.
  Value durationValue = property.isMap() || property.isHost() ? property.get("duration") : Value();
  double duration = durationValue.isNullish() ? double(Editor::NO_VALUE) : durationValue.toNumber();
  if (duration == -1) {
    followCharacter(property);
    return;
  }
  if (duration == -2) {
    cameraBackToStepStart();
    return;
  }
  // Absent (Editor::NO_VALUE), not a number, or any other negative value: nothing.
  if (!(duration >= 0) || duration == double(Editor::NO_VALUE)) return;
  const std::string camera = Player::OBJECT_NAME_CAMERA;
  // The move ends where the end record's snapshot has the camera, so changing the duration does
  // not change the destination.
  auto& snap = *openStep_.endRecord()->snapshotCamera;
  host_.editCamera()->setSpeed(duration);
  auto move = OpenStep::statement(camera, std::string("moveTo"));
  move->setArg(Value::array({Value(snap.x), Value(snap.y), Value(snap.z), Value(duration)}));
  move->delay = duration;
  if (auto existing = openStep_.statements().getItem(move.get())) {
    // An existing move keeps its own target and gets only a new time. Without one, a move is added
    // only for a duration above 0, since a move of no length would have nothing to show.
    existing->arg().setAt(3, Value(duration));
    existing->delay = duration;
  } else if (duration > 0) {
    openStep_.statements().appendItem(move->clone());
  }
  if (duration > 0) {
    auto followPattern = OpenStep::statement(camera, std::string("follow"));
    // A camera cannot follow a character and make a timed move together, so the statement and the
    // live target are both dropped.
    if (openStep_.removeStatement(followPattern)) host_.editCamera()->follow(nullptr);
    auto& start = *openStep_.openRecord()->camera;
    // Jumps to the start position first, so the timed move that follows runs over the whole path
    // and serves as a preview.
    host_.editCamera()->moveTo(start.x, start.y, start.z, 0);
    host_.editCamera()->moveTo(snap.x, snap.y, snap.z, duration);
  } else {
    host_.editCamera()->moveTo(snap.x, snap.y, snap.z, 0);
  }
  openStep_.markUpdated();
  host_.edited();
}

void MaterialLoads::followCharacter(const Value& property) {
  Text objectId = textKey(property, "objectId");
  Text alias = textKey(property, "alias");
  std::shared_ptr<MxBundle> character;
  if (host_.selectedClone() && host_.selectedClone()->exists() && host_.selectedClone()->id() == objectId &&
      host_.selectedClone()->alias() == alias) {
    // A selected clone stands for the character that owns it. The owner's id and alias replace the
    // clone's, because the check below compares ids and the statement must name the real
    // character.
    character = host_.selectedClone()->getConstraintValue("cloneOwner").as<MxBundle>();
    if (character) {
      objectId = character->id();
      alias = character->alias();
    }
  } else {
    character = host_.sceneBundle(alias);
  }
  if (!character || !character->exists() || character->id() != objectId) return;
  // Already followed: returning here avoids marking the step as edited for nothing.
  if (host_.editCamera()->target() == character) return;
  const std::string camera = Player::OBJECT_NAME_CAMERA;
  host_.editCamera()->follow(character);
  auto movePattern = OpenStep::statement(camera, std::string("moveTo"));
  // Only a move with a delay above 0 is removed. One without a delay sets a position and does not
  // compete with following.
  if (auto move = openStep_.statements().getItem(movePattern.get()); move && move->delay > 0)
    openStep_.statements().deleteItem(move);
  auto follow = OpenStep::statement(camera, std::string("follow"));
  // The alias is written in braces, so a character with alias abc gives the argument {abc}.
  follow->setArg(Value::array({Value("{" + alias.value_or("") + "}")}));
  openStep_.putStatement(*follow);
  openStep_.markUpdated();
  auto playPattern = OpenStep::statement(alias, std::string("play"));
  auto plays = openStep_.statements().queryItems(playPattern.get());
  for (auto& play : *plays) {
    auto action = host_.editAssets()->getAnimInfo(play->arg().at(0).toString());
    // Looks for the first movable action with a complete target. Others are passed over, as they
    // give no distance for the camera to travel.
    if (!action || !action->isMovable()) continue;
    Value target = play->arg().at(2);
    if (!target.isMap() || target.get("x").isUndefined() || target.get("y").isUndefined() ||
        target.get("z").isUndefined()) {
      continue;
    }
    auto start = openStep_.startRecordOf(alias);
    if (!start) continue;
    // The distance is the target minus the start, both as factors: from 0.25 to 0.75 the
    // difference of 0.5 is converted to pixels.
    double dx = StagePosition::toPixels(target.get("x").toNumber() - start->x, W());
    double dy = StagePosition::toPixels(target.get("y").toNumber() - start->y, H());
    double dz = StagePosition::toPixels(target.get("z").toNumber() - start->z, D());
    // z is subtracted because the distance to the camera is the sum of both z values. If the
    // character goes from 0.5 to 0.7, the camera must go from 1.0 to 0.8 to keep the sum at 1.5.
    host_.editCamera()->moveTo(StagePosition::toFactor(host_.editCamera()->x() + dx, W()),
                               StagePosition::toFactor(host_.editCamera()->y() + dy, H()),
                               StagePosition::toFactor(host_.editCamera()->z() - dz, D()), 0);
    host_.updateCameraSnapshot(host_.editCamera());
    break;
  }
  host_.edited();
}

void MaterialLoads::cameraBackToStepStart() {
  Text sceneAlias = host_.currentSceneAlias();
  auto start = openStep_.openRecord()->getSceneInfoByAlias(sceneAlias);
  auto before = openStep_.openRecord()->getSnapshotSceneInfoByAlias(sceneAlias);
  // With the same scene before and after, or with one record missing, the camera goes back to
  // where the snapshot has it. With a different scene that view belongs to the old one, so the
  // step's own start camera is used.
  auto& from = (!start || !before || start->id == before->id) ? openStep_.openRecord()->snapshotCamera
                                                              : openStep_.openRecord()->camera;
  openStep_.openRecord()->cameraCopyFrom(from);
  auto& c = *openStep_.openRecord()->camera;
  host_.editCamera()->moveTo(c.x, c.y, c.z, 0);
  host_.updateCameraSnapshot(host_.editCamera());
  const std::string camera = Player::OBJECT_NAME_CAMERA;
  auto movePattern = OpenStep::statement(camera, std::string("moveTo"));
  if (auto move = openStep_.statements().getItem(movePattern.get())) {
    Value args = move->arg();
    double time = args.at(3).toNumber();
    // A move that takes no time would put the camera straight back at its target, so it is
    // deleted. A timed move is kept and played again from the restored start.
    if (time == 0) {
      openStep_.statements().deleteItem(move);
    } else {
      double x = args.at(0).toNumber(), y = args.at(1).toNumber(), z = args.at(2).toNumber();
      host_.editCamera()->moveTo(x, y, z, time);
      // The end snapshot must show where the timed move arrives, not the start position that was
      // just set.
      auto& snap = *openStep_.endRecord()->snapshotCamera;
      snap.alias = host_.editCamera()->alias();
      snap.x = x;
      snap.y = y;
      snap.z = z;
      snap.focal = host_.editCamera()->focal();
      snap.speed = 0;
      openStep_.markEndUpdated();
    }
  }
  auto followPattern = OpenStep::statement(camera, std::string("follow"));
  if (openStep_.removeStatement(followPattern)) host_.editCamera()->follow(nullptr);
  openStep_.markUpdated();
  host_.edited();
}

// ---------------------------------------------------------------------------
// D. Characters, props, effects and host_.scene items.

void MaterialLoads::addBundleMaterial(const std::string& id, const Value& property) {
  auto load = beginMaterialLoad(id, true, false);
  BundleLoadHelper(host_.editAssets())
      .load(id,
            platform::Callable<void(double)>::bound(host_.loadOwner(), [this, load, property](double ratio) {
              if (ratio >= 1) onBundleMaterialLoaded(load, property);
            }));
}

void MaterialLoads::onBundleMaterialLoaded(const MaterialLoadRef& load, const Value& property) {
  if (!endMaterialLoad(load)) return;
  const std::string& id = load->id;
  auto s = host_.editScene();
  if (!s) {
    logger_.error(kMissingSceneErrorId, kMissingSceneMessage);
    reportMaterialFailure(id, Editor::LOAD_ERROR_FAILED);
    return;
  }
  auto info = host_.editAssets()->getBundleInfo(id);
  if (!info) {
    reportMaterialFailure(id, Editor::LOAD_ERROR_FAILED);
    return;
  }
  // A prop to be held: the holder's action carries it.
  Text objectId = textKey(property, "objectId"), alias = textKey(property, "alias");
  Text animId = textKey(property, "animId"), holdAlias = textKey(property, "holdAlias");
  Value holdInfos = property.isMap() || property.isHost() ? property.get("holdInfos") : Value();
  // All four texts and a filled hold list are needed. If one is missing, the material is placed in
  // the scene as a character of its own.
  if (given(objectId) && given(alias) && given(animId) && holdInfos.isArray() && holdInfos.length() > 0) {
    // Runs from the last hold to the first and fills only the first match met: with aliases a, b,
    // a and a wanted alias a, index 2 gets the id. Testing before the decrement lets the unsigned
    // index end at 0 without wrapping.
    for (size_t i = holdInfos.length(); i-- > 0;) {
      Value hold = holdInfos.at(i);
      if (hold.isMap() && hold.get("alias").isString() && Text(hold.get("alias").str()) == holdAlias) {
        hold.set("id", Value(id));
        break;
      }
    }
    // Nothing is placed in the scene on this route. The action is started even when no hold
    // matched, with the list as it was given.
    host_.addAction(animId, objectId, alias, holdInfos);
    return;
  }
  // The alias: the one this material had in other steps, when its character can come back.
  Text sceneAlias = s->alias();
  // The aliases this material already has in the open step, passed along with the search through
  // the other steps.
  Value present = Value::array();
  for (auto& record : openStep_.openRecord()->loadBundleInfoById(sceneAlias, id)) {
    present.push(record->alias ? Value(*record->alias) : Value(nullptr));
  }
  auto others = host_.loadStepBundleInfosBySteps(sceneAlias, Text(id), s->id(), host_.shownStep(), present);
  std::string newAlias = AliasType::createAlias(AliasType::BODY);
  std::shared_ptr<MxBundle> character;
  Value scope = host_.scriptContext();
  // A hidden character ends the search, but a free alias does not. With several free aliases and
  // no hidden character, the last one is used; with neither, the new alias made above stays.
  for (auto& record : others) {
    if (!record->alias || AliasType::getType(*record->alias) != AliasType::BODY) continue;
    Value held = scope.get(*record->alias);
    auto old = held.as<MxBundle>();
    if (old && !old->exists()) {
      old->setExists(true);
      character = old;
      newAlias = *record->alias;
      break;
    }
    // An alias nothing holds now is taken; one in use by a live object is not.
    if (held.isNullish()) newAlias = *record->alias;
  }
  // A character that came back is already known under its alias, so only a new one is put in the
  // context and announced.
  if (!character) {
    character = MxBasic::create<MxBundle>(host_.editAssets());
    character->setId(id);
    character->setAlias(newAlias);
    scope.set(newAlias, Value(character));
    character->setConstraintValue(Player::CONSTRAINT_REGISTER_PLAYER, scope.get(Player::OBJECT_NAME_PLAYER));
    host_.announce(EventType::TYPE_RUNTIME_REGISTER, Value(character));
  }
  // Fits the material into 80% of the scene and takes the tighter side. With a scene of 1000 by
  // 500 and 400 image pixels the sides give 2 and 1, so the scale is 1.
  double sizeScale = std::min(MathUtil::floor(s->width() * 0.8 / host_.editImagePixel(), 10),
                              MathUtil::floor(s->height() * 0.8 / host_.editImagePixel(), 10));
  // Added at the origin for now. The final position depends on the drawn size, which is known only
  // after scale and depth are set.
  s->addBundle(Value(character), 0, 0, 0, sizeScale);
  character->facing(info->initFacing);
  // Depth and scale from what the host_.scene shows.
  const auto& c = *openStep_.endRecord()->snapshotCamera;
  double scale = sizeScale, z = 0;
  if (auto closest = s->getClosestBundleToCamera()) {
    if (auto r = openStep_.endRecord()->getSnapshotBundleInfoByAlias(sceneAlias, closest->alias())) {
      // Next to another character the new one takes the same scale and depth, so they stand side
      // by side. If that character has no record, the fitted scale and depth 0 remain.
      scale = r->scale;
      z = r->z * D();
    }
  } else if (auto sprite = s->getClosestSpriteToCamera()) {
    if (auto r = openStep_.endRecord()->getSnapshotBundleInfoByAlias(sceneAlias, sprite->alias())) {
      double d = (c.z + r->z) * D(), f = c.focal;
      // The lens formula below needs the sprite beyond the focal length: at d equal to f it would
      // divide by zero, and nearer it would turn negative.
      if (d > f) {
        // The magnification at distance d, equal to f / (d - f) and cut to three decimals. With f
        // 100 and d 300 it is about 0.5, so the scale is doubled to look the intended size at that
        // depth.
        double k = std::floor((1 / (1 / f - 1 / d)) / d * 1000) / 1000;
        // A very distant sprite can have its magnification cut down to 0, and dividing by that
        // must be avoided.
        if (k > 0) scale = sizeScale / k;
        z = r->z * D();
      }
    }
  } else {
    // In an empty scene the character stands at twice the focal length from the camera. There f /
    // (2f - f) is 1, so the fitted scale needs no correction.
    z = 2 * c.focal - c.z * D();
  }
  character->setScale(scale);
  character->setZ(z);
  // Has to follow scale and depth and come before the centring, which reads the size of the drawn
  // display.
  character->predraw(MxGlobal::fullFrameDelay);
  double displayWidth = character->display() ? character->display()->width() : 0;
  double displayHeight = character->display() ? character->display()->height() : 0;
  // Centres the display and adds the camera's own offset: a width of 200 in a scene of 800 gives
  // 300, plus c.x times W(). Without a display the size counts as 0.
  character->setX((s->width() - displayWidth) * 0.5 + c.x * W());
  character->setY((s->height() - displayHeight) * 0.5 + c.y * H());
  if (auto sceneRecord = openStep_.openRecord()->getSceneInfoByAlias(sceneAlias)) {
    auto record = std::make_shared<StepBundleInfo>();
    record->alias = character->alias();
    record->id = id;
    // Records keep positions as factors of the stage, while the live character holds pixels.
    record->x = StagePosition::toFactor(character->x(), W());
    record->y = StagePosition::toFactor(character->y(), H());
    record->z = StagePosition::toFactor(character->z(), D());
    record->facing = static_cast<int>(character->f());
    record->scale = character->scale();
    sceneRecord->bundles.push_back(record);
  }
  openStep_.markUpdated();
  host_.appendBundleSnapshot(character);
  host_.select(character);
  host_.setSelectedState(Editor::SELECTED_STATE_AUTO);
  host_.notifyEditor(Editor::NOTIFY_TYPE_SELECTED_AUTO, Value(character));
  host_.edited();
  // Comes last because onActionLoaded looks the character up by alias and compares its id, so it
  // must be in place by then. Without an initial action nothing starts.
  host_.addAction(info->initAnim, Text(id), character->alias(), Value(nullptr));
}

// ---------------------------------------------------------------------------
// E. Actions.

void MaterialLoads::addAction(const Text& id, const Text& bundleId, const Text& bundleAlias,
                              const Value& holds) {
  // An id that is missing or of another length is ignored quietly, with no failure reported, so
  // callers may pass an optional action.
  if (!id || id->size() != kMaterialIdLength) return;
  // Actions load behind the overlay and are not announced as a source load, the reverse of bundles
  // and templates.
  auto load = beginMaterialLoad(*id, false, true);
  AnimLoadHelper(host_.editAssets())
      .load(*id, platform::Callable<void(double)>::bound(
                     host_.loadOwner(), [this, load, bundleId, bundleAlias, holds](double ratio) {
                       if (ratio >= 1) onActionLoaded(load, bundleId, bundleAlias, holds);
                     }));
}

void MaterialLoads::onActionLoaded(const MaterialLoadRef& load, const Text& bundleId, const Text& bundleAlias,
                                   const Value& holds) {
  if (!endMaterialLoad(load)) return;
  const std::string& id = load->id;
  auto a = host_.editAssets()->getAnimInfo(id);
  auto character = host_.sceneBundle(bundleAlias);
  // The character may have been removed or given another material during the load, so its id is
  // checked as well as its alias.
  if (!a || !character || character->id() != bundleId) {
    if (a) logger_.error(kMissingCharacterErrorId, kMissingCharacterMessage);
    reportMaterialFailure(id, Editor::LOAD_ERROR_FAILED);
    return;
  }
  Text alias = character->alias();
  // Read before the branch below, which may end the following.
  bool follows = host_.editCamera()->target() == character;
  // A final action starts the character's step afresh: character and camera go back to the start,
  // following ends and the earlier play statements are removed. The search further down then works
  // on the list without them.
  if (a->finality) {
    host_.bundleToStart(character, false);
    host_.updateBundleSnapshot(character);
    if (follows) {
      openStep_.putCameraBack();
      host_.editCamera()->follow(nullptr);
      auto followPattern =
          OpenStep::statement(std::string(Player::OBJECT_NAME_CAMERA), std::string("follow"));
      openStep_.removeStatement(followPattern);
      host_.updateCameraSnapshot(host_.editCamera());
    }
    auto playPattern = OpenStep::statement(alias, std::string("play"));
    openStep_.statements().deleteItems(playPattern.get());
  }
  // Arguments are the id, 5, no target and the holds. Undefined holds become null so that the
  // fourth place is filled.
  Value newArgs =
      Value::array({Value(id), Value(5), Value(nullptr), holds.isUndefined() ? Value(nullptr) : holds});
  auto playPattern = OpenStep::statement(alias, std::string("play"));
  auto plays = openStep_.statements().queryItems(playPattern.get());
  int weight = 0;
  bool rewritten = false;
  // Final actions already in the step are kept and replayed in order while their weight is added
  // up. The first one that is not final is overwritten with the new action, and the loop ends
  // there.
  for (auto& play : *plays) {
    Value args = play->arg();
    auto action = host_.editAssets()->getAnimInfo(args.at(0).toString());
    if (!action) continue;  // a host_.statement whose action is not held is left as it is
    if (action->finality) {
      // A looped movable action adds 3, another looped one 2, and one that runs once 1. A sum of 3
      // or more takes the delay from a new action that is not final.
      weight += action->looped ? (action->isMovable() ? 3 : 2) : 1;
      // Each replay begins at the character's start, so the positions of earlier replays do not
      // add up.
      host_.bundleToStart(character, false);
      if (host_.editCamera()->target() == character) openStep_.putCameraBack();
      Value target = args.at(2).isUndefined() ? Value(nullptr) : args.at(2);
      Value holdList = args.at(3).isArray() ? args.at(3) : Value(nullptr);
      character->play(args.at(0).toString(), args.at(1).toInt32(), target, std::nullopt, holdList, 0.1);
      continue;
    }
    play->setArg(newArgs);
    play->delay = 0;
    // After a looped action on the spot, weight 2, a new unlooped action gets its own duration as
    // delay, or 0.1 if that is not above 0. After a looped movable one, weight 3, the delay stays
    // 0.
    if (weight < 3 && !a->looped) play->delay = a->duration > 0 ? a->duration : 0.1;
    rewritten = true;
    break;
  }
  if (!rewritten) {
    auto play = OpenStep::statement(alias, std::string("play"));
    play->setArg(newArgs);
    // An unlooped final action gets its duration whatever the weight; a looped one gets 0.
    play->delay = (!a->looped && (a->finality || weight < 3)) ? a->duration : 0;
    openStep_.statements().appendItem(play);
    Value recorded = newArgs;
    // A final action on the spot hands over to its next action, so the end snapshot records that
    // one. An action that names itself as next is recorded as it is.
    if (a->finality && !a->isMovable() && given(a->next) && a->next != a->id) {
      recorded = Value::array({Value(*a->next), Value(5), Value(nullptr), newArgs.at(3)});
    }
    if (a->finality && !a->looped) {
      // An unlooped final action can leave the character elsewhere, so the end point is its
      // position plus the action's offset, as factors. With x 200, an offset of 50 and a width of
      // 1000 the end x is 0.25; z has no offset.
      MxPoint p = character->calcAnimOffset(a);
      MxPoint end((character->x() + p.x) / W(), (character->y() + p.y) / H(), character->z() / D());
      host_.updateBundleSnapshotPoint(character, end);
    }
    host_.updateBundleSnapshotAnim(character, recorded, a->finality);
  }
  openStep_.markUpdated();
  character->play(id, 5, Value(nullptr), std::nullopt, newArgs.at(3), a->looped ? 0 : 0.1);
  if (host_.selectedClone() && host_.selectedClone()->exists()) host_.selectedClone()->setExists(false);
  // Backgrounds are left out, so a movable action on one does not ask for a clone to be selected.
  if (!std::dynamic_pointer_cast<Background>(character) && a->isMovable()) {
    host_.notifyEditor(Editor::NOTIFY_TYPE_CLONE_SELECTED, Value(character));
  }
  host_.edited();
}

// ---------------------------------------------------------------------------
// F. Replacing a character's material in every step.

void MaterialLoads::replaceBundle(const std::string& alias, const std::string& id) {
  // Counted before the load starts, so steps added at the end while it runs are not touched.
  int total = host_.stepCount();
  host_.stopPlaying();
  auto load = beginMaterialLoad(id, true, false);
  BundleLoadHelper(host_.editAssets())
      .load(id, platform::Callable<void(double)>::bound(host_.loadOwner(),
                                                        [this, load, alias, total](double ratio) {
                                                          if (ratio >= 1) onReplaceLoaded(load, alias, total);
                                                        }));
}

void MaterialLoads::onReplaceLoaded(const MaterialLoadRef& load, const std::string& alias, int total) {
  // Completion is held back so that it is announced after the replacement is in place, and before
  // a failure to place it.
  if (!endMaterialLoad(load, false)) return;
  const bool placed = placeReplacement(load->id, alias, total);
  if (load->announce) host_.announce(Editor::EVENT_TYPE_LOAD_SOURCE_COMPLETE, Value(nullptr));
  if (!placed) reportMaterialFailure(load->id, Editor::LOAD_ERROR_FAILED);
}

bool MaterialLoads::placeReplacement(const std::string& id, const std::string& alias, int total) {
  auto character = host_.scriptContext().get(alias).as<MxBundle>();
  // Checked before anything is altered, so a failure leaves the character and the records as they
  // were.
  if (!character || !host_.editAssets()->getBundleInfo(id)) return false;
  // The old size has to be read before setId, because the offsets below compare it with the new
  // one.
  double w0 = character->width(), h0 = character->height();
  character->setId(id);
  // Sets the facing again so that the new material is turned the way the old one was.
  character->facing(static_cast<int>(character->f()));
  // Keeps the horizontal centre and the bottom edge in place. Going from 200 by 300 to 100 by 200
  // shifts x by 50 and y by 100, so the character still stands on the same spot.
  double dx = (w0 - character->width()) * 0.5;
  double dy = h0 - character->height();
  double fx = StagePosition::toFactor(dx, W()), fy = StagePosition::toFactor(dy, H());
  Text sceneAlias = host_.currentSceneAlias();
  // Steps may have been deleted during the load, so the earlier count is capped to the present
  // one.
  total = std::min(total, host_.stepCount());
  auto recordOf = [this](int n) -> std::shared_ptr<StepItemInfo> {
    auto step = host_.stepStatementAt(n);
    // Null for a missing step or an argument that is no record; the loop passes over such a step.
    return step ? step->arg().at(0).as<StepItemInfo>() : nullptr;
  };
  for (int n = total - 1; n >= 0; --n) {
    auto record = recordOf(n);
    if (!record) continue;
    if (auto b = record->getBundleInfoByAlias(sceneAlias, Text(alias))) {
      b->id = id;
      b->x += fx;
      b->y += fy;
    }
    // A step's snapshot entry is corrected along with the start entry of the step before it. With
    // three steps, the pass for step 1 changes its own start and the snapshot of step 2; the last
    // has no follower in range.
    if (n < total - 1) {
      if (auto next = recordOf(n + 1)) {
        if (auto b = next->getSnapshotBundleInfoByAlias(sceneAlias, Text(alias))) {
          b->id = id;
          b->x += fx;
          b->y += fy;
        }
      }
    }
  }
  // The records were edited directly, so the shown step is read again to bring the open step in
  // line with them.
  host_.readStep(host_.shownStep());
  host_.resumePlaying();
  host_.edited();
  // Returns to the shown step through the ticker and not in this call. The step number is read
  // when the callback runs, so it is the step shown at that time.
  Ticker::doFrameOnce(1, platform::Callable<void(const platform::ValueList&)>::bound(
                             host_.loadOwner(),
                             [this](const platform::ValueList&) { host_.gotoAndStop(host_.shownStep()); }));
  return true;
}

}  // namespace tarvine
