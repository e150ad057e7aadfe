/*
 * Writes the sample tree under one root folder: materials, store lists, configuration and
 * manifest. Most materials start as an engine model object, are turned into JSON by that object
 * and go to disk as a compressed record block; characters and props also get one packed atlas per
 * facing. writeFile and writeSounds note each relative path in files_, which the manifest lists,
 * so the manifest has to come last. The film reads the voice-over back from disk, so the sounds
 * have to come before it. Atlas images are kept in atlasImages_ and reused for materials that look
 * the same.
 */
#include "tools/samplegen/SampleWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/foundation/Json.h"
#include "engine/model/AnimInfo.h"
#include "engine/model/AtlasContainer.h"
#include "engine/model/BundleInfo.h"
#include "engine/model/MergeFileItem.h"
#include "engine/model/SceneInfo.h"
#include "engine/model/Slot.h"
#include "engine/model/TextureAtlasesInfo.h"
#include "tools/samplegen/AtlasPainter.h"
#include "tools/samplegen/SampleFilm.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/samplegen/StoreSampleWriter.h"
#include "tools/samplegen/ToneEncoder.h"

namespace samplegen {

namespace fs = std::filesystem;
using platform::ByteArray;
using platform::Value;
using tarvine::Slot;

namespace {

constexpr int kAtlasWidth = 512;
constexpr int kAtlasHeight = 512;
// Empty gap to the right of and below each cell. It is not needed at the atlas border: a cell that
// ends exactly at 512 still fits.
constexpr double kPadding = 4;

uint32_t mix(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  // Averages each channel by itself, rounding down. The sum is at most 510, so half of it stays
  // within its 8 bits. With white, 0x3366CC becomes 0x99B2E5; with black, each channel is halved.
  for (int shift : {16, 8, 0}) out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
  return out;
}

// A key frame given by its plain field names.
tarvine::AnimFrameInfoRef frame(const char* fields) {
  auto f = std::make_shared<tarvine::AnimFrameInfo>();
  f->copyAnim(Value::fromJson(fields));
  return f;
}

tarvine::AnimPartInfoRef track(const char* alias, std::initializer_list<const char*> frames) {
  auto p = std::make_shared<tarvine::AnimPartInfo>();
  p->alias = alias;
  for (const char* f : frames) p->frames.push_back(frame(f));
  return p;
}

// Pairs facings[i] with orders[i], so orders needs at least one row per facing, in the same
// sequence as the facings.
Value layerOf(const std::vector<int>& facings, const std::vector<std::vector<const char*>>& orders) {
  Value layer = Value::array();
  for (size_t i = 0; i < facings.size(); ++i) {
    Value order = Value::array();
    for (const char* alias : orders[i]) order.push(alias);
    layer.push(Value::map({{"facing", facings[i]}, {"order", order}}));
  }
  return layer;
}

}  // namespace

SampleWriter::SampleWriter(fs::path root) : root_(std::move(root)) {}

platform::ByteArrayRef SampleWriter::recordBlock(const std::vector<std::pair<std::string, Value>>& items) {
  auto block = ByteArray::create();
  // The items follow one another in a single container, which is then compressed as a whole and
  // not item by item.
  for (const auto& [id, json] : items)
    block->writeBytes(*tarvine::MergeFileItem::writeBytes(id, Value(tarvine::Json::encode(json)), false));
  block->compress();
  return block;
}

void SampleWriter::writeAll() {
  // Only the generator's own entries are removed, so other content of the root, such as the videos
  // folder, stays. Entries that do not exist yet are no error.
  for (const char* stale : {"material", "store", "conf", "manifest.json"}) fs::remove_all(root_ / stale);
  // Without this a second run on the same object would list the files of the first run again.
  files_.clear();
  writeBundle(character(CHARACTER_IDS[0], "阿明", 0x3366CC, 1.0));
  writeBundle(character(CHARACTER_IDS[1], "小红", 0xCC3344, 0.9));
  writeBundle(prop(PROP_ID, "木棍", 0x8B5A2B));
  writeActions();
  writeSceneTemplate();
  writeSounds();
  // Needs the voice-over file from writeSounds and throws if it is missing or empty.
  writeFilm();
  StoreSampleWriter(*this).write();
  writeConfig();
  writeManifest();
}

// Six parts on slots: the body holds sockets for the neck, shoulders and hip;
// head, arms and legs plug into them; the face is pasted onto the head's
// anchor (its top-left corner: the plug's point, in fractions of the face,
// puts the face in the middle of the head); the right hand is a socket for
// held props.
SampleWriter::BundleSpec SampleWriter::character(const std::string& id, const std::string& name, uint32_t tint,
                                                 double scale) const {
  BundleSpec s;
  s.id = id;
  s.name = name;
  s.scale = scale;
  // The first facing, 0, becomes the character's initial facing in writeBundle, and the rows of
  // the layer table below follow this sequence.
  s.facings.assign(FACINGS.begin(), FACINGS.end());
  // Each row gives alias, width, height, trim, whether the part narrows when turned, whether it is
  // stored turned, colour, cell ids and slots. A socket and its plug share a slot id. The face's
  // plug point lies outside the face: for 60 x 30 it is at (-20, -45), so with that point on the
  // head's corner the face covers 20 to 80 across and 45 to 75 down of the 100 x 100 head.
  s.parts = {
      {"body", 120, 160, 0, true, false, tint, {"1"},
       {{"neck", Slot::TYPE_SLOTTING, 0.5, 0.05}, {"shoulderL", Slot::TYPE_SLOTTING, 0.12, 0.12},
        {"shoulderR", Slot::TYPE_SLOTTING, 0.88, 0.12}, {"hip", Slot::TYPE_SLOTTING, 0.5, 0.95}}},
      {"head", 100, 100, 2, true, false, 0xF2C9A0, {"2", "3"}, {{"neck", Slot::TYPE_KEYWAY, 0.5, 0.95}}},
      {"face", 60, 30, 0, true, false, 0xE07A7A, {"4"}, {{"#head", Slot::TYPE_PASTE, -1.0 / 3, -1.5}}},
      {"armL", 30, 120, 0, false, false, mix(tint, 0xFFFFFF), {"5"}, {{"shoulderL", Slot::TYPE_KEYWAY, 0.5, 0.05}}},
      {"armR", 30, 120, 0, false, false, mix(tint, 0xFFFFFF), {"6"},
       {{"shoulderR", Slot::TYPE_KEYWAY, 0.5, 0.05}, {"hand", Slot::TYPE_SLOTTING, 0.5, 0.95}}},
      {"legs", 100, 140, 0, true, true, mix(tint, 0x000000), {ROTATED_CELL_ID}, {{"hip", Slot::TYPE_KEYWAY, 0.5, 0.05}}},
  };
  // Back to front per facing; the near arm comes last from the side.
  s.layer = layerOf(s.facings, {{"armL", "armR", "legs", "body", "head", "face"},
                                {"armL", "legs", "body", "head", "face", "armR"},
                                {"armL", "legs", "body", "head", "face", "armR"},
                                {"armL", "legs", "body", "face", "head", "armR"},
                                {"face", "armL", "armR", "legs", "body", "head"}});
  // Stays empty at scale 1, so the first character has no ratios; the second, at 0.9, gets a head
  // enlarged by 1.1.
  s.partRatios = Value::array();
  if (scale != 1.0)
    s.partRatios.push(Value::map({{"alias", "head"}, {"ox", 1}, {"oy", 1}, {"sx", 1.1}, {"sy", 1.1}}));
  return s;
}

SampleWriter::BundleSpec SampleWriter::prop(const std::string& id, const std::string& name, uint32_t color) const {
  BundleSpec s;
  s.id = id;
  s.name = name;
  s.scale = 1.0;
  s.facings.assign(PROP_FACINGS.begin(), PROP_FACINGS.end());
  // The plug "hand" fits the socket of that name on the characters' right arm. Its point (0.5,
  // 0.1) is repeated as the centre of the hold in writeAction, so the two have to change together.
  s.parts = {{"stick", 24, 140, 0, false, false, color, {"1"}, {{"hand", Slot::TYPE_KEYWAY, 0.5, 0.1}}}};
  s.layer = layerOf(s.facings, {{"stick"}});
  s.partRatios = Value::array();
  return s;
}

// Lays the cells out in rows from left to right, describes them for the engine and, unless an
// image of the same look exists, paints them. The key holds the first part's colour, the part
// count, the scale and the facing, for example "3368652/6/1.000000/90". It is enough because the
// other sizes and colours follow from these in character() and prop(); a new property that changes
// the picture without following from them has to join the key.
platform::ByteArrayRef SampleWriter::facingAtlas(const BundleSpec& spec, int facing) {
  // Materials drawn alike share their atlas image; only the description differs.
  std::string look = std::to_string(spec.parts.front().color) + "/" + std::to_string(spec.parts.size()) + "/" +
                     std::to_string(spec.scale) + "/" + std::to_string(facing);
  auto cached = atlasImages_.find(look);
  // With a cached image nothing is painted, so a 1 x 1 surface will do. The layout below still
  // runs, because the description needs the cell positions, and it gives the same positions as
  // when the image was painted.
  AtlasPainter painter(cached == atlasImages_.end() ? kAtlasWidth : 1, cached == atlasImages_.end() ? kAtlasHeight : 1);
  auto facingInfo = std::make_shared<tarvine::FacingAtlasInfo>();
  facingInfo->index = static_cast<uint32_t>(facing);
  double cursorX = 0, cursorY = 0, rowHeight = 0;
  // Width factor of the parts that narrow: 1 at 0 and 180, about 0.88 at 45 and 135, and 0.6 at
  // 90.
  const double narrow = 0.6 + 0.4 * std::fabs(std::cos(facing * M_PI / 180));
  for (const auto& part : spec.parts) {
    auto partInfo = std::make_shared<tarvine::PartAtlasInfo>();
    partInfo->alias = part.alias;
    // Original sizes include the border that trimming removes; the trim itself is not scaled. The
    // first character's head at facing 0 is 100 x 100 originally and 96 x 96 in the atlas, with an
    // offset of 2 on both axes.
    const double originalWidth = std::round(part.width * (part.narrows ? narrow : 1) * spec.scale);
    const double originalHeight = std::round(part.height * spec.scale);
    const double width = originalWidth - 2 * part.trim;
    const double height = originalHeight - 2 * part.trim;
    // A turned cell takes up its height across and its width down, so legs of 100 x 140 fill 140 x
    // 100 of the atlas. Cell and picture still get the unturned size together with the rotated
    // flag.
    const double storedWidth = part.rotated ? height : width;
    const double storedHeight = part.rotated ? width : height;
    for (size_t i = 0; i < part.cellIds.size(); ++i) {
      // Starts a new row below the tallest cell of the current one. For the first character at
      // facing 0 the cursor stands at 456 after the right arm; the legs need 140 more, which
      // passes 512, so they go to x 0, y 160 + 4 = 164.
      if (cursorX + storedWidth > kAtlasWidth) {
        cursorX = 0;
        cursorY += rowHeight + kPadding;
        rowHeight = 0;
      }
      // A layout that passes the bottom edge stops the run instead of giving a cut-off image.
      if (cursorY + storedHeight > kAtlasHeight) throw std::logic_error("sample atlas too small");
      auto cell = std::make_shared<tarvine::PartCellInfo>();
      cell->id = part.cellIds[i];
      cell->x = cursorX;
      cell->y = cursorY;
      cell->width = width;
      cell->height = height;
      cell->ox = part.trim;
      cell->oy = part.trim;
      cell->originalWidth = originalWidth;
      cell->originalHeight = originalHeight;
      cell->rotated = part.rotated;
      // The first id of a part is its default cell; for the head that is the one with open eyes.
      cell->normal = i == 0;
      for (const auto& slot : part.slots)
        cell->links.push_back(std::make_shared<Slot>(slot.id, slot.type, tarvine::MxPoint(slot.x, slot.y, 0)));
      partInfo->cells.push_back(cell);

      CellPicture picture;
      picture.x = cursorX;
      picture.y = cursorY;
      picture.width = width;
      picture.height = height;
      picture.rotated = part.rotated;
      picture.color = part.color;
      picture.facing = facing;
      picture.isHead = std::string(part.alias) == "head";
      // The head's second cell, "3", is the blinking one that the walk's head track switches to.
      picture.eyesClosed = picture.isHead && i == 1;
      if (cached == atlasImages_.end()) painter.draw(picture);

      cursorX += storedWidth + kPadding;
      rowHeight = std::max(rowHeight, storedHeight);
    }
    facingInfo->parts.push_back(partInfo);
  }
  auto atlas = std::make_shared<tarvine::BundleAtlasInfo>();
  atlas->index = 0;
  atlas->facings.push_back(facingInfo);
  tarvine::TextureAtlasesInfo description;
  description.id = spec.id;
  description.atlases.push_back(atlas);

  // The surface is encoded only now that the cells are painted. Pointing cached at the new entry
  // lets the lines below read the PNG from the map in both cases.
  if (cached == atlasImages_.end()) cached = atlasImages_.emplace(look, painter.png()).first;
  const std::vector<uint8_t>& png = cached->second;
  ByteArray image(png.data(), png.size());
  return tarvine::AtlasContainer::pack(image, description.toJSON());
}

// Writes the record block of a character or prop and then one atlas file per facing. The spec
// needs at least one facing, since the first one is taken as the initial facing.
void SampleWriter::writeBundle(const BundleSpec& spec) {
  tarvine::BundleInfo info;
  info.id = spec.id;
  info.templateId = "100000000000000000001";
  info.name = spec.name;
  info.gravity = 5;
  info.initZoom = 1;
  info.initFacing = spec.facings.front();
  // In these specs only characters have several facings, so props stay without an initial action.
  if (spec.facings.size() > 1) info.initAnim = LOOPED_ACTION_ID;
  info.layer = spec.layer;
  info.pixels = Value::array({static_cast<int>(IMAGE_PIXEL)});
  for (size_t i = 0; i < spec.partRatios.length(); ++i) {
    auto r = std::make_shared<tarvine::PartRatio>();
    r->copyJSON(spec.partRatios.at(i));
    info.partRatios.push_back(r);
  }
  writeFile("material/" + recordBlockPath(spec.id), recordBlock({{spec.id, info.toJSON()}})->vector());
  for (int facing : spec.facings)
    writeFile("material/" + facingAtlasPath(spec.id, facing), facingAtlas(spec, facing)->vector());
}

namespace {

// An action of the first character, shown the same way in every sample facing.
tarvine::AnimInfo action(const std::string& id, const std::string& label, bool looped,
                         std::vector<tarvine::AnimFrameInfoRef> (*frames)(),
                         std::vector<tarvine::AnimPartInfoRef> (*parts)()) {
  tarvine::AnimInfo a;
  a.id = id;
  a.makever = 1;
  a.label = label;
  a.speed = 5;
  a.looped = looped;
  a.finality = !looped;
  a.frameRate = 30;
  // Names the first character, though the sample film has the second one do the lift. The tracks
  // refer to parts by alias, and both characters have the same aliases.
  a.bundleId = CHARACTER_IDS[0];
  for (int facing : FACINGS) {
    auto f = std::make_shared<tarvine::AnimFacingInfo>();
    f->facing = facing;
    // frames and parts are functions so that each facing gets newly made frame and track objects
    // instead of sharing them with the other facings.
    f->frames = frames();
    f->parts = parts();
    a.facings.push_back(f);
  }
  return a;
}

}  // namespace

void SampleWriter::writeActions() {
  writeAction(LOOPED_ACTION_ID, "走路", true);
  writeAction(FINAL_ACTION_ID, "举起", false);
}

// A looped, movable walk with swinging arms and legs and a blink; or a final
// lift of the right arm that holds the prop.
void SampleWriter::writeAction(const std::string& id, const std::string& label, bool walks) {
  // The id and label only name the result; the movement is the same for every action of its kind.
  // In both kinds the durations of each track add up to 30, as do those of the main frames, so all
  // of them end together: 15 + 15 for the limbs of the walk, 25 + 5 for its blink, 10 + 20 for the
  // lifted arm.
  if (walks) {
    tarvine::AnimInfo walk = action(
      id, label, true,
      [] { return std::vector{frame(R"({"duration":15})"), frame(R"({"duration":15,"oy":-0.01})")}; },
      [] {
        return std::vector{track("armL", {R"({"rotate":20,"duration":15})", R"({"rotate":-20,"duration":15})"}),
                           track("armR", {R"({"rotate":-20,"duration":15})", R"({"rotate":20,"duration":15})"}),
                           track("legs", {R"({"chamferX":6,"duration":15,"transition":"easeInOut"})",
                                          R"({"chamferX":-6,"duration":15,"transition":"easeInOut"})"}),
                           track("head", {R"({"cell":"2","duration":25,"tweenType":"none"})",
                                          R"({"cell":"3","duration":5,"tweenType":"none"})"})};
      });
    walk.movable = true;
    walk.range = 0.2;
    // One second, in step with the total of 30 at the frame rate of 30 set in action().
    walk.duration = 1;
    writeFile("material/" + recordBlockPath(id), recordBlock({{id, walk.toJSON()}})->vector());
    return;
  }
  tarvine::AnimInfo lift = action(
      id, label, false,
      [] { return std::vector{frame(R"({"duration":10})"), frame(R"({"duration":20,"tweenType":"none"})")}; },
      [] {
        // The arm takes the prop ("effects" names the hold) and the prop's own
        // track shows it, as the holds of real actions do.
        return std::vector{track("armR", {R"({"duration":10,"effects":"H1"})",
                                          R"({"rotate":-150,"duration":20,"tweenType":"none","effects":"H1"})"}),
                           track("head", {R"({"cell":"2","duration":30,"tweenType":"none"})"}),
                           track("H1", {R"({"duration":30,"tweenType":"none"})"})};
      });
  // Ties the prop to the arm. The alias "H1" has to match the "effects" of the arm's frames and
  // the alias of the prop's own track, and the film's heldProp() uses the same part, alias, id and
  // facing.
  auto hold = std::make_shared<tarvine::AnimHoldInfo>();
  hold->partAlias = "armR";
  hold->alias = "H1";
  hold->id = PROP_ID;
  hold->facing = 0;
  hold->centerx = 0.5;
  hold->centery = 0.1;
  lift.holds.push_back(hold);

  writeFile("material/" + recordBlockPath(id), recordBlock({{id, lift.toJSON()}})->vector());
}

void SampleWriter::writeSceneTemplate() { writeScene(SCENE_TEMPLATE_ID, 0x87CEEB, CHARACTER_IDS[0], CHARACTER_IDS[1]); }

// Places, scales and facings repeat those of the first step in SampleFilm's story(), so a change
// here belongs there too. The prop is the same in every scene; only the two characters and the
// colour vary.
void SampleWriter::writeScene(const std::string& id, uint32_t color, const std::string& first,
                              const std::string& second) {
  tarvine::SceneInfo scene;
  scene.id = id;
  scene.color = color;
  scene.camera = Value::map({{"x", 0}, {"y", 0}, {"z", SAMPLE_CAMERA_Z}, {"focal", SAMPLE_CAMERA_FOCAL}});
  scene.bundles.push(Value::map({{"id", first},
                                 {"facing", 90},
                                 {"scale", 0.8},
                                 {"point", Value::array({0.45, 0.2, 0})},
                                 {"a", Value::array({LOOPED_ACTION_ID, 5})}}));
  // Facing 270 has no atlas of its own; the film's folded() maps it to 360 - 270 = 90. The empty
  // "a" leaves this character without an action, while the first one walks.
  scene.bundles.push(Value::map({{"id", second},
                                 {"facing", 270},
                                 {"scale", 0.72},
                                 {"point", Value::array({0.95, 0.2, 0})},
                                 {"a", Value::array()}}));
  scene.bundles.push(Value::map({{"id", PROP_ID}, {"facing", 0}, {"scale", 1}, {"point", Value::array({0.7, 0.4, 0.1})}}));
  writeFile("material/" + recordBlockPath(id), recordBlock({{id, scene.toJSON()}})->vector());
}

void SampleWriter::writeSounds() {
  // The music lies in its own material folder, the voice-over in the folder of the film that uses
  // it.
  const std::pair<std::string, std::pair<int, double>> tones[] = {
      {"material/" + musicPath(MUSIC_ID), {440, MUSIC_SECONDS}},
      {"material/" + voiceOverPath(FILM_ID, VOICE_OVER_ID), {660, VOICE_OVER_SECONDS}}};
  for (const auto& [relative, tone] : tones) {
    fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    ToneEncoder::writeTone(path.string(), tone.first, tone.second);
    // The encoder writes the file itself, bypassing writeFile, so the folder and the manifest
    // entry are taken care of here.
    files_.push_back(relative);
  }
}

// The film carries the voice-over that writeSounds encoded.
void SampleWriter::writeFilm() {
  std::ifstream in(root_ / "material" / voiceOverPath(FILM_ID, VOICE_OVER_ID), std::ios::binary);
  std::vector<uint8_t> voice((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened also reads as empty, so this one check covers both cases.
  if (voice.empty()) throw std::runtime_error("the voice-over of the sample film is missing");
  auto local = SampleFilm::localForm(std::make_shared<ByteArray>(std::move(voice)));
  // The engine first builds the film in its local form, which is then converted to the download
  // form; only the latter reaches the disk.
  writeFile("material/" + filmPath(FILM_ID), SampleFilm::downloadForm(*local)->vector());
}

void SampleWriter::writeConfig() {
  // The absolute path makes the URL independent of the working folder, but ties the configuration
  // to this place: after moving the tree it has to be generated again.
  Value config = Value::map({{"loadMaterialUrl", "file://" + fs::absolute(root_ / "material").lexically_normal().string()},
                             {"imagePixel", static_cast<int>(IMAGE_PIXEL)},
                             {"textureFlag", "00"},
                             {"textureSuffix", ".png"},
                             {"fullFrameRate", 60},
                             {"frameRate", 30},
                             {"uiFrameRate", 30},
                             {"focal", 10},
                             {"autoSaveInterval", 60},
                             {"urlCache", true}});
  writeText("conf/config.development.json", config.toJson(true));
}

void SampleWriter::writeManifest() {
  // Sorting a copy makes the manifest's list independent of the order in which the files were
  // written.
  std::vector<std::string> sorted = files_;
  std::sort(sorted.begin(), sorted.end());
  Value files = Value::array();
  for (const auto& f : sorted) files.push(f);
  Value characters = Value::array();
  for (const char* id : CHARACTER_IDS) characters.push(id);
  Value facings = Value::array();
  for (int f : FACINGS) facings.push(f);
  Value manifest = Value::map({{"materialRoot", "material"},
                               {"imagePixel", static_cast<int>(IMAGE_PIXEL)},
                               {"sceneTemplate", SCENE_TEMPLATE_ID},
                               {"characters", characters},
                               {"facings", facings},
                               {"loopedAction", LOOPED_ACTION_ID},
                               {"finalAction", FINAL_ACTION_ID},
                               {"prop", PROP_ID},
                               {"cameraMove", CAMERA_MOVE_ID},
                               {"music", MUSIC_ID},
                               {"film", FILM_ID},
                               {"voiceOver", VOICE_OVER_ID},
                               {"files", files}});
  std::string text = manifest.toJson(true);
  fs::create_directories(root_);
  // Written directly and not through writeFile: the list is already fixed in the text, so the
  // manifest does not list itself.
  std::ofstream(root_ / "manifest.json", std::ios::binary) << text;
}

// Creates missing folders, replaces an existing file and adds the path to files_ only after the
// write went through. A path written twice is listed twice.
void SampleWriter::writeFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
  fs::path path = root_ / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so it is caught here too.
  if (!out) throw std::runtime_error("cannot write " + path.string());
  files_.push_back(relative);
}

void SampleWriter::writeText(const std::string& relative, const std::string& text) {
  // The text goes out byte for byte in binary mode, so line ends and the Chinese titles stay as
  // they are.
  writeFile(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace samplegen
