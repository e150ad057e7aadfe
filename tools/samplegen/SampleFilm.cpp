#include "tools/samplegen/SampleFilm.h"

#include <memory>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/assets/ResUtils.h"
#include "engine/foundation/StringBuffer.h"
#include "engine/model/MergeFileBlock.h"
#include "engine/player/PlayScriptWriter.h"
#include "engine/player/Screenplay.h"
#include "engine/player/StepItemInfo.h"
#include "tools/samplegen/SampleMaterials.h"

namespace samplegen {

using platform::ByteArray;
using platform::Value;
using tarvine::PlayScriptItem;
using tarvine::PlayScriptItemRef;
using tarvine::StepBundleInfo;
using tarvine::StepItemInfo;
using tarvine::StepSceneInfo;

namespace {

struct Placement {
  const char* alias;
  const char* id;
  double x, y, z, scale;
  int facing;
  Value lastAction;  // the action the character shows at the step's start, or null
};

struct Camera {
  double x, y, z;
};

struct Step {
  double length;  // seconds, up to the next step
  Camera start;   // the camera at the step's start
  std::vector<Placement> cast;
  std::vector<PlayScriptItemRef> own;  // the step's own statements
};

PlayScriptItemRef call(const char* object, const char* fun, Value args, double delay = 0) {
  auto item = std::make_shared<PlayScriptItem>();
  if (object) item->object = object;
  item->fun = fun;
  item->setArg(args);
  item->delay = delay;
  return item;
}

Value walk() {
  return Value::array({Value(LOOPED_ACTION_ID), Value(5), Value(nullptr), Value::array()});
}

Value heldProp() {
  return Value::array({Value::map(
      {{"partAlias", Value("armR")}, {"alias", Value("H1")}, {"id", Value(PROP_ID)}, {"facing", Value(0)}})});
}

Value lift() {
  return Value::array({Value(FINAL_ACTION_ID), Value(5), Value(nullptr), heldProp()});
}

PlayScriptItemRef moveCamera(Camera to, double seconds) {
  return call("Camera", "moveTo", Value::array({Value(to.x), Value(to.y), Value(to.z), Value(seconds)}),
              seconds);
}

PlayScriptItemRef subtitle(const char* text) {
  return call("Subtitle", "play", Value::array({Value(text)}));
}

// The stage of each step and what happens in it. Positions are factors of
// 600 scene units on the 854 x 480 stage: the two characters (about 400 units
// tall at scale 1) stand left and right of the middle, whole in the frame,
// with the stick on the ground between them.
std::vector<Step> story() {
  // With the focal distance of 10 a camera at depth 20 shows characters at
  // depth 0 at their own size; the moves bring it closer (scale 1.11 at 19,
  // 1.25 at 18) and sideways, and back.
  const Camera home{0, 0, SAMPLE_CAMERA_Z}, near{0, 0, SAMPLE_CAMERA_Z - 1}, left{0.05, 0, SAMPLE_CAMERA_Z - 1},
      right{-0.05, 0, SAMPLE_CAMERA_Z - 1}, close{0, 0, SAMPLE_CAMERA_Z - 2};
  auto b1 = [](int facing, Value last) {
    return Placement{"B1", CHARACTER_IDS[0], 0.45, 0.2, 0, 0.8, facing, last};
  };
  auto b2 = [](int facing, Value last) {
    return Placement{"B2", CHARACTER_IDS[1], 0.95, 0.2, 0, 0.72, facing, last};
  };
  Placement prop{"B3", PROP_ID, 0.7, 0.4, 0.1, 1, 0, Value(nullptr)};
  const Value none(nullptr);
  return {
      {3,
       home,
       {b1(90, none), b2(270, none), prop},
       {call("Subtitle", "setting", Value::array({Value("simhei"), Value(30), Value(16777215), Value(80)})),
        subtitle("从前有两个朋友"), moveCamera(near, 3)}},
      {4,
       near,
       {b1(90, none), b2(270, none), prop},
       {call("B1", "play", walk()), subtitle("阿明在散步"), moveCamera(left, 4)}},
      {2,
       left,
       {b1(90, walk()), b2(180, none), prop},
       {subtitle("小红转过身来"), moveCamera(home, CAMERA_MOVE_DURATION)}},
      {4,
       home,
       {b1(90, walk()), b2(180, none), prop},
       {call("B2", "play", lift(), 0.5), subtitle("小红举起了木棍"), moveCamera(right, 4)}},
      {3, right, {b1(45, walk()), b2(180, lift())}, {subtitle("阿明看着她"), moveCamera(close, 3)}},
      {4,
       close,
       {b1(45, walk()), b2(180, lift())},
       {subtitle("再见"), moveCamera(home, 4)}},
  };
}

// The stage the film ends on: where the last step's moves leave it.
Step closing() {
  const Camera home{0, 0, SAMPLE_CAMERA_Z};
  const std::vector<Step> steps = story();
  return {0, home, steps.back().cast, {call(nullptr, "finality", Value::array())}};
}

std::shared_ptr<StepSceneInfo> sceneOf(const Step& step) {
  auto scene = std::make_shared<StepSceneInfo>();
  scene->alias = "S1";
  scene->color = 0x87CEEB;
  scene->id = SCENE_TEMPLATE_ID;
  for (const auto& p : step.cast) {
    auto b = std::make_shared<StepBundleInfo>();
    b->id = p.id;
    b->alias = p.alias;
    b->x = p.x;
    b->y = p.y;
    b->z = p.z;
    b->scale = p.scale;
    b->facing = p.facing;
    if (p.lastAction.isArray()) b->setMainAnimArg(p.lastAction);
    scene->bundles.push_back(b);
  }
  return scene;
}

void placeCamera(tarvine::StepCameraInfo& camera, Camera at) {
  camera.alias = "Camera";
  camera.x = at.x;
  camera.y = at.y;
  camera.z = at.z;
  camera.focal = SAMPLE_CAMERA_FOCAL;
  camera.speed = 0;
}

// The statements of the whole film: per step its step statement (delayed by
// the length of the step before), then its own statements. A step's length
// is carried by the step statement after it, so the film closes, as every
// film the editor writes, with an empty step that the last step's length
// leads to: the film ends where that step starts.
std::vector<PlayScriptItemRef> statements() {
  std::vector<Step> steps = story();
  steps.push_back(closing());
  std::vector<PlayScriptItemRef> out;
  for (size_t i = 0; i < steps.size(); ++i) {
    auto record = std::make_shared<StepItemInfo>();
    record->status = i + 1 < steps.size() ? StepItemInfo::STATUS_NORMAL : StepItemInfo::STATUS_NONE;
    placeCamera(*record->camera, steps[i].start);
    record->scenes.push_back(sceneOf(steps[i]));
    if (i > 0) {
      // The stage at the end of the step before.
      placeCamera(*record->snapshotCamera, steps[i].start);
      record->snapshotScenes.push_back(sceneOf(steps[i - 1]));
    }
    auto step = std::make_shared<PlayScriptItem>();
    step->variable = PlayScriptItem::VARIABLE_STEP;
    step->delay = i > 0 ? steps[i - 1].length : 0;
    step->setArg(Value::array({Value(record)}));
    out.push_back(step);
    for (const auto& item : steps[i].own) out.push_back(item);
  }
  return out;
}

double filmLength() {
  double total = 0;
  for (const auto& step : story()) total += step.length;
  return total;
}

int folded(int facing) {
  return facing <= 180 ? facing : 360 - facing;
}

// The materials the film needs, entered as the editor's writer enters them.
void fillSources(tarvine::SourceList& sources) {
  for (const auto& step : story()) {
    for (const auto& p : step.cast) {
      sources.addBundle(p.id, folded(p.facing));
      if (p.lastAction.isArray()) sources.addAction(p.lastAction.at(0).toString());
    }
    for (const auto& item : step.own) {
      if (item->fun != "play" || item->object == "Subtitle") continue;
      Value args = item->arg();
      sources.addAction(args.at(0).toString());
      Value holds = args.at(3);
      for (size_t h = 0; h < holds.length(); ++h)
        sources.addBundle(holds.at(h).get("id").toString(), folded(holds.at(h).get("facing").toInt32()));
    }
  }
}

}  // namespace

std::string SampleFilm::playScript() {
  return tarvine::PlayScriptWriter::write(statements(), "");
}

platform::ByteArrayRef SampleFilm::localForm(const platform::ByteArrayRef& voiceOver) {
  auto assets = std::make_shared<tarvine::AssetManager>();
  assets->setVerbose(false);
  assets->addSoundByteArray(tarvine::ResUtils::getDubFullName(VOICE_OVER_ID), voiceOver);
  auto film = std::make_shared<tarvine::Screenplay>(std::string(FILM_ID), std::nullopt, Value::map(), assets);
  film->create();
  film->changeTotalTime(filmLength());
  film->changeDub(std::string(VOICE_OVER_ID));
  film->changeBgMusic(std::string(MUSIC_ID));
  fillSources(*film->sourceList());
  auto text = std::make_shared<tarvine::StringBuffer>();
  text->append(Value(playScript()));
  film->setScript(text);
  film->setMp3s(std::vector<std::string>{VOICE_OVER_ID});
  platform::ByteArrayRef bytes = film->toBytes();
  film->dispose();
  assets->dispose();
  return bytes;
}

platform::ByteArrayRef SampleFilm::downloadForm(const ByteArray& localForm) {
  ByteArray copy(localForm.vector());
  tarvine::MergeFileBlock block(copy, true);
  auto out = ByteArray::create();
  for (const std::string& id : block.listFileIds()) {
    tarvine::MergeFileItemRef item = block.getFileBlock(id);
    auto content =
        std::make_shared<ByteArray>(item->content ? item->content->vector() : std::vector<uint8_t>());
    if (item->type == "90") {
      auto prefixed = ByteArray::create();
      prefixed->writeUnsignedInt(static_cast<uint32_t>(content->length()));
      prefixed->writeBytes(*content);
      content = prefixed;
    }
    out->writeBytes(*tarvine::MergeFileItem::writeBytes(id, Value(content), false));
  }
  out->compress();
  return out;
}

}  // namespace samplegen
