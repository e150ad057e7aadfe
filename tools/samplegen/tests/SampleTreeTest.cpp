/*
 * Loads the generated sample materials from disk through the engine's model classes and checks
 * that ids, parts, slots, facings, actions, scenes, sounds and settings fit together. Files come
 * in as raw bytes; record blocks are then sorted into maps by id, and facing atlases are split
 * into an image and a JSON description. The damaged-file test feeds cut or altered copies through
 * the same helpers and expects a particular exception at each layer. The last test writes a second
 * tree and compares it with the first byte for byte. Only the configuration singleton is shared
 * between tests, so its user resets it before and after.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <mpg123.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/foundation/Json.h"
#include "engine/model/AnimInfo.h"
#include "engine/model/AtlasContainer.h"
#include "engine/model/BundleInfo.h"
#include "engine/model/BundleTextureAtlas.h"
#include "engine/model/ConfigInfo.h"
#include "engine/model/MergeFileBlock.h"
#include "engine/model/SceneInfo.h"
#include "engine/model/TextureAtlasesInfo.h"
#include "platform/runtime/PNGCodec.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/samplegen/SampleWriter.h"

namespace fs = std::filesystem;
using platform::ByteArray;
using platform::ByteArrayRef;
using platform::Value;

namespace {

// A file that cannot be opened gives an empty array, not an error, so a wrong path shows up later,
// when the bytes are decoded. Binary mode keeps line-ending translation away from compressed data.
ByteArrayRef readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::make_shared<ByteArray>(std::move(bytes));
}

ByteArrayRef material(const std::string& relative) { return readFile(fs::path(samplegen::materialRoot()) / relative); }

// The records of a record block, as the asset store reads them.
struct Records {
  std::map<std::string, tarvine::BundleInfoRef> bundles;
  std::map<std::string, tarvine::AnimInfoRef> actions;
  std::map<std::string, tarvine::SceneInfoRef> scenes;
};

// Unpacks a compressed block and turns each item into the model class its type code calls for.
// Exceptions from inflating, container parsing and JSON decoding pass straight through, which the
// damaged-file test depends on. Items with another type code are skipped without a message.
Records readBlock(const ByteArray& bytes) {
  Records r;
  auto block = tarvine::MergeFileBlock::fromCompressed(bytes);
  for (const auto& id : block->listFileIds()) {
    auto item = block->getFileBlock(id);
    // An empty item is treated as an empty map, so its record still appears under its id and the
    // JSON decoder never sees empty text.
    Value json = item->isEmpty() ? Value::map() : tarvine::Json::decode(item->content->toString());
    std::string type = item->type.value_or("");
    // Four type codes share one class, which is why characters and props are both looked up in
    // bundles.
    if (type == "20" || type == "21" || type == "22" || type == "23") {
      auto b = std::make_shared<tarvine::BundleInfo>();
      b->copyJSON(json);
      r.bundles[id] = b;
    } else if (type == "93") {
      auto a = std::make_shared<tarvine::AnimInfo>();
      a->copyJSON(json);
      r.actions[id] = a;
    } else if (type == "92") {
      auto s = std::make_shared<tarvine::SceneInfo>();
      s->copyJSON(json);
      r.scenes[id] = s;
    }
  }
  return r;
}

// Pixels lie row by row without padding, one 32-bit value each, with alpha in the top byte. Width
// and height stay 0 when decoding failed.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  // Does no range check, so callers compare with width and height first. In an image 512 wide, x 3
  // and y 2 give index 2 * 512 + 3 = 1027.
  uint8_t alphaAt(int x, int y) const { return argb[static_cast<size_t>(y) * width + x] >> 24; }
};

// Decodes with cairo directly, giving a second opinion beside the PNGCodec used in a later test.
// Undecodable input gives an image of width 0 instead of an exception.
Image decodePng(const ByteArray& png) {
  // Cairo asks for the data in pieces, so the read position has to survive from one callback to
  // the next.
  struct Reader {
    const ByteArray* bytes;
    size_t at = 0;
  } reader{&png};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) -> cairo_status_t {
        auto* r = static_cast<Reader*>(closure);
        // A request reaching past the end is refused whole, not partly filled; cairo then hands
        // back a surface in an error state.
        if (r->at + length > r->bytes->length()) return CAIRO_STATUS_READ_ERROR;
        std::copy(r->bytes->data() + r->at, r->bytes->data() + r->at + length, data);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  Image img;
  // Cairo returns a surface object even on failure, so the status tells success from error and the
  // destroy call below is right in both cases.
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    img.width = cairo_image_surface_get_width(s);
    img.height = cairo_image_surface_get_height(s);
    // The stride is in bytes and may be larger than four times the width, so each row start is
    // computed in bytes before the cast to 32-bit pixels.
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) img.argb.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
  }
  cairo_surface_destroy(s);
  return img;
}

// Returns -1 when the file cannot be opened, scanned or measured, which lies far outside the
// tolerance the callers allow.
double mp3Seconds(const fs::path& path) {
  mpg123_init();
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  double seconds = -1;
  // The scan walks through the whole file, so the length read afterwards is counted and not
  // estimated from the bit rate.
  if (h && mpg123_open(h, path.c_str()) == MPG123_OK && mpg123_scan(h) == MPG123_OK) {
    long rate = 0;
    int channels = 0, encoding = 0;
    mpg123_getformat(h, &rate, &channels, &encoding);
    off_t samples = mpg123_length(h);
    // The length counts samples per channel, so the channel count plays no part: 88200 samples at
    // a rate of 44100 are 2 seconds, mono or stereo.
    if (rate > 0 && samples > 0) seconds = static_cast<double>(samples) / rate;
    mpg123_close(h);
  }
  mpg123_delete(h);
  return seconds;
}

}  // namespace

// The loop goes from the manifest to the disk: each listed path must be a regular file under the
// samples folder. The literal paths below pin the layout, so a change in the path functions cannot
// pass by agreeing with itself.
TEST(SampleTreeTest, ManifestListsEveryFileInTheIdLayout) {
  auto manifestBytes = readFile(fs::path(samplegen::samplesDir()) / "manifest.json");
  Value manifest = Value::fromJson(manifestBytes->toString());
  EXPECT_EQ(manifest.get("imagePixel").toNumber(), 600);
  Value files = manifest.get("files");
  ASSERT_GT(files.length(), 15u);
  for (size_t i = 0; i < files.length(); ++i)
    EXPECT_TRUE(fs::is_regular_file(fs::path(samplegen::samplesDir()) / files.at(i).toString())) << files.at(i).toString();
  // The 21 digits of an id split into folders of two, four times four, and three digits.
  EXPECT_EQ(samplegen::recordBlockPath("200000000000000000001"), "20/0000/0000/0000/0000/001/c.z");
  // The facing is padded to three digits and followed by 0600, so 45 gives 0450600 and, in the
  // name checked below, 5 gives 0050600.
  EXPECT_EQ(samplegen::facingAtlasPath("200000000000000000001", 45), "20/0000/0000/0000/0000/001/00/0450600_0.png");
  EXPECT_EQ(samplegen::musicPath(samplegen::MUSIC_ID), "30/0000/0000/0000/0000/001/20/0600.mp3");
  EXPECT_EQ(samplegen::voiceOverPath(samplegen::FILM_ID, samplegen::VOICE_OVER_ID),
            "90/0000/0000/0000/0000/001/10/0600/A00000000000000000001.mp3");
  EXPECT_EQ(samplegen::facingAtlasName("200000000000000000001", 5), "200000000000000000001_0050600.xmlpng");
}

// The facing loop has to finish before the part checks, because each pass adds one facing to the
// part list held by the bundle.
TEST(SampleTreeTest, CharactersLoadWithPartsSlotsAndFacings) {
  for (const char* id : samplegen::CHARACTER_IDS) {
    SCOPED_TRACE(id);
    Records records = readBlock(*material(samplegen::recordBlockPath(id)));
    ASSERT_EQ(records.bundles.count(id), 1u);
    auto bundle = records.bundles[id];
    EXPECT_EQ(bundle->id, id);
    EXPECT_EQ(bundle->initAnim, samplegen::LOOPED_ACTION_ID);
    EXPECT_EQ(bundle->facings().toJson(), "[0,45,90,135,180]");
    EXPECT_EQ(bundle->getLayerByFacing(90).length(), samplegen::PART_ALIASES.size());

    for (int facing : samplegen::FACINGS) {
      SCOPED_TRACE(facing);
      auto contents = tarvine::AtlasContainer::unpack(*material(samplegen::facingAtlasPath(id, facing)));
      tarvine::TextureAtlasesInfo description;
      description.copyJSON(contents.atlasData);
      EXPECT_EQ(description.id, id);
      auto atlas = description.getTextureAtlasByIndex(0);
      ASSERT_TRUE(atlas);
      // The lookup takes the degree itself, such as 45, and not a position in the list.
      ASSERT_TRUE(atlas->getFacingByIndex(static_cast<uint32_t>(facing)));
      // Merges this atlas into bundle->partInfos. After all passes there is still one entry per
      // alias, each with a facing from every atlas, as checked after the loop.
      atlas->toPartInfos(samplegen::facingAtlasName(id, facing), bundle->partInfos);

      Image image = decodePng(*contents.image);
      ASSERT_EQ(image.width, 512);
      int rotated = 0;
      for (const auto& part : atlas->facings[0]->parts) {
        for (const auto& cell : part->cells) {
          rotated += cell->rotated;
          // A rotated cell lies on its side in the atlas, so its footprint swaps the two sizes: a
          // cell 30 wide and 80 high covers 80 by 30 pixels.
          double w = cell->rotated ? cell->height : cell->width;
          double h = cell->rotated ? cell->width : cell->height;
          ASSERT_LE(cell->x + w, image.width);
          ASSERT_LE(cell->y + h, image.height);
          // An opaque centre pixel shows that the description points at drawn art and not at an
          // empty area. The two bounds are asserted first because alphaAt does not check them.
          EXPECT_EQ(image.alphaAt(static_cast<int>(cell->x + w / 2), static_cast<int>(cell->y + h / 2)), 255)
              << *part->alias;
          // The original width counts the margin ox on both sides: width 40 with ox 5 gives 50.
          EXPECT_EQ(cell->originalWidth, cell->width + 2 * cell->ox);
        }
      }
      // Exactly one cell per atlas is rotated, so the swapped sizes above are exercised for every
      // facing.
      EXPECT_EQ(rotated, 1);
    }

    ASSERT_EQ(bundle->partInfos.size(), samplegen::PART_ALIASES.size());
    std::map<std::string, tarvine::PartInfoRef> parts;
    // Keyed by alias so that the checks below do not depend on the order of the parts.
    for (const auto& p : bundle->partInfos) parts[*p->alias] = p;
    for (const auto& p : bundle->partInfos) {
      ASSERT_EQ(p->facings.size(), samplegen::FACINGS.size());
      for (const auto& f : p->facings) ASSERT_TRUE(f->getDefaultCell());
    }
    // Sockets on the body fit the plugs of head, arms and legs; the face is pasted on the head's anchor.
    auto bodyCell = parts["body"]->getFacingInfoByDegree(90)->getDefaultCell();
    // One matching pair is enough for a plug: each of its slots is tried against each body socket
    // and the results are combined with or.
    for (const char* plug : {"head", "armL", "armR", "legs"}) {
      bool fits = false;
      for (const auto& slot : parts[plug]->getFacingInfoByDegree(90)->getDefaultCell()->links)
        for (const auto& socket : bodyCell->links) fits |= socket->isMatch(*slot);
      EXPECT_TRUE(fits) << plug;
    }
    auto paste = parts["face"]->getFacingInfoByDegree(0)->getDefaultCell()->getSlotById("#head");
    ASSERT_TRUE(paste);
    EXPECT_EQ(paste->type(), tarvine::Slot::TYPE_PASTE);
    EXPECT_TRUE(parts["armR"]->facings[0]->getDefaultCell()->getSlotById("hand"));
    // Index 2 is the 90 degree facing, as the list of degrees below shows.
    EXPECT_EQ(parts["head"]->facings[2]->cells.size(), 2u);

    // Adds the mirrored facings after the five stored ones: 45 becomes 360 - 45 = 315, 90 becomes
    // 270 and 135 becomes 225, while 0 and 180 gain no partner. It changes the part, so it comes
    // after the checks on stored facings.
    parts["head"]->generateReverseFacings();
    std::vector<int> degrees;
    for (const auto& f : parts["head"]->facings) degrees.push_back(f->degree);
    EXPECT_EQ(degrees, (std::vector<int>{0, 45, 90, 135, 180, 315, 270, 225}));
  }
}

TEST(SampleTreeTest, FacingAtlasesHandOutTheirNamedRegions) {
  const char* id = samplegen::CHARACTER_IDS[1];
  for (int facing : samplegen::FACINGS) {
    SCOPED_TRACE(facing);
    auto contents = tarvine::AtlasContainer::unpack(*material(samplegen::facingAtlasPath(id, facing)));
    auto bitmap = platform::PNGCodec::decode(*contents.image);
    ASSERT_TRUE(bitmap);
    tarvine::TextureAtlasesInfo description;
    description.copyJSON(contents.atlasData);
    auto info = description.getTextureAtlasByIndex(0);
    tarvine::BundleTextureAtlas atlas(platform::Texture::fromBitmapData(*bitmap), info, bitmap);
    // Region names consist of the facing, a hash sign and the cell id, so "45#2" is cell 2 at 45
    // degrees and the prefix alone selects one facing.
    std::string prefix = std::to_string(facing) + "#";
    EXPECT_EQ(atlas.getNames(prefix).size(), 7u);  // six parts, the head with two cells
    auto legs = info->facings[0]->getPartByAlias("legs")->cells[0];
    // The rotated cell belongs to the legs. A region keeps the size it has in the atlas, so its
    // width equals the height of the cell and the other way round.
    auto region = atlas.getRegion(prefix + samplegen::ROTATED_CELL_ID);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->width, legs->height);
    EXPECT_EQ(region->height, legs->width);
    EXPECT_EQ(atlas.bitmapData(), bitmap);
    // Cell 2 is the head's first cell and is not the rotated one, so the widths compare directly.
    EXPECT_EQ(atlas.getTexture(prefix + "2")->width(), info->facings[0]->getPartByAlias("head")->cells[0]->width);
  }
}

TEST(SampleTreeTest, PropLoadsWithItsOneFacing) {
  Records records = readBlock(*material(samplegen::recordBlockPath(samplegen::PROP_ID)));
  // at() throws for a missing id, which fails the test here instead of handing a null record to
  // the next line.
  auto prop = records.bundles.at(samplegen::PROP_ID);
  EXPECT_EQ(prop->facings().toJson(), "[0]");
  auto contents = tarvine::AtlasContainer::unpack(*material(samplegen::facingAtlasPath(samplegen::PROP_ID, 0)));
  tarvine::TextureAtlasesInfo description;
  description.copyJSON(contents.atlasData);
  auto parts = description.getTextureAtlasByIndex(0)->toPartInfos("prop");
  ASSERT_EQ(parts.size(), 1u);
  // The characters' armR part carries a slot with the same id, "hand".
  EXPECT_EQ(parts[0]->facings[0]->getDefaultCell()->getSlotById("hand")->type(), tarvine::Slot::TYPE_KEYWAY);
}

// Covers the two opposite kinds of action: one that loops and moves, and one that ends in a final
// pose while holding the prop.
TEST(SampleTreeTest, ActionsLoopOrEndWithTracksAndAHold) {
  auto walk = readBlock(*material(samplegen::recordBlockPath(samplegen::LOOPED_ACTION_ID)))
                  .actions.at(samplegen::LOOPED_ACTION_ID);
  EXPECT_TRUE(walk->looped);
  EXPECT_FALSE(walk->finality);
  EXPECT_TRUE(walk->isMovable());
  EXPECT_EQ(walk->bundleId, samplegen::CHARACTER_IDS[0]);
  ASSERT_EQ(walk->facings.size(), samplegen::FACINGS.size());
  // 270 and 315 lie outside the sample facings 0 to 180, so these lookups check that an action
  // also answers for the mirrored side.
  ASSERT_TRUE(walk->getFrames(270));
  EXPECT_EQ(walk->getFrames(270)->size(), 2u);
  auto head = walk->getAnimPartInfo(315, "head");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->frames[1]->cell, "3");
  EXPECT_EQ(head->frames[1]->tweenType, "none");
  EXPECT_EQ(walk->getAnimPartInfo(90, "armL")->frames[0]->rotate, 20);

  auto lift = readBlock(*material(samplegen::recordBlockPath(samplegen::FINAL_ACTION_ID)))
                  .actions.at(samplegen::FINAL_ACTION_ID);
  EXPECT_FALSE(lift->looped);
  EXPECT_TRUE(lift->finality);
  ASSERT_EQ(lift->holds.size(), 1u);
  EXPECT_EQ(lift->holds[0]->partAlias, "armR");
  EXPECT_EQ(lift->holds[0]->id, samplegen::PROP_ID);
  // back() takes the last frame, the pose in which this action ends.
  EXPECT_EQ(lift->getAnimPartInfo(0, "armR")->frames.back()->rotate, -150);
}

TEST(SampleTreeTest, SceneTemplatePlacesTheMaterials) {
  auto scene = readBlock(*material(samplegen::recordBlockPath(samplegen::SCENE_TEMPLATE_ID)))
                   .scenes.at(samplegen::SCENE_TEMPLATE_ID);
  EXPECT_EQ(scene->color, 0x87CEEBu);
  Value infos = scene->getBundleInfos();
  ASSERT_EQ(infos.length(), 3u);
  EXPECT_EQ(infos.at(0).get("id").toString(), samplegen::CHARACTER_IDS[0]);
  EXPECT_EQ(infos.at(0).get("a").at(0).toString(), samplegen::LOOPED_ACTION_ID);
  EXPECT_EQ(infos.at(1).get("facing").toNumber(), 270);
  EXPECT_EQ(infos.at(2).get("id").toString(), samplegen::PROP_ID);
  EXPECT_EQ(scene->camera.get("focal").toNumber(), 10);
  // Twice the focal distance away: characters at depth 0 show at their own size.
  EXPECT_EQ(scene->camera.get("z").toNumber(), 20);
}

TEST(SampleTreeTest, SoundsCameraMoveAndConfiguration) {
  fs::path root = samplegen::materialRoot();
  // MP3 data comes in whole frames and encoders add padding, so the length can only be compared
  // within a tolerance.
  EXPECT_NEAR(mp3Seconds(root / samplegen::musicPath(samplegen::MUSIC_ID)), samplegen::MUSIC_SECONDS, 0.1);
  EXPECT_NEAR(mp3Seconds(root / samplegen::voiceOverPath(samplegen::FILM_ID, samplegen::VOICE_OVER_ID)),
              samplegen::VOICE_OVER_SECONDS, 0.1);

  Value list = Value::fromJson(readFile(fs::path(samplegen::samplesDir()) / "store/featured.camera.json")->toString());
  Value move = list.get("data").at(0).get("coms").at(0);
  EXPECT_EQ(move.get("id").toString(), samplegen::CAMERA_MOVE_ID);
  EXPECT_EQ(move.get("extdata").get("duration").toNumber(), samplegen::CAMERA_MOVE_DURATION);
  EXPECT_EQ(decodePng(*material(samplegen::thumbnailPath(samplegen::CAMERA_MOVE_ID))).width, 64);

  // The first reset drops settings left by an earlier test, the second keeps these from reaching a
  // later one. The checks in between use EXPECT, so a failed one still gets to the second reset.
  tarvine::ConfigInfo::resetInstance();
  auto config = tarvine::ConfigInfo::instance();
  config->copyJSON(Value::fromJson(readFile(fs::path(samplegen::samplesDir()) / "conf/config.development.json")->toString()));
  EXPECT_EQ(config->imagePixel, 600u);
  // rfind with position 0 looks only at the start of the text, so 0 means the URL begins with the
  // prefix. A missing URL becomes empty text and fails.
  EXPECT_EQ(config->loadMaterialUrl.value_or("").rfind("file:///", 0), 0u);
  tarvine::ConfigInfo::resetInstance();
}

TEST(SampleTreeTest, BrokenOrTruncatedFilesFailClearly) {
  auto block = material(samplegen::recordBlockPath(samplegen::CHARACTER_IDS[0]));
  ByteArray truncatedBlock(block->data(), block->length() / 2);
  EXPECT_THROW(readBlock(truncatedBlock), platform::CompressionError);
  // A block that inflates but whose container is cut inside its item.
  ByteArray inner(block->vector());
  inner.uncompress();
  ByteArray cut(inner.data(), inner.length() - 10);
  // Compressed again so that inflating succeeds and the short container is what raises the error.
  cut.compress();
  EXPECT_THROW(readBlock(cut), platform::EOFError);
  // A block whose record is not JSON.
  auto notJson = tarvine::MergeFileItem::writeBytes("200000000000000000009", Value("{\"init\":"), false);
  // The container and its compression are sound here, so only the JSON text that stops after a
  // colon can fail.
  notJson->compress();
  EXPECT_THROW(readBlock(*notJson), platform::JsonError);

  auto atlas = material(samplegen::facingAtlasPath(samplegen::CHARACTER_IDS[0], 45));
  ByteArray truncatedAtlas(atlas->data(), atlas->length() - 3);
  EXPECT_THROW(tarvine::AtlasContainer::unpack(truncatedAtlas), tarvine::AtlasContainer::FormatError);
  // Unpacking succeeds without the first 100 bytes but not without the last three, so the tail is
  // what it needs whole. The damage to the image shows only on decoding, as width 0.
  ByteArray headless(atlas->data() + 100, atlas->length() - 100);
  EXPECT_NO_THROW(tarvine::AtlasContainer::unpack(headless));  // only the image is cut
  EXPECT_EQ(decodePng(*tarvine::AtlasContainer::unpack(headless).image).width, 0);
  ByteArray lying(atlas->vector());
  // Changes one byte near the end and keeps the length, so the error comes from what the tail says
  // and not from a short file.
  lying.vector()[lying.length() - 4] = 0x40;
  EXPECT_THROW(tarvine::AtlasContainer::unpack(lying), tarvine::AtlasContainer::FormatError);

  auto config = readFile(fs::path(samplegen::samplesDir()) / "conf/config.development.json");
  EXPECT_THROW(Value::fromJson(config->toString().substr(0, 20)), platform::JsonError);
}

// Output has to depend on nothing that varies between runs, such as the time or random numbers.
// The manifests are compared first because the new one supplies the list of files for the loop.
TEST(SampleTreeTest, WritingAgainGivesTheSameBytes) {
  fs::path again = fs::path(ANIMORA_TEST_OUTPUT_DIR) / "samples";
  samplegen::SampleWriter(again).writeAll();
  Value manifest = Value::fromJson(readFile(again / "manifest.json")->toString());
  EXPECT_EQ(readFile(again / "manifest.json")->vector(),
            readFile(fs::path(samplegen::samplesDir()) / "manifest.json")->vector());
  Value files = manifest.get("files");
  for (size_t i = 0; i < files.length(); ++i) {
    std::string f = files.at(i).toString();
    if (f.rfind("conf/", 0) == 0) continue;  // names its own folder
    EXPECT_EQ(readFile(again / f)->vector(), readFile(fs::path(samplegen::samplesDir()) / f)->vector()) << f;
  }
}
